#include "dsp/ReverbControls.h"
#include "dsp/ReverbEngine.h"
#include "processor/ZelthAudioProcessor.h"

#include "AllocationCounter.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr size_t kRate = 44100; // the rate the processor builds its reverb for
// Blocks after which a reverb that was never sent anything has been quiet for 2 x rate frames.
constexpr int kBlocksUntilQuiet = static_cast<int> ((2 * kRate + kBlock - 1) / kBlock);

smooth_params_t Targets (float mix, float tone = 0.5f)
{
    smooth_params_t t;
    t.reverb_mix = mix;
    t.reverb_tone = tone;
    return t;
}

/** One processor running only its reverb stage over blocks of deterministic noise. */
class ReverbRig
{
public:
    explicit ReverbRig (int channels = 2, unsigned seed = 1)
        : buffer (channels, kBlock), input (channels, kBlock), random (seed), num_channels (channels)
    {
    }

    /** Fills the next block with noise, runs ProcessReverb on it and returns true when
        the block came out bit for bit as it went in. */
    bool Run (const smooth_params_t& targets, size_t rate = kRate)
    {
        for (int ch = 0; ch < num_channels; ++ch)
            for (int i = 0; i < kBlock; ++i)
                input.setSample (ch, i, noise (random));
        buffer.makeCopyOf (input);
        juce::dsp::AudioBlock<float> block (buffer);
        processor->ProcessReverb (block, num_channels, kBlock, targets, rate);
        for (int ch = 0; ch < num_channels; ++ch)
            if (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * kBlock) != 0)
                return false;
        return true;
    }

    bool SameOutputAs (const ReverbRig& other) const
    {
        for (int ch = 0; ch < num_channels; ++ch)
            if (std::memcmp (buffer.getReadPointer (ch), other.buffer.getReadPointer (ch), sizeof (float) * kBlock) != 0)
                return false;
        return true;
    }

    OfflineUserFolder user_folder;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> input;

private:
    std::minstd_rand random;
    std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
    int num_channels;
};
} // namespace

TEST (ReverbBlock, ControlCurvesOverTheMix)
{
    struct Case { float mix, size, send, dry_gain, intensity, output_gain; };
    const Case cases[] {
        { 0.0f, 0.85f, 0.0f, 1.0f, 0.4f, 1.2757f },
        { 0.25f, 0.775f, 0.35f, 0.95f, 0.525f, 1.2930f },
        { 0.5f, 0.62f, 0.7f, 0.9f, 0.65f, 1.2755f },
        { 0.75f, 0.425f, 1.0f, 0.8f, 0.775f, 1.2367f },
        { 1.0f, 0.23f, 1.3f, 0.7f, 0.9f, 1.1925f },
    };
    for (const auto& c : cases)
    {
        const auto controls = quillarbor::reverb_controls_for (c.mix, 0.5f);
        EXPECT_NEAR (controls.size, c.size, 1e-5f) << c.mix;
        EXPECT_NEAR (controls.send, c.send, 1e-5f) << c.mix;
        EXPECT_NEAR (controls.dry_gain, c.dry_gain, 1e-5f) << c.mix;
        EXPECT_NEAR (controls.intensity, c.intensity, 1e-5f) << c.mix;
        EXPECT_EQ (controls.duck_amount, 0.1f);
        EXPECT_NEAR (quillarbor::ReverbEngine::OutputGain (controls.size, controls.intensity), c.output_gain, 1e-4f) << c.mix;
    }
    EXPECT_NEAR (quillarbor::reverb_controls_for (0.5f, 0.0f).tone_control, 0.4f, 1e-6f);
    EXPECT_NEAR (quillarbor::reverb_controls_for (0.5f, 1.0f).tone_control, 0.75f, 1e-6f);
    EXPECT_EQ (quillarbor::reverb_controls_for (0.0f, 0.0f).dry_gain, 1.0f); // exactly: mix 0 keeps the dry signal as it is
}

TEST (ReverbBlock, SmoothingStepByRate)
{
    struct Case { size_t rate; float step; };
    const Case cases[] { { 44100, 0.006f }, { 48000, 0.006f }, { 87999, 0.006f }, { 88000, 0.003f }, { 96000, 0.003f }, { 192000, 0.003f } };
    for (const auto& c : cases)
        EXPECT_EQ (quillarbor::reverb_smoothing_step (c.rate), c.step) << c.rate;
}

