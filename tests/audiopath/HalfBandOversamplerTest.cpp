// The lane oversampler against JUCE's own, which is its sample-by-sample reference: every
// sample it hands out and gives back must be the same bits, over blocks of changing length,
// mono and stereo, and through values that the state snapping turns to zero.
#include "dsp/HalfBandOversampler.h"
#include "processor/audio/OversamplingPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using quillarbor::half_band_stage_t;
using quillarbor::HalfBandOversampler;

bool SameBits (float a, float b)
{
    if (std::isnan (a) && std::isnan (b))
        return true; // a NaN's payload depends on operand order the compiler may swap
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** The first sample where the two blocks differ, or -1; channels beyond either block's own are not compared. */
std::string FirstDifference (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return "shapes differ: " + std::to_string (a.getNumChannels()) + "x" + std::to_string (a.getNumSamples()) + " vs "
             + std::to_string (b.getNumChannels()) + "x" + std::to_string (b.getNumSamples());
    for (size_t c = 0; c < a.getNumChannels(); ++c)
        for (size_t i = 0; i < a.getNumSamples(); ++i)
            if (! SameBits (a.getSample (static_cast<int> (c), static_cast<int> (i)), b.getSample (static_cast<int> (c), static_cast<int> (i))))
                return "channel " + std::to_string (c) + " sample " + std::to_string (i) + ": "
                     + std::to_string (a.getSample (static_cast<int> (c), static_cast<int> (i))) + " vs "
                     + std::to_string (b.getSample (static_cast<int> (c), static_cast<int> (i)));
    return {};
}

std::unique_ptr<juce::dsp::Oversampling<float>> Reference (const std::vector<half_band_stage_t>& stages, size_t maxBlock)
{
    auto reference = std::make_unique<juce::dsp::Oversampling<float>> (2);
    reference->clearOversamplingStages();
    if (stages.empty())
        reference->addDummyOversamplingStage();
    for (const auto& s : stages)
        reference->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                         s.width_up, s.attenuation_up_db, s.width_down, s.attenuation_down_db);
    reference->initProcessing (maxBlock);
    return reference;
}

struct plan_case_t
{
    const char* name;
    std::vector<half_band_stage_t> stages;
};

/** The product's plans (one and two stages, pass-through) and an odd-sized stage pair. */
std::vector<plan_case_t> Plans()
{
    return {
        { "pass-through", oversampling_stages (96000, 0) },
        { "one stage", oversampling_stages (48000, 0) },
        { "two stages", oversampling_stages (48000, 1) },
        { "wide, shallow", { { 0.2f, -40.0f, 0.25f, -30.0f } } },
        { "narrow, deep", { { 0.02f, -110.0f, 0.03f, -100.0f }, { 0.1f, -70.0f, 0.12f, -60.0f } } },
    };
}

/** Runs both over the same blocks, with the same change made at the oversampled rate in
    between, and reports the first block where anything differs. */
void ExpectSameAudio (const plan_case_t& plan, int channels, const std::vector<float>& signal)
{
    SCOPED_TRACE (std::string (plan.name) + ", " + std::to_string (channels) + " channel(s)");
    constexpr size_t max_block = 300;
    auto reference = Reference (plan.stages, max_block);
    HalfBandOversampler lanes;
    lanes.Plan (plan.stages, max_block);
    EXPECT_EQ (lanes.Factor(), reference->getOversamplingFactor());

    const size_t lengths[] { 1, 7, 300, 0, 64, 33, 2, 128, 299, 5 };
    juce::AudioBuffer<float> a (channels, static_cast<int> (max_block)), b (channels, static_cast<int> (max_block));
    size_t at = 0, block = 0;
    for (int round = 0; round < 6; ++round)
        for (const size_t n : lengths)
        {
            for (int c = 0; c < channels; ++c)
                for (size_t i = 0; i < n; ++i)
                {
                    const float x = signal[(at + i + static_cast<size_t> (c) * 977) % signal.size()];
                    a.setSample (c, static_cast<int> (i), x);
                    b.setSample (c, static_cast<int> (i), x);
                }
            at += n;
            auto blockA = juce::dsp::AudioBlock<float> (a).getSubBlock (0, n);
            auto blockB = juce::dsp::AudioBlock<float> (b).getSubBlock (0, n);

            auto upA = reference->processSamplesUp (blockA);
            auto upB = lanes.Up (blockB);
            ASSERT_EQ (FirstDifference (upA, upB), "") << "up, block " << block;
            // Something to bring back down: a gain and a bend of the oversampled signal.
            for (auto* up : { &upA, &upB })
                for (size_t c = 0; c < up->getNumChannels(); ++c)
                    for (size_t i = 0; i < up->getNumSamples(); ++i)
                    {
                        auto* p = up->getChannelPointer (c) + i;
                        *p = *p * 0.75f + *p * *p * 0.125f;
                    }
            reference->processSamplesDown (blockA);
            lanes.Down (blockB);
            ASSERT_EQ (FirstDifference (blockA, blockB), "") << "down, block " << block;
            ++block;
        }
}

