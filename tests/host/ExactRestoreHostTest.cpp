// A host that restores a state or recalls a preset reads back exactly the values it holds, and
// is told of every parameter that changed, whatever value the parameter had before: also one
// between a switch's steps (0.466 reads as off), which hosts send from automation ramps and
// generic sliders. Through JUCE's VST3 hosting and through the VST3 SDK's interfaces alone.
#include "HostEditorFixture.h"
#include "InstalledPresets.h"
#include "PluginHost.h"
#include "SdkHost.h"
#include "XPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::vector<std::string> parameter_ids {
    "chorus.mix", "chorus.mode", "chorus.tone", "chorus.grit", "chorus.invertedmono", "reverb.mix", "bypass",
};

bool IsSwitch (const std::string& id)
{
    return id == "chorus.invertedmono" || id == "bypass";
}

// What a host sets before the state comes back: both sides of each step of a switch.
const double in_between[] { 0.03, 0.3, 0.466, 0.55, 0.7, 0.97 };

/** A state that the cases come back to: every parameter on one side of its steps. */
struct side_t
{
    const char* name;
    double range;     // normalised value of the continuous parameters
    double switches;  // of the switches

    double Normalised (const std::string& id) const { return IsSwitch (id) ? switches : range; }

    /** The state as a preset of the preset file, values in the parameters' own ranges. */
    std::string Preset (const std::string& title) const
    {
        std::string text = "<zelth id=\"" + title + "\">";
        for (const auto& id : parameter_ids)
        {
            const auto scale = (IsSwitch (id) || id == "chorus.mode") ? 1.0 : 100.0;
            text += "<PARAM id=\"" + id + "\" value=\"" + juce::String (Normalised (id) * scale, 2).toStdString() + "\"/>";
        }
        return text + "</zelth>";
    }
};

// Exact in binary: what comes back must be equal, not near.
const side_t sides[] { { "low", 0.25, 0.0 }, { "high", 0.75, 1.0 } };

/** A preset file with "[reverb] Low" and "[reverb] High" (programs 1 and 2, after "default"). */
juce::File WriteSidePresets (const juce::File& folder)
{
    const auto file = folder.getChildFile ("zelth.presets");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presets>" + sides[0].Preset ("[reverb] Low")
                          + sides[1].Preset ("[reverb] High") + "</presets>\n");
    return file;
}

/** One case of the table: the host set `id` to `value`, then `side` came back. */
std::string Case (const char* way, const side_t& side, const std::string& id, double value)
{
    return std::string (way) + ": " + side.name + " back over " + id + " at " + juce::String (value).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Through JUCE's VST3 hosting.

/** Records what the plug-in tells the host of its parameters. */
class HeardValues : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged (int index, float value) override { heard[index].push_back (value); }
    void parameterGestureChanged (int, bool) override {}

    bool Heard (int index, float value) const
    {
        const auto found = heard.find (index);
        return found != heard.end() && std::find (found->second.begin(), found->second.end(), value) != found->second.end();
    }

    std::map<int, std::vector<float>> heard;
};

class JuceHostExactRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (presets.Installed());
        plugin = Load();
        ASSERT_NE (plugin, nullptr);
        for (const auto& side : sides)
        {
            SetAll (*plugin, side);
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            saved.push_back (state);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> Load()
    {
        auto loaded = plugin_host::Load();
        if (loaded != nullptr)
            loaded->prepareToPlay (44100.0, 512);
        return loaded;
    }

    static juce::AudioProcessorParameter& Parameter (juce::AudioPluginInstance& instance, const std::string& id)
    {
        auto* parameter = plugin_host::FindParameter (instance, id);
        EXPECT_NE (parameter, nullptr) << id;
        return *parameter;
    }

    static void SetAll (juce::AudioPluginInstance& instance, const side_t& side)
    {
        for (const auto& id : parameter_ids)
            Parameter (instance, id).setValueNotifyingHost ((float) side.Normalised (id));
        plugin_host::Settle (instance);
    }

    /** Sets one parameter as the host, restores with `restore`, and checks what the host reads. */
    void Check (juce::AudioPluginInstance& instance, const char* way, const side_t& side, const std::string& id,
                double value, const std::function<void()>& restore)
    {
        SCOPED_TRACE (Case (way, side, id, value));
        auto& moved = Parameter (instance, id);
        moved.setValueNotifyingHost ((float) value);
        plugin_host::Settle (instance);
        ASSERT_EQ (moved.getValue(), (float) value) << "the host's value was not taken as it sent it";

        HeardValues heard;
        moved.addListener (&heard);
        restore();
        plugin_host::Settle (instance);
        moved.removeListener (&heard);

        ExpectSide (instance, side);
        EXPECT_TRUE (heard.Heard (moved.getParameterIndex(), (float) side.Normalised (id))) << "the host was not told";
    }

    /** The host picks each side's program over each value between the steps: every parameter
        reads the program's value as soon as the host's call returns, and after blocks run. */
    void CheckHostPrograms (const char* way)
    {
        for (size_t s = 0; s < 2; ++s)
            for (const auto& id : parameter_ids)
                for (const double value : in_between)
                    // "default" holds no values, so it changes nothing, and it makes the program
                    // below a change.
                    Check (*plugin, way, sides[s], id, value, [&] {
                        plugin->setCurrentProgram (0);
                        plugin_host::Settle (*plugin);
                        plugin->setCurrentProgram ((int) s + 1);
                        ExpectSide (*plugin, sides[s]);
                    });
    }

    /** Every parameter of the host reads the side's value. */
    static void ExpectSide (juce::AudioPluginInstance& instance, const side_t& side)
    {
        for (const auto& id : parameter_ids)
            EXPECT_EQ (Parameter (instance, id).getValue(), (float) side.Normalised (id)) << id;
    }

    TempFolder folder;
    InstalledPresets presets { WriteSidePresets (folder.Get()) };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::vector<juce::MemoryBlock> saved;
};

TEST_F (JuceHostExactRestore, HostStateAndReloadedSessionSetEveryParameterExactly)
{
    for (size_t s = 0; s < 2; ++s)
        for (const auto& id : parameter_ids)
            for (const double value : in_between)
            {
                const auto& state = saved[s];
                Check (*plugin, "host state", sides[s], id, value,
                       [&] { plugin->setStateInformation (state.getData(), (int) state.getSize()); });

                // A session reopened: a new instance, a value from the host's automation, the state.
                auto reopened = Load();
                ASSERT_NE (reopened, nullptr);
                Check (*reopened, "reloaded session", sides[s], id, value,
                       [&] { reopened->setStateInformation (state.getData(), (int) state.getSize()); });
            }
}

// JUCE's own host hands what a plug-in reports from its blocks to the plug-in's controller
// alone, not to its own parameters: it sees a change that the plug-in makes off the plug-in's
// message thread (its own while no editor is open) only when the host reads all values again.
// A program the host picks has it read them all again at once, editor open or closed, with no
// block or message loop run in between.
TEST_F (JuceHostExactRestore, HostProgramSetsEveryParameterAtOnceWithTheEditorClosed)
{
    CheckHostPrograms ("host program, no editor");
}

TEST_F (JuceHostExactRestore, HostProgramSetsEveryParameterExactlyWithTheEditorOpen)
{
    ASSERT_TRUE (shared_data_stand_in::SharedDataAvailable());
    TempUserFolder home;
    ASSERT_TRUE (WriteTestSettings (home, { { "scaling", 1 } }));
    HostWindow window (*plugin);
    ASSERT_NE (window.editor, nullptr);
    CheckHostPrograms ("host program, editor open");
}

TEST_F (JuceHostExactRestore, SavedStatesKeepTheirBytes)
{
    // Saved, restored over values between the steps, saved again: the same bytes.
    for (size_t s = 0; s < 2; ++s)
    {
        for (const auto& id : parameter_ids)
            Parameter (*plugin, id).setValueNotifyingHost (0.466f);
        plugin_host::Settle (*plugin);
        plugin->setStateInformation (saved[s].getData(), (int) saved[s].getSize());
        plugin_host::Settle (*plugin);
        juce::MemoryBlock again;
        plugin->getStateInformation (again);
        EXPECT_EQ (again, saved[s]) << sides[s].name;
    }
}

