// Deeply nested text wherever the plug-in reads XML from outside, through the built bundle in
// a host: a host's state, one preset entry, the presets file and the user's settings file.
// Each is refused as damaged text is, quickly and on a thread with a small stack too, and the
// host keeps running with the values it had; text with many elements side by side still loads.
// Each case runs in a new run of this program, so that a crash fails that case alone.
#include "HostState.h"
#include "InstalledPresets.h"
#include "PluginHost.h"
#include "RepeatedText.h"
#include "Sanitizers.h"
#include "SettingsWriter.h"
#include "SmallStackThread.h"
#include "StateChunk.h"
#include "TempFolder.h"
#include "Waiting.h"

#include "MessageLoop.h"
#include "processor/state/UntrustedXml.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
enum class place_t
{
    state,
    preset_entry,
    presets_file,
    settings_file,
};

struct deep_case_t
{
    const char* name;
    place_t place;
    int levels;
};

void PrintTo (const deep_case_t& deep, std::ostream* os) { *os << deep.name; }

// A few levels past the limit, a host's state of about 70 KB and one of about 700 KB.
const deep_case_t deep_cases[] {
    { "StateJustPastTheLimit", place_t::state, max_xml_nesting + 3 },
    { "State10000", place_t::state, 10000 },
    { "State100000", place_t::state, 100000 },
    { "PresetEntryJustPastTheLimit", place_t::preset_entry, max_xml_nesting + 3 },
    { "PresetEntry10000", place_t::preset_entry, 10000 },
    { "PresetEntry100000", place_t::preset_entry, 100000 },
    { "PresetsFileJustPastTheLimit", place_t::presets_file, max_xml_nesting + 3 },
    { "PresetsFile10000", place_t::presets_file, 10000 },
    { "PresetsFile100000", place_t::presets_file, 100000 },
    { "SettingsFileJustPastTheLimit", place_t::settings_file, max_xml_nesting + 3 },
    { "SettingsFile10000", place_t::settings_file, 10000 },
    { "SettingsFile100000", place_t::settings_file, 100000 },
};

/** The longest that reading one text may take: well under a second. */
constexpr double read_bound_seconds = 1.0;

/** `levels` elements, each inside the one before. */
std::string Nested (int levels)
{
    return Repeated ("<x>", levels) + Repeated ("</x>", levels);
}

std::string StateText (const std::string& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <zelth><PARAM id=\"chorus.mix\" value=\"70.0\"/>" + inside + "</zelth>";
}

std::string Entry (const std::string& title, double mix, const std::string& inside = {})
{
    return "<zelth id=\"" + title + "\"><PARAM id=\"chorus.mix\" value=\"" + juce::String (mix, 1).toStdString() + "\"/>"
         + inside + "</zelth>";
}

std::string PresetsFile (const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presets>" + entries + "</presets>\n";
}

/** What went differently from what is expected, in words; empty when all went as expected. */
class Findings
{
public:
    template <typename Value>
    Findings& operator<< (const Value& value)
    {
        text << value;
        return *this;
    }

    /** Notes a step that took longer than the bound (unchecked under a sanitizer): longer than
        `usual` by the bound, for a step that does more than read the text. */
    void Timed (const std::string& step, double seconds, double usual = 0.0)
    {
        std::cerr << step << ": " << static_cast<int> (seconds * 1000.0) << " ms\n";
        if (seconds - usual >= read_bound_seconds && sanitizers::active == nullptr)
            text << step << " took " << seconds << " s (usually " << usual << " s); ";
    }

    std::string Text() const { return text.str(); }

private:
    std::ostringstream text;
};

std::map<juce::String, double> Values (juce::AudioPluginInstance& plugin)
{
    plugin_host::Settle (plugin);
    return SavedValues (plugin);
}

void ExpectValues (Findings& findings, const char* when, const std::map<juce::String, double>& actual,
                   const std::map<juce::String, double>& expected)
{
    if (actual != expected)
        findings << when << ": the values changed; ";
}

