// The whole audio chain at 48 kHz, quality 0: upsample 2x, both ensembles at 96 kHz,
// downsample, reverb at 48 kHz, with chorus mix, grit and reverb mix at 100.
// Run: build/zelth_bench --benchmark_filter=Chain --benchmark_repetitions=3
#include "RealtimeFactor.h"

#include "processor/ZelthAudioProcessor.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdlib>
#include <memory>
#include <random>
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

/** The processor's quality-0 plan at 48 kHz: one half-band polyphase IIR stage. */
std::unique_ptr<juce::dsp::Oversampling<float>> QualityZeroOversampler()
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (2);
    oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                       0.1f * 0.5f, -90.0f, 0.12f * 0.5f, -75.0f);
    oversampler->reset();
    oversampler->initProcessing (kChainBlock);
    return oversampler;
}
} // namespace

namespace
{
/** A processor and an oversampler as the block function runs them at 48 kHz, quality 0. */
class ChainRig
{
public:
    ChainRig()
    {
        processor->setPlayConfigDetails (2, 2, static_cast<double> (kHostRate), kChainBlock);
        processor->BuildEnsembles (kChorusRate);
        processor->BuildReverb (kHostRate);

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
    }

    void RunBlock()
    {
        buffer.copyFrom (0, 0, left.data(), kChainBlock);
        buffer.copyFrom (1, 0, right.data(), kChainBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler->processSamplesUp (block);
        processor->ProcessEnsemble (up, 2, static_cast<int> (up.getNumSamples()), targets, kChorusRate);
        oversampler->processSamplesDown (block);
        processor->ProcessReverb (block, 2, kChainBlock, targets, kHostRate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

private:
    ChainUserFolder user_folder;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler = QualityZeroOversampler();
    smooth_params_t targets;
    std::vector<float> left = std::vector<float> (kChainBlock);
    std::vector<float> right = std::vector<float> (kChainBlock);
    juce::AudioBuffer<float> buffer { 2, kChainBlock };
};

/** The measured blocks only, apart from the warm-up, so that an instruction count can be
    limited to them: valgrind --tool=callgrind --toggle-collect='*MeasuredChainBlock*'. */
[[gnu::noinline]] void MeasuredChainBlock (ChainRig& rig)
{
    rig.RunBlock();
}
} // namespace

static void BM_Chain (benchmark::State& state)
{
    ChainRig rig;
    for (auto _ : state)
        MeasuredChainBlock (rig);
    ReportRealtime (state, kChainBlock, static_cast<double> (kHostRate));
}
BENCHMARK (BM_Chain);
// The same with a fixed number of blocks, for repeatable instruction counts.
BENCHMARK (BM_Chain)->Name ("BM_ChainFixedWork")->Iterations (100);

// The oversampler alone (up and down, no processing between): the part of the chain that
// is JUCE's, for reading the chain's figure.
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
        auto up = oversampler->processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler->processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    ReportRealtime (state, kChainBlock, static_cast<double> (kHostRate));
}
BENCHMARK (BM_ChainOversamplerOnly);
