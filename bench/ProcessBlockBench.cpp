// The whole block function as a host drives it: oversampling, chorus, reverb, output check.
#include "RealtimeFactor.h"

#include "processor/state/Settings.h"
#include "processor/ZelthAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace
{

/** Points the per-user data folder at a temporary one, so the benchmark never writes the
    user's own settings: HOME for the platform's location, and XDG_CONFIG_HOME, which the
    plug-in follows when it holds an absolute path. Both are put back afterwards. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder.getChildFile (".config").createDirectory();
        Point ("HOME", folder, home);
        Point ("XDG_CONFIG_HOME", folder.getChildFile (".config"), configHome);
    }

    ~TemporaryHome()
    {
        PutBack ("HOME", home);
        PutBack ("XDG_CONFIG_HOME", configHome);
        folder.deleteRecursively();
    }

private:
    static void Point (const char* name, const juce::File& value, std::optional<std::string>& previous)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        ::setenv (name, value.getFullPathName().toRawUTF8(), 1);
    }

    static void PutBack (const char* name, const std::optional<std::string>& previous)
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-bench", "", false);
    std::optional<std::string> home;
    std::optional<std::string> configHome;
};

/** One measured block, apart from the set-up, so that an instruction count can be limited to
    the blocks: valgrind --tool=callgrind --toggle-collect='*MeasuredBlock*'. */
[[gnu::noinline]] void MeasuredBlock (ZelthAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}

void ProcessBlock (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int quality = static_cast<int> (state.range (1));
    const int block_size = static_cast<int> (state.range (2));
    const auto path = state.range (3) != 0 ? quillarbor::kernel_path_t::avx2 : quillarbor::kernel_path_t::sse2;
    if (! quillarbor::kernel_path_available (path))
    {
        state.SkipWithError ("this processor has no AVX2");
        return;
    }

    TemporaryHome home;
    settings_set_quality (nullptr, quality); // read by prepare
    auto processor = std::make_unique<ZelthAudioProcessor>();
    processor->GetErrors().Clear(); // a machine without the shared data folder starts muted
    processor->setRateAndBufferSizeDetails (rate, block_size);
    processor->prepareToPlay (rate, block_size);
    processor->UseKernelPath (path);
    for (const char* id : { "chorus.mix", "reverb.mix", "chorus.grit" })
        if (auto* p = processor->GetValueTreeState().getParameter (id))
            p->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> input (2, block_size);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < block_size; ++j)
            input.setSample (c, j, 0.3f * std::sin (0.05f * static_cast<float> (j) + static_cast<float> (c)));
    juce::AudioBuffer<float> buffer (2, block_size);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        MeasuredBlock (*processor, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    if (processor->GetErrors().Get() != 0)
        state.SkipWithError ("the processor muted itself");
    ReportRealtime (state, block_size, rate);
    state.SetLabel ("quality " + std::to_string (quality) + ", " + std::to_string (block_size) + " frames, "
                    + quillarbor::kernel_path_name (processor->kernel_path));
}
} // namespace

// The last argument, "avx2": 1 for the AVX2 kernels, 0 for the SSE2 ones.
BENCHMARK (ProcessBlock)
    ->ArgNames ({ "rate", "quality", "block", "avx2" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 0, 1, 2 }, { 512 }, { 1, 0 } })
    ->Unit (benchmark::kMicrosecond);

// Hosts run live playing at 32 to 128 frames a block: what a block costs beyond its frames.
BENCHMARK (ProcessBlock)
    ->Name ("ProcessBlockSizes")
    ->ArgNames ({ "rate", "quality", "block", "avx2" })
    ->ArgsProduct ({ { 48000 }, { 0, 1 }, { 32, 64, 128, 512, 2048 }, { 1, 0 } })
    ->Unit (benchmark::kMicrosecond);

// One second of audio at 48 kHz in blocks of each size, for repeatable instruction counts.
[[maybe_unused]] const bool fixed_work_registered = []
{
    for (const int quality : { 0, 1 })
        for (const int block : { 32, 64, 128, 512, 2048 })
            for (const int avx2 : { 1, 0 })
            benchmark::RegisterBenchmark ("ProcessBlockFixedWork", ProcessBlock)
                ->ArgNames ({ "rate", "quality", "block", "avx2" })
                ->Args ({ 48000, quality, block, avx2 })
                ->Iterations (48000 / block)
                ->Unit (benchmark::kMicrosecond);
    return true;
}();
