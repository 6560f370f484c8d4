// Cost of creating and destroying a processor instance: cold (the first instance of the
// process decodes the image pack) and warm (a sibling keeps the cache filled), and the pack
// decoding alone.
#include "processor/resources/Assets.h"
#include "processor/Errors.h"
#include "processor/Processor.h"
#include "processor/ZelthAudioProcessor.h"

#include <benchmark/benchmark.h>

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
} // namespace
