/*
 * Checks PlateTank's construction and per-frame behaviour at fixed rates. The construction tests
 * read the tank's public fields (lines, taps, phase_a and phase_b, current, target, counter,
 * smoothing) straight after building a tank and compare them with expected numbers. The audio
 * tests drive Process one frame at a time and check when an impulse first reaches each output,
 * exact silence after Reset, the 16-frame parameter glide with its 50 ms half-life, and that a
 * tail decays.
 */
#include "dsp/FilterDesign.h"
#include "dsp/PlateTank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using quillarbor::PlateTank;

TEST (PlateTank, LinesAndBuffersAt44100)
{
    const PlateTank tank (44100);
    // In every pair the size is the smallest power of two not below the length (210 → 256, 6598 →
    // 8192), so the mask is size - 1, and the write head starts length - 1 frames past the read
    // head.
    const uint64_t lengths[] { 210, 159, 562, 410, 996, 6598, 2667, 5512, 1345, 6249, 3936, 4687 };
    const uint64_t sizes[] { 256, 256, 1024, 512, 1024, 8192, 4096, 8192, 2048, 8192, 4096, 8192 };
    for (size_t k = 0; k < 12; ++k)
    {
        const auto& line = *tank.lines[k];
        EXPECT_EQ (line.length, lengths[k]) << "line " << k;
        EXPECT_EQ (line.size, sizes[k]) << "line " << k;
        EXPECT_EQ (line.mask, sizes[k] - 1) << "line " << k;
        EXPECT_EQ (line.write_index, lengths[k] - 1) << "line " << k;
        EXPECT_EQ (line.read_index, 0u) << "line " << k;
    }
}

TEST (PlateTank, TapsAt44100)
{
    const PlateTank tank (44100);
    // Expected tap positions at 44100; tap_lines gives, for tap k, the index of the line that tap
    // reads.
    const uint64_t taps[] { 394, 4406, 2834, 2957, 2948, 277, 1579, 523, 5374, 1819, 3960, 3128, 496, 179 };
    for (size_t k = 0; k < 14; ++k)
    {
        EXPECT_EQ (tank.taps[k], taps[k]) << "tap " << k;
        // Every tap stays inside its line.
        EXPECT_LT (tank.taps[k], tank.lines[static_cast<size_t> (PlateTank::tap_lines[k])]->length) << "tap " << k;
    }
}

TEST (PlateTank, LinesScaleWithTheRate)
{
    struct Case { size_t rate; uint64_t line0, line5, tap8; };
    // Lengths and taps change with the rate; the loop below checks length <= size < 2 x length,
    // which any next-power-of-two buffer satisfies.
    const Case cases[] { { 48000, 229, 7182, 5849 }, { 96000, 458, 14364, 11699 }, { 22050, 105, 3299, 2687 } };
    for (const auto& c : cases)
    {
        const PlateTank tank (c.rate);
        EXPECT_EQ (tank.lines[0]->length, c.line0) << c.rate;
        EXPECT_EQ (tank.lines[5]->length, c.line5) << c.rate;
        EXPECT_EQ (tank.taps[8], c.tap8) << c.rate;
        for (const auto& line : tank.lines)
        {
            EXPECT_GE (line->size, line->length);
            EXPECT_LT (line->size, 2 * line->length);
        }
    }
}

TEST (PlateTank, StartingState)
{
    const PlateTank tank (44100);
    EXPECT_EQ (tank.phase_a, 0.25f);
    EXPECT_EQ (tank.phase_b, 0.0f);
    EXPECT_EQ (tank.counter, 0);
    const std::array<float, 9> start { 0.75f, 0.625f, 0.5f, 0.7f, 0.5f, 0.005f, 0.5f, 0.7f, 1.0f };
    EXPECT_EQ (tank.current, start);
    EXPECT_EQ (tank.target, start);
    // The targets glide once every 16 frames, so the 50 ms half-life is set against a control rate
    // of 44100 / 16 steps per second.
    EXPECT_FLOAT_EQ (tank.smoothing, 1.0f - quillarbor::half_life_coefficient (50.0f, 44100.0f / 16.0f));
}