// ---------------------------------------------------------------------------------------------
// Through the VST3 SDK's interfaces, as hosts that do not use JUCE see it.

using namespace sdk_host;

/** The VST3 SDK's host, with the plug-in's editor open or not: without it, the plug-in runs
    its events on a thread of its own and reports changes from its next processing block. */
class SdkHostExactRestore : public HostEditor, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        HostEditor::SetUp();
        ASSERT_TRUE (presets.Installed());
        WriteSettings ({ { "scaling", 1 } });
        ASSERT_NE (module.factory, nullptr) << dlerror();
        instance = std::make_unique<Instance> (module);
        ASSERT_TRUE (instance->Valid());
        if (EditorOpen())
        {
            ASSERT_NE (x.display, nullptr);
            view = std::make_unique<View> (*instance, loop, x, juce::Point<int> { 0, 0 });
            ASSERT_TRUE (view->Attached());
            ASSERT_EQ (view->ScreenArea().getWidth(), 432) << "the editor at 50 %";
            loop.Run (500);
        }
        for (const auto& side : sides)
        {
            for (const auto& id : parameter_ids)
                instance->SetParameter (Id (id), side.Normalised (id));
            saved.push_back (instance->SaveState());
        }
    }

    void TearDown() override
    {
        if (view != nullptr)
            FakePointerMotion ({ 1900, 1070 });
        view.reset();
        instance.reset();
    }

    bool EditorOpen() const { return GetParam(); }

    Steinberg::Vst::ParamID Id (const std::string& title) const
    {
        const auto id = instance->ParameterId (title);
        EXPECT_NE (id, Steinberg::Vst::kNoParamId) << title;
        return id;
    }

    double Value (const std::string& title) const { return instance->Controller()->getParamNormalized (Id (title)); }

    /** Every parameter of the controller, the program's included, by id: its title and the
        normalised value that the host reads. */
    std::map<Steinberg::Vst::ParamID, std::pair<std::string, double>> HostValues() const
    {
        std::map<Steinberg::Vst::ParamID, std::pair<std::string, double>> values;
        auto* controller = instance->Controller();
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) != Steinberg::kResultOk)
                continue;
            const auto title = juce::String (juce::CharPointer_UTF16 (
                reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
            values[info.id] = { title.toStdString(), controller->getParamNormalized (info.id) };
        }
        return values;
    }

    /** What the processor holds, the program it is at included, as a host reads it: the
        component's state handed to the controller, which then reads every value from the
        processor (switches on their steps, values as the processor's floats). */
    std::map<Steinberg::Vst::ParamID, std::pair<std::string, double>> ProcessorValues()
    {
        EXPECT_TRUE (instance->RestoreState (instance->SaveState()));
        return HostValues();
    }

    /** Every parameter reads exactly its value of `before`, and no parameter came or went. */
    static void ExpectValues (const std::map<Steinberg::Vst::ParamID, std::pair<std::string, double>>& before,
                              const std::map<Steinberg::Vst::ParamID, std::pair<std::string, double>>& now, const char* seen)
    {
        EXPECT_EQ (now.size(), before.size()) << seen;
        for (const auto& [id, was] : before)
        {
            const auto found = now.find (id);
            ASSERT_NE (found, now.end()) << was.first << " " << seen;
            EXPECT_EQ (found->second.second, was.second) << was.first << " " << seen;
        }
    }

    /** Sets one parameter as the host, restores with `restore`, and checks what the host reads. */
    void Check (const char* way, const side_t& side, const std::string& id, double value, const std::function<void()>& restore)
    {
        SCOPED_TRACE (Case (way, side, id, value) + (EditorOpen() ? ", editor open" : ", no editor"));
        instance->SetParameter (Id (id), value);
        ASSERT_EQ (Value (id), value);
        instance->ForgetNotices();
        restore();
        for (const auto& other : parameter_ids)
            EXPECT_EQ (Value (other), side.Normalised (other)) << other;
        EXPECT_TRUE (instance->Told (Id (id), side.Normalised (id))) << "the host was not told";
    }

    TempFolder folder;
    InstalledPresets presets { WriteSidePresets (folder.Get()) };
    Vst3Module module;
    XConnection x;
    RunLoop loop;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<View> view;
    std::vector<std::vector<char>> saved;
};