/** A new instance, prepared, and the seconds that making it took. */
std::pair<std::unique_ptr<juce::AudioPluginInstance>, double> LoadTimed()
{
    const auto start = std::chrono::steady_clock::now();
    auto plugin = plugin_host::Load();
    const auto seconds = seconds_since (start);
    if (plugin != nullptr)
        plugin->prepareToPlay (44100.0, 512);
    return { std::move (plugin), seconds };
}

/** The seconds that making an instance takes as things stand, the module loaded already:
    making one reads the presets and settings files among much else. */
double UsualCreationSeconds()
{
    LoadTimed();
    return LoadTimed().second;
}

/** Restores a state whose text is `text` on this thread and on one with a small stack. */
void StateCase (Findings& findings, const std::string& text, bool refused)
{
    auto plugin = plugin_host::Load();
    if (plugin == nullptr)
    {
        findings << "no instance; ";
        return;
    }
    plugin->prepareToPlay (44100.0, 512);
    plugin_host::FindParameter (*plugin, "chorus.mix")->setValueNotifyingHost (0.25f);
    plugin_host::FindParameter (*plugin, "reverb.mix")->setValueNotifyingHost (0.5f);
    const auto before = Values (*plugin);
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto state = WithComponentState (hostState, StateChunkOf (text));
    if (state.isEmpty())
    {
        findings << "no state to restore; ";
        return;
    }

    auto expected = before;
    if (! refused)
        expected["chorus.mix"] = 70.0;

    auto start = std::chrono::steady_clock::now();
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    findings.Timed ("restoring the state", seconds_since (start));
    ExpectValues (findings, "after the state", Values (*plugin), expected);

    // Once more from a host's worker thread with a small stack, the values set back first.
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
    if (Values (*plugin) != before)
        findings << "the saved state did not restore; ";
    double seconds = 0.0;
    const bool ran = RunOnThreadWithStack (
        small_thread_stack,
        [&]
        {
            const auto threadStart = std::chrono::steady_clock::now();
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            seconds = seconds_since (threadStart);
        },
        [] { Pump (1); }); // the host's state call takes the message thread's lock
    if (! ran)
        findings << "no thread with a small stack; ";
    findings.Timed ("restoring the state on a small stack", seconds);
    ExpectValues (findings, "after the state on a small stack", Values (*plugin), expected);
}

/** Installs a presets file and recalls every program: the programs after "default" must be
    `titles`, and the first of them set chorus.mix to the values in `mixes`. */
void PresetsCase (Findings& findings, const std::string& fileText, const std::vector<std::string>& titles,
                  const std::vector<double>& mixes)
{
    TempFolder folder;
    const auto file = folder.Get().getChildFile ("zelth.presets");
    if (! file.replaceWithText (fileText))
    {
        findings << "cannot write the presets file; ";
        return;
    }
    const auto usual = UsualCreationSeconds();
    InstalledPresets presets (file);
    if (! presets.Installed())
    {
        findings << "cannot install the presets file; ";
        return;
    }
    auto [plugin, seconds] = LoadTimed();
    findings.Timed ("making an instance", seconds, usual);
    if (plugin == nullptr)
    {
        findings << "no instance; ";
        return;
    }
    std::vector<std::string> names;
    for (int i = 1; i < plugin->getNumPrograms(); ++i)
        names.push_back (plugin->getProgramName (i).toStdString());
    if (names != titles)
        findings << plugin->getNumPrograms() << " programs; ";

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        plugin->setCurrentProgram (i);
    findings.Timed ("recalling every program", seconds_since (start));

    for (size_t i = 0; i < mixes.size() && i < names.size(); ++i)
    {
        plugin->setCurrentProgram (static_cast<int> (i) + 1);
        if (const auto values = Values (*plugin); values.at ("chorus.mix") != mixes[i])
            findings << names[i] << " set chorus.mix to " << values.at ("chorus.mix") << "; ";
    }
}

/** Reads the settings file with `text` in it: as a damaged file it is written anew with the
    defaults, as the plug-in does with any damaged settings file. */