// An impulse reaches the outputs first through the read-end taps of the two long delays
// that the diffused input enters at once (line 9 for the left output, line 5 for the right),
// each after length - 1 - tap frames and scaled by -dd1 and the diffusers' direct path.
TEST (PlateTank, ImpulseArrivesThroughTheFirstTaps)
{
    PlateTank tank (44100);
    const float in[2] { 1.0f, 1.0f };
    const float silence[2] { 0.0f, 0.0f };
    const float g1 = 0.75f, g2 = 0.625f, dd1 = 0.7f;
    // g1, g2 and dd1 equal the starting values 0.75, 0.625 and 0.7, so the expected amplitude is
    // -0.7 x 0.5625 x 0.390625, about -0.1538.
    const float expected = -dd1 * (g1 * g1 * g2 * g2);

    // Left arrives at frame 1842 and right at 1223, so the loop runs to 1842 and stops checking
    // the right output after its arrival.
    const int leftArrival = 6249 - 1 - 4406;  // line 9, tap 1
    const int rightArrival = 6598 - 1 - 5374; // line 5, tap 8
    float out[2];
    for (int n = 0; n <= leftArrival; ++n)
    {
        tank.Process (out, n == 0 ? in : silence);
        if (n < rightArrival)
            ASSERT_EQ (out[1], 0.0f) << "frame " << n;
        else if (n == rightArrival)
            EXPECT_NEAR (out[1], expected, 1e-6f);
        if (n < leftArrival)
            ASSERT_EQ (out[0], 0.0f) << "frame " << n;
        else
            EXPECT_NEAR (out[0], expected, 1e-6f);
    }
}

TEST (PlateTank, SilenceGivesExactZerosAfterReset)
{
    PlateTank tank (44100);
    tank.target = { 0.85f, 0.8f, 0.81f, 0.83f, 0.71f, 0.63f, 0.4f, 1.2f, 0.64f };
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float out[2];
    for (int n = 0; n < 20000; ++n)
    {
        const float in[2] { noise (random), noise (random) };
        tank.Process (out, in);
    }
    ASSERT_NE (out[0], 0.0f);

    const auto current = tank.current;
    const auto counter = tank.counter;
    // Reset clears the lines and phases but keeps current and counter, so the glide picks up where
    // it was; a full second of silence afterwards must then give exact zeros.
    tank.Reset();
    EXPECT_EQ (tank.current, current);
    EXPECT_EQ (tank.counter, counter);
    EXPECT_EQ (tank.phase_a, 0.25f);
    EXPECT_EQ (tank.phase_b, 0.0f);

    const float silence[2] { 0.0f, 0.0f };
    for (int n = 0; n < 44100; ++n)
    {
        tank.Process (out, silence);
        ASSERT_EQ (out[0], 0.0f) << "frame " << n;
        ASSERT_EQ (out[1], 0.0f) << "frame " << n;
    }
}

TEST (PlateTank, ParametersGlideEverySixteenFrames)
{
    PlateTank tank (44100);
    tank.target[PlateTank::decay] = 0.9f;
    const float silence[2] { 0.0f, 0.0f };
    float out[2];

    // counter starts at 0, so the first frame applies a glide step; the next 15 frames hold the
    // value and the 17th steps again.
    tank.Process (out, silence); // the first frame applies one step
    const float afterOne = tank.current[PlateTank::decay];
    EXPECT_GT (afterOne, 0.5f);
    for (int n = 1; n < 16; ++n)
        tank.Process (out, silence);
    EXPECT_EQ (tank.current[PlateTank::decay], afterOne);
    tank.Process (out, silence);
    EXPECT_GT (tank.current[PlateTank::decay], afterOne);

    // Half the distance within 50 ms.
    PlateTank fresh (44100);
    fresh.target[PlateTank::decay] = 0.9f;
    // 2205 frames are 50 ms at 44100, one half-life, so the decay moves halfway from 0.5 towards
    // 0.9, to about 0.7.
    for (int n = 0; n < 2205; ++n)
        fresh.Process (out, silence);
    EXPECT_NEAR (fresh.current[PlateTank::decay], 0.7f, 0.01f);
}

TEST (PlateTank, TailDecaysAndStaysFinite)
{
    PlateTank tank (48000);
    tank.target = { 0.85f, 0.8f, 0.81f, 0.83f, 0.71f, 0.63f, 0.4f, 1.2f, 0.64f }; // the largest room
    const float in[2] { 1.0f, 1.0f };
    const float silence[2] { 0.0f, 0.0f };
    float out[2];
    double early = 0.0, late = 0.0;
    for (int n = 0; n < 48000 * 6; ++n)
    {
        tank.Process (out, n == 0 ? in : silence);
        ASSERT_TRUE (std::isfinite (out[0]) && std::isfinite (out[1]));
        const double e = double (out[0]) * out[0] + double (out[1]) * out[1];
        if (n < 48000)
            early += e;
        else if (n >= 48000 * 5)
            late += e;
    }
    EXPECT_GT (early, 0.0);
    // The last second (5 to 6 s) must carry under a thousandth of the first second's energy, at
    // least 30 dB less.
    EXPECT_LT (late, early * 1e-3);
}
