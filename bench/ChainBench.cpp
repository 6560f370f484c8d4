// The whole audio chain at 48 kHz, quality 0: upsample 2x, both ensembles at 96 kHz,
// downsample, reverb at 48 kHz, with chorus mix, grit and reverb mix at 100.
// Run: build/zelth_bench --benchmark_filter=Chain --benchmark_repetitions=3
#include "RealtimeFactor.h"

#include "processor/audio/OversamplingPlan.h"
#include "processor/ZelthAudioProcessor.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kChainBlock = 512;
constexpr size_t kHostRate = 48000;
constexpr size_t kChorusRate = 2 * kHostRate;

/** Keeps the processor's settings and log out of the user's own folder. */
struct ChainUserFolder
{
    ChainUserFolder()
    {
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ChainUserFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-bench", "", false);
};

/** The processor's quality-0 plan at 48 kHz: one half-band polyphase IIR stage, run as the
    block function runs it. */
std::unique_ptr<quillarbor::HalfBandOversampler> QualityZeroOversampler()
{
    auto oversampler = std::make_unique<quillarbor::HalfBandOversampler>();
    oversampler->Plan (oversampling_stages (kHostRate, 0), kChainBlock);
    return oversampler;
}
} // namespace

namespace
{
/** A processor and an oversampler as the block function runs them at 48 kHz, quality 0. */
class ChainRig
{
public:
    explicit ChainRig (quillarbor::kernel_path_t path)
    {
        processor->setPlayConfigDetails (2, 2, static_cast<double> (kHostRate), kChainBlock);
        processor->BuildEnsembles (kChorusRate);
        processor->BuildReverb (kHostRate);
        processor->UseKernelPath (path);
        oversampler->kernel_path = processor->kernel_path;

        targets.chorus_mix = 1.0f;
        targets.chorus_grit = 1.0f;
        targets.chorus_tone = 0.5f;
        targets.chorus_mode = 0.5f;
        targets.reverb_mix = 1.0f;
        targets.reverb_tone = 0.5f;

        std::minstd_rand random (11);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int i = 0; i < kChainBlock; ++i)
        {
            left[static_cast<size_t> (i)] = noise (random);
            right[static_cast<size_t> (i)] = noise (random);
        }

        // Two seconds first, so the smoothed parameters have reached their targets and the
        // measured blocks run at full mix, grit and reverb.
        for (size_t n = 0; n < 2 * kHostRate; n += kChainBlock)
            RunBlock();

        // What the chorus is given in the chain: the upsampled block.
        buffer.copyFrom (0, 0, left.data(), kChainBlock);
        buffer.copyFrom (1, 0, right.data(), kChainBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        up = oversampler->Up (block);
        for (size_t ch = 0; ch < 2; ++ch)
            chorus_input[ch].assign (up.getChannelPointer (ch), up.getChannelPointer (ch) + up.getNumSamples());
    }

