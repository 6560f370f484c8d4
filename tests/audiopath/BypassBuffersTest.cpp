/*
 * Checks that BypassBuffers delays audio by an exact number of samples. ProcessBypassed delays a
 * block in place by the latency and carries the held tail from one call to the next. Reset sets
 * the delay and silences that tail. Capture keeps a delayed dry copy that Captured reads back, and
 * Fits decides whether a block is small enough to use. Every test shares one instance through
 * Buffers(), so each one calls Reset before it starts. The input is a ramp, so each output value
 * shows which input sample it came from, and Delayed gives the value expected there.
 */
#include "processor/audio/BypassBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/** Ramp input: sample j of a stream is (stream position + j + 1), channel 1 negated. */
void FillRamp (juce::AudioBuffer<float>& buffer, int64_t position)
{
    // Channel 1 is negated, so channels swapped by mistake show up as a sign error. The +1 keeps
    // every ramp value non-zero, so real input can't be mistaken for the silence before the stream
    // begins; at position 64, sample 0 is 65 on channel 0 and -65 on channel 1.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int j = 0; j < buffer.getNumSamples(); ++j)
            buffer.setSample (c, j, (c == 0 ? 1.0f : -1.0f) * static_cast<float> (position + j + 1));
}

/** The value the ramp had `delay` samples earlier, 0 before the stream began. */
float Delayed (int channel, int64_t index, int delay)
{
    // For index 10 and delay 3 the source is 7, giving 8 on channel 0; for index 2 the source is
    // -1, giving 0.
    const auto source = index - delay;
    return source < 0 ? 0.0f : (channel == 0 ? 1.0f : -1.0f) * static_cast<float> (source + 1);
}

// The buffers are large: share one across the tests of this file.
BypassBuffers& Buffers()
{
    // Built on the first call and kept until exit, so state carries over from test to test and
    // each test must Reset first.
    static auto buffers = std::make_unique<BypassBuffers>();
    return *buffers;
}
} // namespace

TEST (BypassBuffers, LatencyZeroLeavesTheBufferUnchanged)
{
    auto& bypass = Buffers();
    // With latency 0 each of the three blocks must come out exactly as it went in.
    bypass.Reset (0);
    juce::AudioBuffer<float> block (2, 64);
    for (int64_t position = 0; position < 64 * 3; position += 64)
    {
        FillRamp (block, position);
        bypass.ProcessBypassed (block, 2, 64, 0);
        for (int j = 0; j < 64; ++j)
            ASSERT_EQ (block.getSample (0, j), Delayed (0, position + j, 0));
    }
}

TEST (BypassBuffers, LatencyThreeAcrossBlocksOf64)
{
    auto& bypass = Buffers();
    bypass.Reset (3);
    juce::AudioBuffer<float> block (2, 64);
    FillRamp (block, 0);
    bypass.ProcessBypassed (block, 2, 64, 3);
    // 3 zeros, then input samples 0 to 60.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (block.getSample (0, j), 0.0f);
    // Sample j holds input sample j-3, whose ramp value is j-2; for example, j=3 gives 1.
    for (int j = 3; j < 64; ++j)
        EXPECT_EQ (block.getSample (0, j), static_cast<float> (j - 3 + 1));

    FillRamp (block, 64);
    bypass.ProcessBypassed (block, 2, 64, 3);
    // Input samples 61 to 63 of the previous block come first.
    EXPECT_EQ (block.getSample (0, 0), 62.0f);
    // Sample 2 holds input sample 63, whose ramp value is 64.
    EXPECT_EQ (block.getSample (0, 2), 64.0f);
    EXPECT_EQ (block.getSample (1, 0), -62.0f);
    // Sample 3 is the first sample of this block itself: position 64, so 65.
    EXPECT_EQ (block.getSample (0, 3), 65.0f);
}