TEST_P (SdkHostExactRestore, ComponentStateAndProgramSetEveryParameterExactly)
{
    const auto program = Id ("Program");
    for (size_t s = 0; s < 2; ++s)
        for (const auto& id : parameter_ids)
            for (const double value : in_between)
            {
                // As a host loads a project: the component's state, then the controller's.
                Check ("component state", sides[s], id, value, [&] { EXPECT_TRUE (instance->RestoreState (saved[s])); });

                // The host's program selector, "default" first, which holds no values; the host
                // goes on processing (on the caller's thread here).
                Check ("program", sides[s], id, value, [&] {
                    instance->Controller()->setParamNormalized (program, 0.0);
                    instance->Controller()->setParamNormalized (program, (double) (s + 1) / 2.0);
                    instance->Play (0.0f, 2);
                });
            }
}

TEST_P (SdkHostExactRestore, SavedStatesKeepTheirBytes)
{
    for (size_t s = 0; s < 2; ++s)
    {
        for (const auto& id : parameter_ids)
            instance->SetParameter (Id (id), 0.466);
        ASSERT_TRUE (instance->RestoreState (saved[s]));
        EXPECT_EQ (instance->SaveState(), saved[s]) << sides[s].name;
    }
}

// As the VST3 SDK's own examples do: the program's values are in the controller as soon as the
// host's call returns, with no block run, and the host is asked on its own calling thread to
// read every value again (not later from a thread of the plug-in's, when the host may have
// moved on). The host's own choice comes back as no edit of the user's, which a host would
// record as automation.
TEST_P (SdkHostExactRestore, ProgramHasTheHostReadEveryValueAtOnceOnItsThread)
{
    const auto program = Id ("Program");
    const auto here = std::this_thread::get_id();
    for (size_t s = 0; s < 2; ++s)
        for (const double value : in_between)
        {
            SCOPED_TRACE (std::string (sides[s].name) + " over every parameter at " + juce::String (value).toStdString()
                          + (EditorOpen() ? ", editor open" : ", no editor"));
            for (const auto& id : parameter_ids)
                instance->SetParameter (Id (id), value);
            instance->Controller()->setParamNormalized (program, 0.0);
            instance->ForgetNotices();

            instance->Controller()->setParamNormalized (program, (double) (s + 1) / 2.0);

            for (const auto& id : parameter_ids)
                EXPECT_EQ (Value (id), sides[s].Normalised (id)) << id;
            const auto restarts = instance->Restarts();
            EXPECT_TRUE (std::any_of (restarts.begin(), restarts.end(), [&] (const restart_t& r)
                                      { return (r.flags & Steinberg::Vst::kParamValuesChanged) != 0 && r.thread == here; }))
                << "the host was not asked on its thread to read the values again";
            EXPECT_FALSE (instance->AnyEdits()) << "the host's program came back as edits";
        }
}

