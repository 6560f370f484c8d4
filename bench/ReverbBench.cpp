/*
 * Measures reverb throughput in two ways: a ReverbEngine driven one stereo frame at a time with
 * the controls reverb_controls_for gives at full mix and tone, and the processor's ProcessReverb
 * on 512-frame stereo blocks. Both feed seeded noise and report frames per second and the realtime
 * factor through ReportRealtime. The block benchmark points XDG_CONFIG_HOME at a scratch folder
 * before it builds the processor.
 */
#include "RealtimeFactor.h"

#include "dsp/ReverbControls.h"
#include "dsp/ReverbEngine.h"
#include "processor/ZelthAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// A fixed seed makes minstd_rand repeat its sequence, so every run gets the same uniform noise in
// [-0.5, 0.5); distinct seeds keep the two channels apart.
std::vector<float> Noise (size_t count, unsigned seed)
{
    std::minstd_rand random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> samples (count);
    for (auto& s : samples)
        s = noise (random);
    return samples;
}

/** Keeps the processor's settings and log out of the user's own folder. */
struct BenchUserFolder
{
    BenchUserFolder()
    {
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~BenchUserFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-bench", "", false);
};
} // namespace

// One engine per frame, with the controls the block entry gives at full mix and full tone.
static void BM_ReverbEngine (benchmark::State& state)
{
    const auto rate = static_cast<size_t> (state.range (0));
    quillarbor::ReverbEngine engine (rate);
    const auto left = Noise (kBlock, 1);
    const auto right = Noise (kBlock, 2);
    // The controls are derived once, outside the timed loop, so only Process is measured.
    const auto c = quillarbor::reverb_controls_for (1.0f, 1.0f);
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const auto out = engine.Process ({ left[static_cast<size_t> (i)], right[static_cast<size_t> (i)] },
                                             c.send, c.tone_control, c.size, c.intensity, c.duck_amount);
            sink += out.left + out.right;
        }
        benchmark::DoNotOptimize (sink);
    }
    ReportRealtime (state, kBlock, static_cast<double> (rate));
}
BENCHMARK (BM_ReverbEngine)->Arg (44100)->Arg (48000)->Arg (96000);

// The block entry on 512-frame stereo blocks with "reverb.mix" and "chorus.tone" at 100.
static void BM_ProcessReverb (benchmark::State& state)
{
    const auto rate = static_cast<size_t> (state.range (0));
    BenchUserFolder userFolder;
    ZelthAudioProcessor processor;
    // The bus layout, rate and block size are set before prepareToPlay, which then prepares for
    // 512-frame blocks.
    processor.setPlayConfigDetails (2, 2, static_cast<double> (rate), kBlock);
    processor.prepareToPlay (static_cast<double> (rate), kBlock);
    const auto left = Noise (kBlock, 3);
    const auto right = Noise (kBlock, 4);
    juce::AudioBuffer<float> buffer (2, kBlock);
    // Only the reverb mix and tone targets are raised to 1; every other field keeps the value
    // smooth_params_t gives it.
    smooth_params_t targets;
    targets.reverb_mix = 1.0f;
    targets.reverb_tone = 1.0f;
    for (auto _ : state)
    {
        // Fresh noise is copied in each iteration so each block starts from the same input.
        buffer.copyFrom (0, 0, left.data(), kBlock);
        buffer.copyFrom (1, 0, right.data(), kBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        processor.ProcessReverb (block, 2, kBlock, targets, rate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    ReportRealtime (state, kBlock, static_cast<double> (rate));
}
BENCHMARK (BM_ProcessReverb)->Arg (44100)->Arg (48000)->Arg (96000);