TEST (BypassBuffers, ExactDelayOverBlocksOfChangingLength)
{
    auto& bypass = Buffers();
    const int latency = 7;
    bypass.Reset (latency);
    int64_t position = 0;
    for (int length : { 64, 7, 512, 8, 100, 1000, 33 })
    {
        juce::AudioBuffer<float> block (2, length);
        FillRamp (block, position);
        bypass.ProcessBypassed (block, 2, length, latency);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < length; ++j)
                ASSERT_EQ (block.getSample (c, j), Delayed (c, position + j, latency)) << "length " << length << " sample " << j;
        position += length;
    }
}

TEST (BypassBuffers, ABlockShorterThanTheLatencyPlaysTheTailAndKeepsTheDelay)
{
    auto& bypass = Buffers();
    bypass.Reset (5);
    juce::AudioBuffer<float> first (2, 64);
    FillRamp (first, 0); // the tail now holds 60..64
    bypass.ProcessBypassed (first, 2, 64, 5);

    juce::AudioBuffer<float> shortBlock (2, 2);
    FillRamp (shortBlock, 64); // 65, 66
    // The block is shorter than the latency of 5, so it plays the first two held values, 60 and
    // 61, and its own 65 and 66 join the tail.
    bypass.ProcessBypassed (shortBlock, 2, 2, 5);
    EXPECT_EQ (shortBlock.getSample (0, 0), 60.0f);
    EXPECT_EQ (shortBlock.getSample (0, 1), 61.0f);
    // The delay must still be 5 after a block shorter than it.
    EXPECT_EQ (bypass.HeldDelay(), 5);

    juce::AudioBuffer<float> next (2, 8);
    FillRamp (next, 66);
    bypass.ProcessBypassed (next, 2, 8, 5);
    // The tail moved up by the short block: its last three samples, then the short block.
    EXPECT_EQ (next.getSample (0, 0), 62.0f);
    EXPECT_EQ (next.getSample (0, 3), 65.0f);
    EXPECT_EQ (next.getSample (0, 4), 66.0f);
    // Index 5 is the first sample of this block, 67, negated on channel 1.
    EXPECT_EQ (next.getSample (1, 5), -67.0f);
}

TEST (BypassBuffers, ExactDelayInBlocksAsShortAsOneSample)
{
    // Hosts split blocks at automation points, down to a single sample: every block length
    // from 1 to one more than the latency, then a long run of lengths drawn from 1 to 2048.
    auto& bypass = Buffers();
    // max_latency is included, so the largest allowed delay is also checked.
    for (int latency : { 1, 3, 7, 64, BypassBuffers::max_latency })
    {
        std::vector<std::vector<int>> runs;
        for (int length = 1; length <= latency + 1; ++length)
            runs.push_back (std::vector<int> (static_cast<size_t> (std::max (3 * latency / length, 1) + 4), length));
        // Seeded with the latency, so the random run is the same on every run of the test.
        juce::Random random (latency);
        runs.emplace_back();
        for (int b = 0; b < 300; ++b)
            runs.back().push_back (1 + random.nextInt (2048));

        for (const auto& lengths : runs)
        {
            // Each run starts from silence, so Delayed's zeros before the stream apply again.
            bypass.Reset (latency);
            int64_t position = 0;
            for (int length : lengths)
            {
                juce::AudioBuffer<float> block (2, length);
                FillRamp (block, position);
                bypass.ProcessBypassed (block, 2, length, latency);
                for (int c = 0; c < 2; ++c)
                    for (int j = 0; j < length; ++j)
                        ASSERT_EQ (block.getSample (c, j), Delayed (c, position + j, latency))
                            << "latency " << latency << ", blocks of " << lengths.front() << " (" << lengths.size()
                            << " blocks), at sample " << position + j;
                position += length;
                // After every block, even one shorter than the latency, the held delay must equal
                // the latency.
                ASSERT_EQ (bypass.HeldDelay(), latency);
            }
        }
    }
}