// The host's automation of the program reaches the plug-in inside a block, on the audio
// thread, where a host takes no calls: nothing is asked of the host from there, and the block
// switches nothing: the program, every value the host reads and every value the processor
// applies stay exactly as they were once the plug-in's message thread has run. As hosts do
// with automation they play, the host then hands the value to the controller on its own
// thread: the program changes there, as when the host picks it, although the block already
// gave the component the new value; the blocks after it report nothing, which a host would
// record as the plug-in's own changes.
TEST_P (SdkHostExactRestore, ProgramInABlockAsksNothingOnTheAudioThread)
{
    const auto program = Id ("Program");
    const auto here = std::this_thread::get_id();
    const auto play_on_audio_thread = [&] (const std::vector<edit_t>& automation) {
        std::thread::id audio_thread;
        std::thread audio ([&] {
            audio_thread = std::this_thread::get_id();
            instance->Play (0.0f, 4, automation);
        });
        audio.join();
        loop.Run (300); // what the plug-in's message thread does after the blocks
        return audio_thread;
    };
    const auto expect_nothing_from = [&] (std::thread::id audio_thread) {
        for (const auto& restart : instance->Restarts())
            EXPECT_NE (restart.thread, audio_thread) << "a restart (flags " << restart.flags << ") on the audio thread";
        EXPECT_FALSE (instance->AnyEdits()) << "edits after the blocks";
        const auto titles = HostValues();
        for (const auto& change : instance->Reported())
        {
            const auto title = titles.find (change.id);
            ADD_FAILURE() << "the blocks reported " << (title != titles.end() ? title->second.first : std::to_string (change.id))
                          << " at " << change.value;
        }
    };

    for (size_t s = 0; s < 2; ++s)
    {
        SCOPED_TRACE (std::string ("a block picks ") + sides[s].name + (EditorOpen() ? ", editor open" : ", no editor"));
        const auto picked = (double) (s + 1) / 2.0;
        // Values of neither program, so that a switch to either would move every one of them.
        const auto set_between = [&] {
            for (const auto& id : parameter_ids)
                instance->SetParameter (Id (id), 0.466);
        };
        set_between();
        const auto processor_before = ProcessorValues();
        set_between(); // the host's own values again, between the switches' steps
        const auto host_before = HostValues();
        ASSERT_EQ (host_before.size(), parameter_ids.size() + 1) << "the parameters and the program";
        ASSERT_EQ (host_before.count (program), 1u);
        ASSERT_NE (host_before.at (program).second, picked);
        const auto state_before = instance->SaveState();
        instance->ForgetNotices();

        expect_nothing_from (play_on_audio_thread ({ { program, picked } }));
        ExpectValues (host_before, HostValues(), "as the host reads them after the block");
        EXPECT_EQ (instance->SaveState(), state_before) << "the processor's values changed in the block";
        ExpectValues (processor_before, ProcessorValues(), "as the processor holds them after the block");

        // The host's thread: every value the program's as soon as the call returns.
        set_between();
        instance->ForgetNotices();
        instance->Controller()->setParamNormalized (program, picked);
        for (const auto& id : parameter_ids)
            EXPECT_EQ (Value (id), sides[s].Normalised (id)) << id << " as the host's call returns";
        const auto restarts = instance->Restarts();
        EXPECT_TRUE (std::any_of (restarts.begin(), restarts.end(), [&] (const restart_t& r)
                                  { return (r.flags & Steinberg::Vst::kParamValuesChanged) != 0 && r.thread == here; }))
            << "the host was not asked on its thread to read the values again";
        EXPECT_FALSE (instance->AnyEdits()) << "the host's automation came back as edits";

        instance->ForgetNotices();
        expect_nothing_from (play_on_audio_thread ({}));
        auto program_values = host_before;
        for (auto& [id, value] : program_values)
            value.second = id == program ? picked : sides[s].Normalised (value.first);
        ExpectValues (program_values, HostValues(), "as the host reads them after the program");
        ExpectValues (program_values, ProcessorValues(), "as the processor holds them after the program");
    }
}

INSTANTIATE_TEST_SUITE_P (EditorOpenOrNot, SdkHostExactRestore, ::testing::Values (false, true), // Xlib takes the name Bool
                          [] (const auto& info) { return std::string (info.param ? "EditorOpen" : "NoEditor"); });

class SdkHostPresetsPage : public SdkHostExactRestore
{
};

TEST_P (SdkHostPresetsPage, SetsEveryParameterExactly)
{
    ClickAt ({ 24, 24 }, loop); // the presets tile
    loop.Run (500);

    // The rows of "[reverb] Low" and "[reverb] High", below "default". Each case picks the other
    // row than the one before, as a user does who switches between them.
    const juce::Point<int> rows[] { { 200, 166 }, { 200, 185 } };
    for (const auto& id : parameter_ids)
        for (const double value : in_between)
            for (size_t s = 0; s < 2; ++s)
                Check ("presets page", sides[s], id, value, [&] {
                    ClickAt (rows[s], loop);
                    loop.Run (1000, [&] { return Value (id) == sides[s].Normalised (id); });
                    loop.Run (30);
                });
}

INSTANTIATE_TEST_SUITE_P (EditorOpen, SdkHostPresetsPage, ::testing::Values (true),
                          [] (const auto&) { return std::string ("EditorOpen"); });
} // namespace