void SettingsCase (Findings& findings, const std::string& text)
{
    TempUserFolder user;
    const auto file = user.DataFolder().getChildFile ("zelth.xml");
    const auto written = [&] (const std::string& contents)
    {
        if (! user.DataFolder().createDirectory() || ! file.replaceWithText (contents))
            findings << "cannot write the settings file; ";
    };

    // What a damaged file becomes: the defaults. Then the same for the deep one.
    written ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"quality\" val=\"2\"/>\n  <VAL");
    LoadTimed();
    written ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"quality\" val=\"2\"/>\n  <VAL");
    const auto usual = LoadTimed().second;
    const auto mended = file.loadFileAsString();
    if (ReadSettingsKey (user, "quality") != 0 || ReadSettingsKey (user, "update_check") != 1)
        findings << "a damaged settings file was not written anew: " << mended << "; ";

    written (text);
    {
        const auto [plugin, seconds] = LoadTimed();
        findings.Timed ("making an instance over the deep settings file", seconds, usual);
        if (plugin == nullptr)
            findings << "no instance; ";
    }
    if (file.loadFileAsString() != mended)
        findings << "the deep settings file became " << file.loadFileAsString().substring (0, 400) << "; ";
}

std::string RunDeep (const deep_case_t& deep)
{
    OfflineUserFolder user;
    Findings findings;
    switch (deep.place)
    {
        case place_t::state:
            StateCase (findings, StateText (Nested (deep.levels)), true);
            break;
        case place_t::preset_entry:
            PresetsCase (findings,
                         PresetsFile (Entry ("[reverb] Before", 20.0) + Entry ("[reverb] Deep", 90.0, Nested (deep.levels))
                                      + Entry ("[reverb] After", 80.0)),
                         { "[reverb] Before", "[reverb] After" }, { 20.0, 80.0 });
            break;
        case place_t::presets_file:
            PresetsCase (findings,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Repeated ("<x>", deep.levels)
                             + "<presets>" + Entry ("[reverb] Inside", 20.0) + "</presets>" + Repeated ("</x>", deep.levels),
                         {}, {});
            break;
        case place_t::settings_file:
            SettingsCase (findings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"update_check\" val=\"0\"/>\n"
                                    "  <VALUE name=\"quality\" val=\"2\"/>\n"
                                        + Nested (deep.levels) + "</PROPERTIES>\n");
            break;
    }
    return findings.Text();
}

/** Runs one case in this (child) process and ends it: 0 when nothing went differently. */
[[noreturn]] void RunAndExit (const std::function<std::string()>& run)
{
    // A reader that loops for ever fails its case instead of holding the run.
    ::alarm (120);
    const auto findings = run();
    std::cerr << findings << std::flush;
    // Without running static destructors: threads of the loaded module (JUCE's timer thread)
    // still run, and would use what those destroy.
    std::_Exit (findings.empty() ? 0 : 1);
}

class DeepText : public ::testing::TestWithParam<deep_case_t>
{
};

