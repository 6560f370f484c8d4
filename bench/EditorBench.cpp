// What the editor costs: the time to open it (the first time in the process, and again) and
// the processor time an open editor takes per second, idle and while a parameter moves.
// Needs a display (scripts/bench.sh starts a virtual one when there is none).
#include "editor/Editor.h"
#include "processor/resources/Assets.h"
#include "processor/Processor.h"
#include "processor/ZelthAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <functional>
#include <memory>
#include <mutex>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
bool HaveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Keeps the instances' settings and log files out of the user's own folder; no update check. */
class ScratchHome
{
public:
    ScratchHome()
    {
        if (const char* h = std::getenv ("HOME"))
            previous = h;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        const auto settings = folder.getChildFile (".config/quillarbor/zelth/zelth.xml");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText (R"(<PROPERTIES><VALUE name="update_check" val="0"/><VALUE name="last_version_run" val="2386"/></PROPERTIES>)");
    }
    ~ScratchHome()
    {
        if (! previous.empty())
            ::setenv ("HOME", previous.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }

private:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-editor-bench", "", false);
    std::string previous;
};

/** A processor for one benchmark, with the image cache filled from the pack this build drew
    (build/Resources), whatever is installed; its end empties the cache again. */
std::unique_ptr<ZelthAudioProcessor> MakeProcessor()
{
    static ScratchHome home;
    {
        const std::lock_guard<std::mutex> lock (quillarbor::instance_mutex);
        if (quillarbor::shared_assets.empty())
            load_shared_assets_from (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Resources"),
                                     nullptr);
    }
    auto made = std::make_unique<ZelthAudioProcessor>();
    made->GetErrors().Clear();
    made->GetResolution().scale = 1.0f;
    made->GetResolution().resolution = 1; // the 864 x 1080 set
    return made;
}

/** The editor in a window, drawn once. */
struct ShownEditor
{
    explicit ShownEditor (ZelthAudioProcessor& processor) : window ("zelth", juce::Colours::black, 0, true)
    {
        editor.reset (processor.createEditor());
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
    }
    ~ShownEditor() { window.clearContentComponent(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window;
};

double ProcessSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + 1e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

/** Runs the message loop for a second as a host's would (waiting for each event), calling
    `each` every 10 ms (a host's automation rate); returns the processor time it took. */
double CpuSecondsOverOneSecond (const std::function<void (double)>& each)
{
    const double cpu = ProcessSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    struct Tick : juce::Timer
    {
        std::function<void()> call;
        void timerCallback() override { call(); }
    } automation;
    automation.call = [&] { each (juce::Time::getMillisecondCounterHiRes() - start); };
    automation.startTimer (10); // also bounds each wait for an event
    while (juce::Time::getMillisecondCounterHiRes() - start < 1000.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    return ProcessSeconds() - cpu;
}


void EditorOpenFirstInProcess (benchmark::State& state)
{
    if (! HaveDisplay())
    {
        state.SkipWithError ("no display");
        return;
    }
    auto processor = MakeProcessor();
    for (auto _ : state)
        ShownEditor shown (*processor);
}

void EditorOpenAgain (benchmark::State& state)
{
    if (! HaveDisplay())
    {
        state.SkipWithError ("no display");
        return;
    }
    auto processor = MakeProcessor();
    ShownEditor first (*processor);
    for (auto _ : state)
        ShownEditor shown (*processor);
}

/** Processor time per second of wall time; argument 0: nothing open (the message loop alone),
    1: an idle open editor, 2: an open editor while "chorus.mix" sweeps. */
void EditorCpuPerSecond (benchmark::State& state)
{
    if (! HaveDisplay())
    {
        state.SkipWithError ("no display");
        return;
    }
    auto processor = MakeProcessor();
    std::unique_ptr<ShownEditor> shown;
    if (state.range (0) > 0)
        shown = std::make_unique<ShownEditor> (*processor);
    auto* mix = processor->GetValueTreeState().getParameter ("chorus.mix");
    const bool moving = state.range (0) == 2;

    double cpu = 0.0;
    for (auto _ : state)
        cpu += CpuSecondsOverOneSecond ([&] (double ms)
                                        {
                                            if (moving && mix != nullptr)
                                                mix->setValueNotifyingHost (0.5f + 0.5f * (float) std::sin (ms * 0.003));
                                        });
    state.counters["cpu_ms_per_s"] = benchmark::Counter (1000.0 * cpu / (double) state.iterations());
}
} // namespace

BENCHMARK (EditorOpenFirstInProcess)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorOpenAgain)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorCpuPerSecond)->Arg (0)->Arg (1)->Arg (2)->Iterations (3)->Unit (benchmark::kMillisecond);