    void RunBlock()
    {
        buffer.copyFrom (0, 0, left.data(), kChainBlock);
        buffer.copyFrom (1, 0, right.data(), kChainBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        up = oversampler->Up (block);
        processor->ProcessEnsemble (up, 2, static_cast<int> (up.getNumSamples()), targets, kChorusRate);
        oversampler->Down (block);
        processor->ProcessReverb (block, 2, kChainBlock, targets, kHostRate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    /** The chain's stages one at a time, each on what it would be given in the chain. */
    enum class Stage
    {
        up,
        chorus,
        down,
        reverb,
    };

    void RunStage (Stage stage)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        switch (stage)
        {
            case Stage::up:
                up = oversampler->Up (block);
                break;
            case Stage::chorus:
                // In place: each run starts again from the same upsampled input.
                for (size_t ch = 0; ch < 2; ++ch)
                    std::copy_n (chorus_input[ch].data(), up.getNumSamples(), up.getChannelPointer (ch));
                processor->ProcessEnsemble (up, 2, static_cast<int> (up.getNumSamples()), targets, kChorusRate);
                break;
            case Stage::down:
                oversampler->Down (block);
                break;
            case Stage::reverb:
                buffer.copyFrom (0, 0, left.data(), kChainBlock);
                buffer.copyFrom (1, 0, right.data(), kChainBlock);
                processor->ProcessReverb (block, 2, kChainBlock, targets, kHostRate);
                break;
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::DoNotOptimize (up.getChannelPointer (0));
    }

private:
    ChainUserFolder user_folder;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
    std::unique_ptr<quillarbor::HalfBandOversampler> oversampler = QualityZeroOversampler();
    smooth_params_t targets;
    std::vector<float> left = std::vector<float> (kChainBlock);
    std::vector<float> right = std::vector<float> (kChainBlock);
    juce::AudioBuffer<float> buffer { 2, kChainBlock };
    juce::dsp::AudioBlock<float> up;
    std::array<std::vector<float>, 2> chorus_input;
};

/** The measured blocks only, apart from the warm-up, so that an instruction count can be
    limited to them: valgrind --tool=callgrind --toggle-collect='*MeasuredChainBlock*'. */
[[gnu::noinline]] void MeasuredChainBlock (ChainRig& rig)
{
    rig.RunBlock();
}
} // namespace

/** Argument "avx2": 1 for the AVX2 kernels, 0 for the SSE2 ones. */
static void BM_Chain (benchmark::State& state)
{
    const auto path = state.range (0) != 0 ? quillarbor::kernel_path_t::avx2 : quillarbor::kernel_path_t::sse2;
    if (! quillarbor::kernel_path_available (path))
    {
        state.SkipWithError ("this processor has no AVX2");
        return;
    }
    ChainRig rig (path);
    for (auto _ : state)
        MeasuredChainBlock (rig);
    ReportRealtime (state, kChainBlock, static_cast<double> (kHostRate));
    state.SetLabel (quillarbor::kernel_path_name (path));
}
BENCHMARK (BM_Chain)->ArgName ("avx2")->Arg (1)->Arg (0);
// The same with a fixed number of blocks, for repeatable instruction counts.
BENCHMARK (BM_Chain)->Name ("BM_ChainFixedWork")->ArgName ("avx2")->Arg (1)->Arg (0)->Iterations (100);

/** One stage of the chain at a time, per 48 kHz frame, for finding where the chain's time goes.
    Arguments: "stage" 0 upsampling, 1 chorus (both ensembles at 96 kHz), 2 downsampling,
    3 reverb; "avx2" as above. The input stays that of the last whole block (a stage run
    again on its own output keeps its level: the filters' states move on as in the chain). */
static void BM_ChainStage (benchmark::State& state)
{
    const auto path = state.range (1) != 0 ? quillarbor::kernel_path_t::avx2 : quillarbor::kernel_path_t::sse2;
    if (! quillarbor::kernel_path_available (path))
    {
        state.SkipWithError ("this processor has no AVX2");
        return;
    }
    static constexpr const char* names[] { "upsampling", "chorus", "downsampling", "reverb" };
    const auto stage = static_cast<ChainRig::Stage> (state.range (0));
    ChainRig rig (path);
    for (auto _ : state)
        rig.RunStage (stage);
    ReportRealtime (state, kChainBlock, static_cast<double> (kHostRate));
    state.SetLabel (std::string (names[state.range (0)]) + ", " + quillarbor::kernel_path_name (path));
}
BENCHMARK (BM_ChainStage)->ArgNames ({ "stage", "avx2" })->ArgsProduct ({ { 0, 1, 2, 3 }, { 1, 0 } });

// The oversampling filters alone (up and down, no processing between), for reading the
// chain's figure.
static void BM_ChainOversamplerOnly (benchmark::State& state)
{
    auto oversampler = QualityZeroOversampler();
    juce::AudioBuffer<float> buffer (2, kChainBlock);
    juce::AudioBuffer<float> source (2, kChainBlock);
    std::minstd_rand random (12);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kChainBlock; ++i)
            source.setSample (ch, i, noise (random));
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler->Up (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler->Down (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    ReportRealtime (state, kChainBlock, static_cast<double> (kHostRate));
}
BENCHMARK (BM_ChainOversamplerOnly);
