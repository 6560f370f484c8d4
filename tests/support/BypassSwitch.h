#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

/** A -12 dBFS sine played through the plug-in while bypass is engaged and later released at
    block boundaries, as a musician switching bypass hears it. The block function and the
    built bundle are driven the same way, each through its own two callbacks. */
namespace bypass_switch
{
struct case_t
{
    int quality;
    int block;
    int inputs; ///< 1: mono in, stereo out; 2: stereo
};

inline void PrintTo (const case_t& c, std::ostream* os)
{
    *os << "quality_" << c.quality << "_block_" << c.block << (c.inputs == 1 ? "_mono_to_stereo" : "_stereo");
}

inline std::vector<case_t> AllCases()
{
    std::vector<case_t> cases;
    for (int quality : { 0, 1 })
        for (int block : { 32, 64, 512 })
            for (int inputs : { 1, 2 })
                cases.push_back ({ quality, block, inputs });
    return cases;
}

/** Each quality (latency 3, 4 and 0 at 48 kHz) with both layouts; the block lengths are the run's. */
inline std::vector<case_t> AnyBlockLengthCases()
{
    std::vector<case_t> cases;
    for (int quality : { 0, 1, 2 })
        for (int inputs : { 1, 2 })
            cases.push_back ({ quality, 0, inputs });
    return cases;
}

/** A case's name in test names without its block length, e.g. "quality_0_stereo". */
inline std::string QualityAndInputs (const ::testing::TestParamInfo<case_t>& info)
{
    return "quality_" + std::to_string (info.param.quality) + (info.param.inputs == 1 ? "_mono_to_stereo" : "_stereo");
}

/** A case's name in test names, e.g. "quality_0_block_64_stereo". */
inline std::string CaseName (const ::testing::TestParamInfo<case_t>& info)
{
    std::ostringstream name;
    PrintTo (info.param, &name);
    return name.str();
}

/** The input of a channel; with one input channel both outputs come from channel 0. */
inline float Sine (int channel, int64_t index)
{
    const float amplitude = 0.25118864f; // -12 dBFS
    const double w = 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0;
    return amplitude * static_cast<float> (std::sin (w * static_cast<double> (index) + 0.7 * channel));
}

/** One host block: its length, and whether bypass is on for it. */
struct block_t
{
    int length;
    bool bypass;
};

/** Blocks of `length` samples, bypass off and on in turn for `stretches` stretches of at
    least `samplesEach` samples, starting off. */
inline std::vector<block_t> Alternating (int length, int samplesEach, int stretches)
{
    std::vector<block_t> blocks;
    const int each = (samplesEach + length - 1) / length;
    for (int s = 0; s < stretches; ++s)
        blocks.insert (blocks.end(), static_cast<size_t> (each), block_t { length, s % 2 == 1 });
    return blocks;
}

/** What hosts do at automation points and loop ends: blocks of every length from 1 to one
    more than the latency, each length switching bypass on and off twice. */
inline std::vector<block_t> ShortBlocks (int latency)
{
    std::vector<block_t> blocks;
    for (int length = 1; length <= latency + 1; ++length)
    {
        const auto some = Alternating (length, 64 + 4 * latency, 5);
        blocks.insert (blocks.end(), some.begin(), some.end());
    }
    return blocks;
}

/** A long run of block lengths from 1 to `longest`, bypass switched at about one block in
    eight; the same run for the same seed. The lengths are drawn evenly on a log scale, so that
    blocks of a few samples (as at automation points) are as common as long ones. */
inline std::vector<block_t> RandomBlocks (int seed, int count, int longest)
{
    juce::Random random (seed);
    std::vector<block_t> blocks;
    bool bypass = false;
    for (int b = 0; b < count; ++b)
    {
        if (random.nextInt (8) == 0)
            bypass = ! bypass;
        const auto length = static_cast<int> (std::exp2 (random.nextDouble() * std::log2 (longest + 1.0)));
        blocks.push_back ({ std::clamp (length, 1, longest), bypass });
    }
    return blocks;
}

struct run_t
{
    int inputs = 2;
    std::vector<float> output[2];
    int64_t engage = 0;  ///< first sample of the block that engaged bypass
    int64_t release = 0; ///< first sample of the block that released it
    /** [first, end) of each block that stayed bypassed (bypass on for it and the block before). */
    std::vector<std::pair<int64_t, int64_t>> steady_bypass;

