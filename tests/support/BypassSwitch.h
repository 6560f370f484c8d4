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

struct run_t
{
    int inputs = 2;
    std::vector<float> output[2];
    int64_t engage = 0;  ///< first sample of the block that engaged bypass
    int64_t release = 0; ///< first sample of the block that released it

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

/** Where the output from the first steady-bypass block until the release is not the input
    delayed by `delay` bit for bit, described; empty when it is. */
inline std::string FirstMismatch (const run_t& run, int delay, int block)
{
    for (int c = 0; c < 2; ++c)
        for (int64_t i = run.engage + block; i < run.release; ++i)
        {
            const float expected = run.Delayed (c, i, delay);
            const float got = run.output[c][size_t (i)];
            if (std::memcmp (&got, &expected, sizeof (float)) != 0)
            {
                std::ostringstream where;
                where << "channel " << c << ", sample " << i - run.engage - block << " of steady bypass: " << got
                      << " instead of " << expected;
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

/** Plays `blocksEach` blocks processed, then engages bypass for `blocksEach` blocks, then
    releases it for `blocksEach` more. `process` runs one block (two channels, the input in
    channel 0 only when mono), `bypass` sets the bypass parameter. */
inline run_t Play (const case_t& c, int blocksEach, const std::function<void (juce::AudioBuffer<float>&)>& process,
                   const std::function<void (bool)>& bypass)
{
    run_t run;
    run.inputs = c.inputs;
    const int total = 3 * blocksEach * c.block;
    run.engage = int64_t { blocksEach } * c.block;
    run.release = 2 * run.engage;
    juce::AudioBuffer<float> buffer (2, c.block);
    for (int64_t start = 0; start < total; start += c.block)
    {
        if (start == run.engage || start == run.release)
            bypass (start == run.engage);
        for (int j = 0; j < c.block; ++j)
        {
            buffer.setSample (0, j, Sine (0, start + j));
            // A host leaves anything in an output-only channel.
            buffer.setSample (1, j, c.inputs == 2 ? Sine (1, start + j) : 0.5f);
        }
        process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            run.output[ch].insert (run.output[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + c.block);
    }
    return run;
}
} // namespace bypass_switch