std::vector<float> Noise (unsigned seed, float level)
{
    std::minstd_rand random (seed);
    std::uniform_real_distribution<float> noise (-level, level);
    std::vector<float> v (4099);
    for (auto& x : v)
        x = noise (random);
    return v;
}
} // namespace

TEST (HalfBandOversampler, SameBitsAsJuceOversamplingForEveryPlanAndChannelCount)
{
    const auto noise = Noise (3, 0.9f);
    for (const auto& plan : Plans())
        for (const int channels : { 1, 2 })
            ExpectSameAudio (plan, channels, noise);
}

TEST (HalfBandOversampler, SameBitsThroughSilenceTinyValuesAndNonFiniteInput)
{
    // Bursts, then silence the states decay through until they snap to zero, tiny values
    // on both sides of the snapping threshold, and a NaN and infinities that the snapping
    // (or not) decides the fate of.
    auto signal = Noise (5, 1.0f);
    for (size_t i = 300; i < 2500; ++i)
        signal[i] = 0.0f;
    for (size_t i = 2500; i < 2600; ++i)
        signal[i] = (i % 2 == 0 ? 1.0f : -1.0f) * 1.0e-8f * static_cast<float> (i % 5);
    signal[2700] = std::numeric_limits<float>::quiet_NaN();
    signal[3100] = std::numeric_limits<float>::infinity();
    signal[3400] = -std::numeric_limits<float>::infinity();
    for (const auto& plan : Plans())
        for (const int channels : { 1, 2 })
            ExpectSameAudio (plan, channels, signal);
}

TEST (HalfBandOversampler, UnplannedHandsOutAnEmptyBlockAndLeavesTheOutputAlone)
{
    HalfBandOversampler lanes;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::dsp::AudioBlock<float> block (buffer);
    EXPECT_EQ (lanes.Up (block).getNumChannels(), 0u);
    lanes.Down (block);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    EXPECT_EQ (lanes.Factor(), 1u);
}

TEST (HalfBandOversampler, ResetClearsLikeJuceReset)
{
    // After some audio, a reset on both, then the same audio again: the same bits.
    const auto noise = Noise (9, 0.5f);
    const auto stages = oversampling_stages (44100, 1);
    auto reference = Reference (stages, 64);
    HalfBandOversampler lanes;
    lanes.Plan (stages, 64);
    juce::AudioBuffer<float> a (2, 64), b (2, 64);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
            {
                a.setSample (c, i, noise[static_cast<size_t> (i + 64 * c + 128 * pass)]);
                b.setSample (c, i, noise[static_cast<size_t> (i + 64 * c + 128 * pass)]);
            }
        juce::dsp::AudioBlock<float> blockA (a), blockB (b);
        reference->processSamplesUp (blockA);
        lanes.Up (blockB);
        reference->processSamplesDown (blockA);
        lanes.Down (blockB);
        ASSERT_EQ (FirstDifference (blockA, blockB), "") << "pass " << pass;
        reference->reset();
        lanes.Reset();
    }
}