TEST_P (DeepText, IsRefusedQuicklyAndTheHostKeepsItsValues)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (RunAndExit ([] { return RunDeep (GetParam()); }), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (Places, DeepText, ::testing::ValuesIn (deep_cases),
                          [] (const ::testing::TestParamInfo<deep_case_t>& info) { return std::string (info.param.name); });

// Texts of other shapes that once held the host's thread or made it loop, at two sizes, the
// second four times the first: each is read in a bounded time (so in time that grows with its
// size), on a small stack too, and keeps or refuses what it should.
enum class shape_t
{
    state_ampersands,      ///< "&x" without a semicolon, 40,000 (80 KB): damaged, refused
    state_entities,        ///< "&amp;" in one value, 250,000 (1.25 MB): read
    state_attributes,      ///< distinct attributes, 10,000, one repeated (140 KB): read, saved again
    presets_instruction,   ///< a processing instruction and a line of text between two entries
    settings_entities,     ///< "&amp;" in one value of the settings file, 250,000 (1.25 MB)
};

struct shaped_case_t
{
    const char* name;
    shape_t shape;
    int scale;
};

void PrintTo (const shaped_case_t& shaped, std::ostream* os) { *os << shaped.name; }

const shaped_case_t shaped_cases[] {
    { "StateAmpersands", shape_t::state_ampersands, 1 },
    { "StateAmpersandsTimes4", shape_t::state_ampersands, 4 },
    { "StateEntities", shape_t::state_entities, 1 },
    { "StateEntitiesTimes4", shape_t::state_entities, 4 },
    { "StateAttributes", shape_t::state_attributes, 1 },
    { "StateAttributesTimes4", shape_t::state_attributes, 4 },
    { "PresetsInstruction", shape_t::presets_instruction, 1 },
    { "PresetsInstructionTimes4", shape_t::presets_instruction, 4 },
    { "SettingsEntities", shape_t::settings_entities, 1 },
    { "SettingsEntitiesTimes4", shape_t::settings_entities, 4 },
};

/** `count` attributes of distinct names, in falling order (each new name goes first among
    those already seen), one of them repeated with another value. */
std::string ManyAttributes (int count)
{
    std::string text = "<other";
    text.reserve (static_cast<size_t> (count) * 14);
    char name[16];
    for (int i = count; --i >= 0;)
    {
        std::snprintf (name, sizeof (name), " a%07d=\"\"", i);
        text += name;
    }
    return text + " a0000007=\"repeated\"/>";
}

/** A settings file that holds `value` as one of its keys: every other setting keeps its value
    and the file is not treated as damaged. */
void SettingsKeptCase (Findings& findings, const std::string& value)
{
    TempUserFolder user;
    const auto file = user.DataFolder().getChildFile ("zelth.xml");
    if (! user.DataFolder().createDirectory())
        findings << "no data folder; ";
    LoadTimed(); // the nine keys, as the plug-in writes them
    const auto usual = LoadTimed().second;
    auto text = file.loadFileAsString().toStdString();
    const auto set = [&text] (const std::string& from, const std::string& to)
    {
        if (const auto at = text.find (from); at != std::string::npos)
            text.replace (at, from.size(), to);
    };
    set ("name=\"quality\" val=\"0\"", "name=\"quality\" val=\"2\"");
    set ("name=\"update_check\" val=\"1\"", "name=\"update_check\" val=\"0\"");
    set ("</PROPERTIES>", "  <VALUE name=\"note\" val=\"" + value + "\"/>\n</PROPERTIES>");
    if (! file.replaceWithText (text))
        findings << "cannot write the settings file; ";
    const auto [plugin, seconds] = LoadTimed();
    findings.Timed ("making an instance over the settings file", seconds, usual);
    if (plugin == nullptr)
        findings << "no instance; ";
    if (ReadSettingsKey (user, "quality") != 2 || ReadSettingsKey (user, "update_check") != 0)
        findings << "the user's settings were lost; ";
}

std::string RunShaped (const shaped_case_t& shaped)
{
    OfflineUserFolder user;
    Findings findings;
    const auto scale = shaped.scale;
    switch (shaped.shape)
    {
        case shape_t::state_ampersands:
            StateCase (findings, StateText ("<other>" + Repeated ("&x", 40000 * scale) + "</other>"), true);
            break;
        case shape_t::state_entities:
            StateCase (findings, StateText ("<other v=\"" + Repeated ("&amp;", 250000 * scale) + "\"/>"), false);
            break;
        case shape_t::state_attributes:
            StateCase (findings, StateText (ManyAttributes (10000 * scale)), false);
            break;
        case shape_t::presets_instruction:
        {
            std::string between;
            for (int i = 0; i < scale; ++i)
                between += "<?editor note?>\n  a line of text\n";
            PresetsCase (findings, PresetsFile (Entry ("[reverb] Before", 20.0) + between + Entry ("[reverb] After", 80.0)),
                         { "[reverb] Before", "[reverb] After" }, { 20.0, 80.0 });
            break;
        }
        case shape_t::settings_entities:
            SettingsKeptCase (findings, Repeated ("&amp;", 250000 * scale));
            break;
    }
    return findings.Text();
}

class ShapedText : public ::testing::TestWithParam<shaped_case_t>
{
};

TEST_P (ShapedText, IsReadInBoundedTimeAndTheHostKeepsWhatItShould)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (RunAndExit ([] { return RunShaped (GetParam()); }), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (Shapes, ShapedText, ::testing::ValuesIn (shaped_cases),
                          [] (const ::testing::TestParamInfo<shaped_case_t>& info) { return std::string (info.param.name); });

// One entry of the presets file nested too deep, with markup that a count of tags once read
// otherwise than the reader does: only that entry is left out, and the entries that JUCE's
// reader reads without a limit all load. And a state nested just to the limit, with an entity
// that makes no element at its innermost level, is read.
struct malformed_case_t
{
    const char* name;
    const char* inside; ///< in the innermost of 40 levels of the middle entry, or of the state's limit
};

void PrintTo (const malformed_case_t& malformed, std::ostream* os) { *os << malformed.name; }

const malformed_case_t malformed_cases[] {
    { "CommentBeforeAnUnquotedValue", "<n x=<!---->v>" },
    { "CloseTagInAnUnknownEntity", "x&y</a>;" },
    { "OpenTagInAnUnknownEntity", "x&y<b>;" },
    { "UnreadableTagThenAnUnknownEntity", "<!x><inner/>&u;" },
    { "CloseTagCutAtTheEndOfTheFile", "</" },
    { "CommentAsAnUnknownEntity", "x&<!---->y;" },
    { "InstructionAsAnUnknownEntity", "&<?p?>;" },
    { "UnclosedCommentAsAnUnknownEntity", "&<!--;" },
};

std::string RunMalformed (const malformed_case_t& malformed)
{
    OfflineUserFolder user;
    Findings findings;
    const std::string inside = malformed.inside;
    const std::string deep = Repeated ("<a>", 40) + inside;
    if (inside == "</")
        // Every level the file opened ends at the cut close tag, as in JUCE's reader.
        PresetsCase (findings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presets>" + Entry ("[reverb] Before", 20.0)
                                   + "<zelth id=\"[reverb] Deep\">" + deep,
                     { "[reverb] Before" }, { 20.0 });
    else if (inside.rfind ("<!x>", 0) == 0)
        // The unreadable tag ends the innermost level, so the entry's close tags end the file's
        // levels one early: what follows the entry is outside the document, as in JUCE's reader.
        PresetsCase (findings, PresetsFile (Entry ("[reverb] Before", 20.0) + Entry ("[reverb] Deep", 90.0, deep + Repeated ("</a>", 40)) + Entry ("[reverb] After", 80.0)),
                     { "[reverb] Before" }, { 20.0 });
    else
        PresetsCase (findings,
                     PresetsFile (Entry ("[reverb] Before", 20.0) + Entry ("[reverb] Deep", 90.0, deep + Repeated ("</a>", 40))
                                  + Entry ("[reverb] After", 80.0) + Entry ("[reverb] Last", 50.0)),
                     { "[reverb] Before", "[reverb] After", "[reverb] Last" }, { 20.0, 80.0, 50.0 });
    if (inside.find ("&<") != std::string::npos)
        StateCase (findings, StateText (Repeated ("<a>", max_xml_nesting - 1) + inside + Repeated ("</a>", max_xml_nesting - 1)), false);
    return findings.Text();
}

class MalformedDeepEntry : public ::testing::TestWithParam<malformed_case_t>
{
};

TEST_P (MalformedDeepEntry, IsLeftOutAloneAndTheOtherEntriesLoad)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (RunAndExit ([] { return RunMalformed (GetParam()); }), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (Shapes, MalformedDeepEntry, ::testing::ValuesIn (malformed_cases),
                          [] (const ::testing::TestParamInfo<malformed_case_t>& info) { return std::string (info.param.name); });

TEST (WideText, ManyElementsSideBySideStillLoad)
{
    OfflineUserFolder user;
    Findings findings;
    // A state of about 500 KB: 10,000 parameter elements and as many others, side by side.
    StateCase (findings, StateText (Repeated ("<PARAM id=\"reverb.mix\" value=\"nan\"/><other a=\"1\"><b/></other>", 10000)), false);
    // A presets file of 2,000 entries, each with more parameter elements than it needs.
    std::string entries;
    std::vector<std::string> titles;
    for (int i = 0; i < 2000; ++i)
    {
        titles.push_back ("[reverb] Wide " + std::to_string (i));
        entries += Entry (titles.back(), i % 100, Repeated ("<PARAM id=\"unknown\" value=\"1\"/>", 5));
    }
    PresetsCase (findings, PresetsFile (entries), titles, { 0.0, 1.0, 2.0 });
    EXPECT_EQ (findings.Text(), "");
}
} // namespace