    /** What channel c should carry when bypassed: the input it came from, `delay` samples back. */
    float Delayed (int channel, int64_t index, int delay) const
    {
        return Sine (inputs == 1 ? 0 : channel, index - delay);
    }

    /** The largest second difference of the output over [from, to), both channels. */
    float MaxSecondDifference (int64_t from, int64_t to) const
    {
        float largest = 0.0f;
        for (const auto& y : output)
            for (int64_t i = std::max<int64_t> (from, 1); i < std::min<int64_t> (to, static_cast<int64_t> (y.size()) - 1); ++i)
                largest = std::max (largest, std::abs (y[size_t (i + 1)] - 2.0f * y[size_t (i)] + y[size_t (i - 1)]));
        return largest;
    }
};

/** Where the output of the blocks that stayed bypassed is not the input delayed by `delay`
    bit for bit, described; empty when it is. */
inline std::string FirstMismatch (const run_t& run, int delay)
{
    for (const auto& [first, end] : run.steady_bypass)
        for (int c = 0; c < 2; ++c)
            for (int64_t i = first; i < end; ++i)
            {
                const float expected = run.Delayed (c, i, delay);
                const float got = run.output[c][size_t (i)];
                if (std::memcmp (&got, &expected, sizeof (float)) != 0)
                {
                    std::ostringstream where;
                    where << "channel " << c << ", sample " << i << " (sample " << i - first << " of a bypassed block of "
                          << end - first << "): " << got << " instead of " << expected;
                    return where.str();
                }
            }
    return {};
}

/** The largest second differences of steady playing (the second half of the processed
    stretch, its start-up long gone) and of the switches (from the sample before each to four
    blocks after it). */
struct kinks_t
{
    float steady = 0.0f;
    float engage = 0.0f;
    float release = 0.0f;
};

inline kinks_t Kinks (const run_t& run, int block)
{
    return { run.MaxSecondDifference (run.engage / 2, run.engage),
             run.MaxSecondDifference (run.engage - 1, run.engage + 4 * block),
             run.MaxSecondDifference (run.release - 1, run.release + 4 * block) };
}

inline std::ostream& operator<< (std::ostream& os, const kinks_t& k)
{
    return os << "second difference, steady " << k.steady << ", engage " << k.engage << " (" << k.engage / k.steady
              << " x), release " << k.release << " (" << k.release / k.steady << " x)";
}

/** Prints the kinks of a run, records the release's ratio (the stages start from silence
    there, by design) and expects the engage to be no sharper than steady playing. */
inline void ExpectEngageNoSharperThanPlaying (const run_t& run, int block)
{
    const auto k = Kinks (run, block);
    std::cout << k << "\n";
    ::testing::Test::RecordProperty ("release_ratio", std::to_string (k.release / k.steady));
    EXPECT_LT (k.engage, 1.5f * k.steady);
}

/** Plays the blocks in order, input channel 0 only when `inputs` is 1. `process` runs one
    block (two channels), `bypass` sets the bypass parameter before a block that changes it. */
inline run_t Play (int inputs, const std::vector<block_t>& blocks, const std::function<void (juce::AudioBuffer<float>&)>& process,
                   const std::function<void (bool)>& bypass)
{
    run_t run;
    run.inputs = inputs;
    bool bypassed = false;
    int64_t start = 0;
    juce::AudioBuffer<float> buffer;
    for (const auto& block : blocks)
    {
        if (block.bypass != bypassed)
            bypass (block.bypass);
        else if (block.bypass)
            run.steady_bypass.emplace_back (start, start + block.length);
        bypassed = block.bypass;

        buffer.setSize (2, block.length, false, false, true);
        for (int j = 0; j < block.length; ++j)
        {
            buffer.setSample (0, j, Sine (0, start + j));
            // A host leaves anything in an output-only channel.
            buffer.setSample (1, j, inputs == 2 ? Sine (1, start + j) : 0.5f);
        }
        process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            run.output[ch].insert (run.output[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block.length);
        start += block.length;
    }
    return run;
}

/** Plays `blocksEach` blocks processed, then engages bypass for `blocksEach` blocks, then
    releases it for `blocksEach` more. */
inline run_t Play (const case_t& c, int blocksEach, const std::function<void (juce::AudioBuffer<float>&)>& process,
                   const std::function<void (bool)>& bypass)
{
    auto run = Play (c.inputs, Alternating (c.block, blocksEach * c.block, 3), process, bypass);
    run.engage = int64_t { blocksEach } * c.block;
    run.release = 2 * run.engage;
    return run;
}
} // namespace bypass_switch