TEST (BypassBuffers, FitsAtMostTwoChannelsAndOneMebisample)
{
    struct Case { size_t channels; size_t samples; bool fits; };
    // The limits are 2 channels and 1048576 samples; one over either limit fails, and an empty
    // block fits.
    const std::vector<Case> cases { { 1, 64, true }, { 2, 1048576, true }, { 3, 64, false }, { 2, 1048577, false }, { 0, 0, true } };
    std::vector<float> data (1048577);
    // All three channel pointers alias one vector; only the channel and sample counts change
    // between cases.
    float* channels[3] { data.data(), data.data(), data.data() };
    for (const auto& c : cases)
        EXPECT_EQ (BypassBuffers::Fits (juce::dsp::AudioBlock<float> (channels, c.channels, c.samples)), c.fits)
            << c.channels << " x " << c.samples;
}

TEST (BypassBuffers, CaptureKeepsADelayedDryCopyAndLeavesTheBlock)
{
    auto& bypass = Buffers();
    bypass.Reset (3);
    juce::AudioBuffer<float> block (2, 16);
    FillRamp (block, 0);
    bypass.Capture (juce::dsp::AudioBlock<float> (block), 3);
    // Capture must leave the block it reads unchanged.
    EXPECT_EQ (block.getSample (0, 0), 1.0f);
    // The dry copy is the input delayed by 3: three zeros, then 1 to 13.
    auto dry = bypass.Captured (2, 16);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ (dry.getSample (c, j), Delayed (c, j, 3));
}

TEST (BypassBuffers, CaptureOfABlockThatDoesNotFitDoesNothing)
{
    auto& bypass = Buffers();
    bypass.Reset (3);
    juce::AudioBuffer<float> threeChannels (3, 16);
    threeChannels.clear();
    for (int c = 0; c < 3; ++c)
        threeChannels.setSample (c, 5, 9.0f);
    // If three channels were captured, the 9 at sample 5 would show at sample 8 after a delay of
    // 3, so 0 there means nothing was written.
    bypass.Capture (juce::dsp::AudioBlock<float> (threeChannels), 3);
    EXPECT_EQ (bypass.Captured (2, 16).getSample (0, 8), 0.0f);
    EXPECT_EQ (bypass.HeldDelay(), 3);

    // One sample longer than max_block, so the block is too long to fit.
    juce::AudioBuffer<float> huge (1, BypassBuffers::max_block + 1);
    huge.clear();
    huge.setSample (0, 5, 9.0f);
    bypass.Capture (juce::dsp::AudioBlock<float> (huge), 3);
    EXPECT_EQ (bypass.Captured (1, 16).getSample (0, 8), 0.0f);
    EXPECT_EQ (bypass.HeldDelay(), 3);
}

TEST (BypassBuffers, ASteadyBypassBlockLongerThanTheBuffersIsDelayedInPieces)
{
    auto& bypass = Buffers();
    const int latency = 11;
    bypass.Reset (latency);
    // Longer than twice the buffers, so one call must delay the block in several pieces; a second
    // round checks the tail carried across calls.
    const int length = 2 * BypassBuffers::max_block + 12345;
    juce::AudioBuffer<float> block (2, length);
    int64_t position = 0;
    for (int round = 0; round < 2; ++round)
    {
        FillRamp (block, position);
        bypass.ProcessBypassed (block, 2, length, latency);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < length; ++j)
                ASSERT_EQ (block.getSample (c, j), Delayed (c, position + j, latency)) << "sample " << j;
        position += length;
    }
}

TEST (BypassBuffers, ResetSilencesTheTail)
{
    auto& bypass = Buffers();
    bypass.Reset (4);
    juce::AudioBuffer<float> block (2, 32);
    FillRamp (block, 0);
    bypass.ProcessBypassed (block, 2, 32, 4);
    // A Reset in mid-stream drops the held tail, so the next block starts with 4 zeros rather than
    // 29 to 32, followed by its own 33.
    bypass.Reset (4);
    FillRamp (block, 32);
    bypass.ProcessBypassed (block, 2, 32, 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (block.getSample (0, j), 0.0f);
    EXPECT_EQ (block.getSample (0, 4), 33.0f);
}