// With the mix at 0 from the start nothing is ever sent, so blocks pass bit for bit, first
// through the engine (its output is exactly 0) and, once it has been quiet for two seconds,
// around it.
TEST (ReverbBlock, SilentReverbAtMixZeroLeavesBlocksBitIdentical)
{
    for (int channels : { 1, 2 })
    {
        ReverbRig rig (channels);
        for (int b = 0; b < kBlocksUntilQuiet + 20; ++b)
            ASSERT_TRUE (rig.Run (Targets (0.0f))) << channels << " channels, block " << b;
    }
}

// Once skipped, the engine stands still: a processor that idled longer afterwards sounds
// exactly like one that stopped idling right after the skip began.
TEST (ReverbBlock, SilentReverbStopsCostingWorkOnceQuiet)
{
    auto idleThenPlay = [] (ReverbRig& rig, int idleBlocks) {
        for (int b = 0; b < idleBlocks; ++b)
            rig.Run (Targets (0.0f));
    };
    ReverbRig shortIdle (2, 9), longIdle (2, 9);
    idleThenPlay (shortIdle, kBlocksUntilQuiet + 1);
    idleThenPlay (longIdle, kBlocksUntilQuiet + 1);
    for (int b = 0; b < 60; ++b)
        longIdle.Run (Targets (0.0f)); // same noise stream length matters only for the input
    // Re-align the noise streams: give both the same input from here on.
    ReverbRig* rigs[] { &shortIdle, &longIdle };
    std::minstd_rand random (99);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<float> block (2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                block.setSample (ch, i, noise (random));
        for (auto* rig : rigs)
        {
            rig->buffer.makeCopyOf (block);
            juce::dsp::AudioBlock<float> audio (rig->buffer);
            rig->processor->ProcessReverb (audio, 2, kBlock, Targets (1.0f), kRate);
        }
        ASSERT_TRUE (shortIdle.SameOutputAs (longIdle)) << "block " << b;
    }

    // The same comparison before the quiet count is reached tells the two apart: while the
    // engine runs, its modulation and lines move on even with nothing sent.
    ReverbRig early (2, 9), later (2, 9);
    idleThenPlay (early, 40);
    idleThenPlay (later, 100);
    bool differs = false;
    std::minstd_rand random2 (99);
    for (int b = 0; b < 40 && ! differs; ++b)
    {
        juce::AudioBuffer<float> block (2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                block.setSample (ch, i, noise (random2));
        for (auto* rig : { &early, &later })
        {
            rig->buffer.makeCopyOf (block);
            juce::dsp::AudioBlock<float> audio (rig->buffer);
            rig->processor->ProcessReverb (audio, 2, kBlock, Targets (1.0f), kRate);
        }
        differs = ! early.SameOutputAs (later);
    }
    EXPECT_TRUE (differs);
}

// Turning the mix to 0 stops the send, not the tail: blocks pass untouched only once the
// tail has been quiet for two seconds, and from then on every block does.
TEST (ReverbBlock, AfterATailMixZeroPassesThroughOnlyOnceTheTailIsQuiet)
{
    for (int channels : { 2, 1 })
    {
        ReverbRig rig (channels, 4);
        for (int b = 0; b < 90; ++b) // about a second of reverb
            ASSERT_FALSE (rig.Run (Targets (1.0f)));

        int firstUntouched = -1;
        for (int b = 0; b < 1200; ++b)
        {
            const bool untouched = rig.Run (Targets (0.0f));
            if (firstUntouched < 0 && untouched)
                firstUntouched = b;
            else if (firstUntouched >= 0)
                ASSERT_TRUE (untouched) << channels << " channels: block " << b << " after passing from " << firstUntouched;
        }
        ASSERT_GE (firstUntouched, 0) << "the tail never died away";
        EXPECT_GE (firstUntouched, kBlocksUntilQuiet) << channels << " channels"; // two seconds of quiet at least
        EXPECT_LT (firstUntouched, kBlocksUntilQuiet + 430) << channels << " channels"; // and a tail of a few seconds
    }
}

TEST (ReverbBlock, MonoBlockIsTheMeanOfTheStereoFrames)
{
    OfflineUserFolder folder;
    ZelthAudioProcessor mono, stereo;
    std::minstd_rand random (21);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int b = 0; b < 20; ++b)
    {
        juce::AudioBuffer<float> one (1, kBlock), two (2, kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            const float x = noise (random);
            one.setSample (0, i, x);
            two.setSample (0, i, x);
            two.setSample (1, i, x);
        }
        juce::dsp::AudioBlock<float> monoBlock (one), stereoBlock (two);
        mono.ProcessReverb (monoBlock, 1, kBlock, Targets (0.8f, 0.3f), kRate);
        stereo.ProcessReverb (stereoBlock, 2, kBlock, Targets (0.8f, 0.3f), kRate);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (one.getSample (0, i), (two.getSample (1, i) + two.getSample (0, i)) * 0.5f) << "block " << b << " frame " << i;
        if (b == 19)
            EXPECT_NE (two.getSample (0, 100), two.getSample (1, 100)); // the reverb really is stereo
    }
}

