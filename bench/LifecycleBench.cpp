// Cost of creating and destroying a processor instance: cold (the first instance of the
// process decodes the image pack), warm (a sibling keeps the cache filled) and warm over a
// hand-edited settings file of many unknown keys, and the pack decoding alone.
#include "processor/resources/Assets.h"
#include "processor/Errors.h"
#include "processor/Processor.h"
#include "processor/ZelthAudioProcessor.h"
#include "processor/state/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace
{
/** Keeps the instances' log and settings files out of the user's own folder. */
class ScratchHome
{
public:
    ScratchHome()
    {
        if (const char* h = std::getenv ("HOME"))
            previous = h;
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchHome()
    {
        if (previous)
            ::setenv ("HOME", previous->c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }

private:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-bench", "", false);
    std::optional<std::string> previous;
};

juce::File BuiltPackFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("Resources");
}

bool PackInstalled()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("quillarbor/zelth/zelth.pak")
        .existsAsFile();
}

void BM_DecodeImagePack (benchmark::State& state)
{
    if (! BuiltPackFolder().getChildFile ("zelth.pak").existsAsFile() || quillarbor::instance_count.load() != 0)
    {
        state.SkipWithError ("needs the built pack and no live instance");
        return;
    }
    for (auto _ : state)
    {
        quillarbor::Errors errors;
        load_shared_assets_from (BuiltPackFolder(), &errors);
        benchmark::DoNotOptimize (quillarbor::shared_assets.size());
        quillarbor::shared_assets.clear();
    }
    state.counters["packs/s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_DecodeImagePack)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_CreateDestroyInstanceCold (benchmark::State& state)
{
    if (! PackInstalled())
    {
        state.SkipWithError ("install the image pack first: cmake --install build --component zelth_data");
        return;
    }
    ScratchHome home;
    for (auto _ : state)
    {
        auto instance = std::make_unique<ZelthAudioProcessor>(); // the first: decodes the pack
        benchmark::DoNotOptimize (instance.get());
        instance.reset(); // the last: empties the cache again
    }
    state.counters["instances/s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_CreateDestroyInstanceCold)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_CreateDestroyInstanceWarm (benchmark::State& state)
{
    ScratchHome home;
    const auto sibling = std::make_unique<ZelthAudioProcessor>(); // holds the cache
    state.counters["pack_installed"] = PackInstalled() ? 1 : 0;
    for (auto _ : state)
    {
        auto instance = std::make_unique<ZelthAudioProcessor>();
        benchmark::DoNotOptimize (instance.get());
        instance.reset();
    }
    state.counters["instances/s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_CreateDestroyInstanceWarm)->Unit (benchmark::kMillisecond)->UseRealTime();

/** A settings file of `count` keys the plug-in does not know, and none of its own. */
std::string UnknownSettingsText (int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    text.reserve (text.size() + static_cast<size_t> (count) * 48 + 16);
    char line[64];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf (line, sizeof (line), "  <VALUE name=\"hand.edited.%06d\" val=\"%d\"/>\n", i, i % 1000);
        text += line;
    }
    return text + "</PROPERTIES>\n";
}

/** Warm instance creation over a settings file of `unknown_keys` keys the plug-in does not
    know (a hand-edited or damaged file) and none of its own: each instance reads them all and
    writes its nine keys among them. The file is put back before each instance, untimed.
    With 0 the file holds the nine keys already: the usual creation. */
void BM_CreateDestroyInstanceOverUnknownSettings (benchmark::State& state)
{
    ScratchHome home;
    const auto file = settings_file_t (nullptr).Path();
    // The sibling is the primary instance: no update check, for it or for those made here.
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithText ("<PROPERTIES><VALUE name=\"update_check\" val=\"0\"/></PROPERTIES>"))
    {
        state.SkipWithError ("cannot write the settings file");
        return;
    }
    const auto sibling = std::make_unique<ZelthAudioProcessor>(); // holds the cache
    const auto unknownKeys = static_cast<int> (state.range (0));
    const auto text = unknownKeys == 0 ? file.loadFileAsString().toStdString() : UnknownSettingsText (unknownKeys);
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool written = file.replaceWithText (text);
        state.ResumeTiming();
        if (! written)
        {
            state.SkipWithError ("cannot write the settings file");
            break;
        }
        auto instance = std::make_unique<ZelthAudioProcessor>();
        benchmark::DoNotOptimize (instance.get());
        instance.reset();
    }
    state.counters["file_kb"] = static_cast<double> (text.size()) / 1024.0;
    state.counters["instances/s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_CreateDestroyInstanceOverUnknownSettings)
    ->ArgName ("unknown_keys")
    ->Arg (0)
    ->Arg (10000)
    ->Arg (30000)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