TEST (ReverbBlock, NoHeapAllocationWhileMixAndToneMove)
{
    OfflineUserFolder folder;
    ZelthAudioProcessor processor;
    juce::AudioBuffer<float> stereo (2, kBlock), mono (1, kBlock);
    std::minstd_rand random (2);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::dsp::AudioBlock<float> stereoBlock (stereo), monoBlock (mono);

    ScopedAllocationCount allocations;
    for (int b = 0; b < 2000; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            stereo.setSample (0, i, noise (random));
            stereo.setSample (1, i, noise (random));
            mono.setSample (0, i, noise (random));
        }
        const float phase = static_cast<float> (b) * 0.01f;
        const auto targets = Targets (0.5f + 0.5f * std::sin (phase), 0.5f + 0.5f * std::cos (phase * 1.7f));
        if (b % 3 == 2)
            processor.ProcessReverb (monoBlock, 1, kBlock, targets, kRate);
        else
            processor.ProcessReverb (stereoBlock, 2, kBlock, targets, kRate);
    }
    EXPECT_EQ (allocations.Stop(), 0u);
}

// The block entry as a plain loop over frames: smoothing every 4 frames, the control
// curves, one engine call per frame, dry x dry gain + wet. The processor must match it
// bit for bit while the mix and tone glide.
TEST (ReverbBlock, MatchesOneEngineCallPerFrame)
{
    for (size_t rate : { 44100u, 96000u })
    {
        OfflineUserFolder folder;
        ZelthAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, static_cast<double> (rate), kBlock);
        processor.prepareToPlay (static_cast<double> (rate), kBlock);
        quillarbor::ReverbEngine engine (rate);
        smooth_params_t smoothed;
        const float c = quillarbor::reverb_smoothing_step (rate);

        std::minstd_rand random (8);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> buffer (2, kBlock);
        for (int b = 0; b < 60; ++b)
        {
            const auto targets = Targets (b < 30 ? 0.9f : 0.2f, b < 15 ? 0.1f : 0.8f);
            std::vector<float> expectedL (kBlock), expectedR (kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                const float l = noise (random), r = noise (random);
                buffer.setSample (0, i, l);
                buffer.setSample (1, i, r);
                if (i % 4 == 0)
                {
                    smoothed.reverb_mix += (targets.reverb_mix - smoothed.reverb_mix) * c;
                    smoothed.reverb_tone += (targets.reverb_tone - smoothed.reverb_tone) * c;
                }
                const auto k = quillarbor::reverb_controls_for (smoothed.reverb_mix, smoothed.reverb_tone);
                const auto wet = engine.Process ({ l, r }, k.send, k.tone_control, k.size, k.intensity, k.duck_amount);
                expectedL[static_cast<size_t> (i)] = l * k.dry_gain + wet.left;
                expectedR[static_cast<size_t> (i)] = r * k.dry_gain + wet.right;
            }
            juce::dsp::AudioBlock<float> block (buffer);
            processor.ProcessReverb (block, 2, kBlock, targets, rate);
            for (int i = 0; i < kBlock; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), expectedL[static_cast<size_t> (i)]) << rate << " block " << b << " frame " << i;
                ASSERT_EQ (buffer.getSample (1, i), expectedR[static_cast<size_t> (i)]) << rate << " block " << b << " frame " << i;
            }
        }
    }
}
