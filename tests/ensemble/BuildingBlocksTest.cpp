/*
 * Unit tests pin down the exact numbers of the ensemble's small DSP parts: the delay line's
 * length, latency, interpolation, reset and move; the sine tables and their wrapping lookup; the
 * waveshaper table and its odd, clamped lookup; the quadratic fades over whole blocks and slices;
 * and the modulator's sine and triangle terms. Each test builds its part directly and compares
 * against values worked out by hand, mostly with exact equality, so a change in rounding or in the
 * order of float operations fails a test. Each DelayLine frame calls Advance with a step (1.0 in
 * normal use) and then Tick with the input sample.
 */
#include "dsp/BlockFades.h"
#include "dsp/DelayLine.h"
#include "dsp/EnsModulator.h"
#include "dsp/SineTables.h"
#include "dsp/Waveshaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace quillarbor;

// Length is twice the delay in whole samples and the write head starts halfway: 13 ms × 44.1 =
// 573.3 → 573 → 1146; 6 ms gives 264.6 → 528; 10.275 ms × 96 = 986.4 → 1972; 0.01 ms gives 0.441 →
// 0, an empty line.
TEST (DelayLine, LengthIsTwiceTheTruncatedDelay)
{
    struct Case { float ms; size_t rate; uint32_t length; };
    for (const auto& c : std::vector<Case> { { 13.0f, 44100, 1146 }, { 6.0f, 44100, 528 }, { 10.275f, 96000, 1972 }, { 0.01f, 44100, 0 } })
    {
        const DelayLine line (c.ms, c.rate);
        EXPECT_EQ (line.Length(), c.length) << c.ms << " ms at " << c.rate;
        EXPECT_EQ (line.WriteIndex(), c.length / 2) << c.ms << " ms at " << c.rate;
    }
}

// With a length of 1146, the impulse written at frame 3 is read back 573 − 1 = 572 frames later,
// at frame 575, and every other output must be exactly zero.
TEST (DelayLine, ImpulseReturnsHalfTheLengthMinusOneLater)
{
    DelayLine line (13.0f, 44100);
    std::vector<float> out;
    for (int k = 0; k < 1200; ++k)
    {
        line.Advance (1.0f);
        out.push_back (line.Tick (k == 3 ? 0.75f : 0.0f));
    }
    for (int k = 0; k < 1200; ++k)
        EXPECT_EQ (out[static_cast<size_t> (k)], k == 3 + 572 ? 0.75f : 0.0f) << "frame " << k;
}

// One millisecond at 1000 Hz is one sample, so the line has two slots; the step of 0.25 puts the
// read a quarter of the way from 0 to 4, giving 0 + 0.25 × 4 = 1.
TEST (DelayLine, ReadsBetweenSamplesLinearly)
{
    DelayLine line (1.0f, 1000); // length 2: write at 1
    line.Advance (0.0f);
    line.Tick (4.0f);    // buffer {0, 4}
    line.Advance (0.25f); // read between slot 0 (0) and slot 1 (4)
    EXPECT_FLOAT_EQ (line.Tick (0.0f), 1.0f);
}

// After 100 frames of ones the buffer holds ones; Reset must clear all 1146 slots, so a whole
// length of reads returns zero, yet the write index stays where it was.
TEST (DelayLine, ResetZeroesSamplesButKeepsHeads)
{
    DelayLine line (13.0f, 44100);
    for (int k = 0; k < 100; ++k)
    {
        line.Advance (1.0f);
        line.Tick (1.0f);
    }
    const auto writeBefore = line.WriteIndex();
    line.Reset();
    EXPECT_EQ (line.WriteIndex(), writeBefore);
    for (int k = 0; k < 1146; ++k)
    {
        line.Advance (1.0f);
        ASSERT_EQ (line.Tick (0.0f), 0.0f);
    }
}

// The pair's right line (6 ms, 528 slots) is moved into a vector; the single 1 written after the
// move must come back exactly once within one full length, so the sum is exactly 1.
TEST (DelayLine, MovedLineKeepsItsSamples)
{
    DelayPair pair (13.0f, 6.0f, 44100);
    EXPECT_EQ (pair.left.Length(), 1146u);
    EXPECT_EQ (pair.right.Length(), 528u);
    std::vector<DelayLine> lines;
    lines.push_back (std::move (pair.right));
    lines[0].Advance (1.0f);
    lines[0].Tick (1.0f);
    float found = 0.0f;
    for (int k = 0; k < 528; ++k)
    {
        lines[0].Advance (1.0f);
        found += lines[0].Tick (0.0f);
    }
    EXPECT_EQ (found, 1.0f);
}

// Entries are sin(i × 2π / N) computed in float with 6.2831855 and 1/N, so entry N/4 is the peak
// and 3N/4 the trough; the exact checks hold only if the tables use this same float expression.
TEST (SineTables, Values)
{
    EXPECT_EQ (sine_table_256[0], 0.0f);
    EXPECT_NEAR (sine_table_256[64], 1.0f, 1e-7f);
    EXPECT_NEAR (sine_table_256[192], -1.0f, 1e-7f);
    EXPECT_EQ (sine_table_256[37], std::sin (37.0f * 6.2831855f * 0.00390625f));
    EXPECT_NEAR (sine_table_512[128], 1.0f, 1e-7f);
    EXPECT_EQ (sine_table_512[301], std::sin (301.0f * 6.2831855f * 0.001953125f));
}

TEST (SineTables, LookupInterpolatesAndWraps)
{
    const float between = sine_lookup (sine_table_512, 10.5 / 512.0);
    EXPECT_FLOAT_EQ (between, 0.5f * (sine_table_512[10] + sine_table_512[11]));
    const float last = sine_lookup (sine_table_256, 255.25 / 256.0);
    EXPECT_FLOAT_EQ (last, sine_table_256[255] + (sine_table_256[0] - sine_table_256[255]) * 0.25f);
    EXPECT_NEAR (sine_lookup (sine_table_512, 0.1), std::sin (0.2 * 3.141592653589793), 1e-4);
}

namespace
{
std::array<float, 256> ProductTable()
{
    return ws_lut_helper<256> ({ -0.0970294, 0.671367, -1.42699, 0.586862, 1.1986, 0.0111065 }, 1.02f, 0);
}
} // namespace

// Entries start at exactly 0, never fall, and from entry 164 to 255 repeat one value, 0.97339; the
// spot checks allow 5e-5.
TEST (Waveshaper, TableOfTheGritStage)
{
    const auto table = ProductTable();
    const std::vector<std::pair<int, float>> cases { { 0, 0.0f }, { 1, 0.01006f }, { 50, 0.50245f }, { 100, 0.84779f }, { 164, 0.97339f }, { 200, 0.97339f }, { 255, 0.97339f } };
    for (const auto& [index, value] : cases)
        EXPECT_NEAR (table[static_cast<size_t> (index)], value, 5e-5f) << "entry " << index;
    EXPECT_EQ (table[0], 0.0f);
    for (size_t i = 1; i < 256; ++i)
        EXPECT_GE (table[i], table[i - 1]) << "the table never falls, entry " << i;
    for (size_t i = 164; i < 256; ++i)
        EXPECT_EQ (table[i], table[164]) << "entry " << i;
}

// The lookup scales |u| by 128 to an index and carries the sign over: 50.5/128 lands halfway
// between entries 50 and 51. At −1.1 × 1.82 = −2.002, beyond 255/128 ≈ 1.992, the negated last
// entry comes back.
TEST (Waveshaper, LookupIsOddAndInterpolated)
{
    const auto table = ProductTable();
    EXPECT_EQ (ws_lookup (table.data(), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (ws_lookup (table.data(), 50.5f / 128.0f), 0.5f * (table[50] + table[51]));
    EXPECT_FLOAT_EQ (ws_lookup (table.data(), -50.5f / 128.0f), -0.5f * (table[50] + table[51]));
    // From |u| = 255 / 128 on, the last entry.
    EXPECT_EQ (ws_lookup (table.data(), 255.0f / 128.0f), table[255]);
    EXPECT_EQ (ws_lookup (table.data(), -1.1f * 1.82f), -table[255]);
}

// Inputs that give no usable index must still clamp to the table's end: NaN of either sign gives
// the positive last entry, the negative infinity and huge negatives give the negated one.
TEST (Waveshaper, NonFiniteAndHugeInputsGiveFiniteOutput)
{
    const auto table = ProductTable();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> cases {
        { std::numeric_limits<float>::quiet_NaN(), table[255] },
        { -std::numeric_limits<float>::quiet_NaN(), table[255] },
        { inf, table[255] },
        { -inf, -table[255] },
        { 1e30f, table[255] },
        { -1e30f, -table[255] },
        { 3e9f, table[255] }, // above the int range: a cast first would be undefined
        { std::numeric_limits<float>::max(), table[255] },
    };
    for (const auto& [input, expected] : cases)
    {
        const float y = ws_lookup (table.data(), input);
        EXPECT_TRUE (std::isfinite (y)) << input;
        EXPECT_EQ (y, expected) << input;
    }
}

// The five points fit 2t² below one half and 1 − 2(1 − t)² above it: 2 × 0.25² = 0.125 and 1 − 2 ×
// 0.25² = 0.875, symmetric about (0.5, 0.5).
TEST (BlockFades, EaseQuadratic)
{
    EXPECT_EQ (ease_quadratic (0.0f), 0.0f);
    EXPECT_EQ (ease_quadratic (0.25f), 0.125f);
    EXPECT_EQ (ease_quadratic (0.5f), 0.5f);
    EXPECT_EQ (ease_quadratic (0.75f), 0.875f);
    EXPECT_EQ (ease_quadratic (1.0f), 1.0f);
}

namespace
{
// All ones, so a gain applied to a sample reads back as the sample itself.
juce::AudioBuffer<float> Ones (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, samples);
    return buffer;
}
} // namespace

// A fade over 4 samples puts ease_quadratic(j / 4) on samples 0 to 3 and leaves samples 4 and 5 at
// 1; the fade out applies 1 minus that gain, so the fifth sample stays 1.
TEST (BlockFades, GainsOverTheFirstSamples)
{
    auto buffer = Ones (2, 6);
    juce::dsp::AudioBlock<float> block (buffer);
    fade_in_block (block, 2, 4);
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::vector<float> expected { 0.0f, 0.125f, 0.5f, 0.875f, 1.0f, 1.0f };
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ (buffer.getSample (ch, j), expected[static_cast<size_t> (j)]) << ch << "," << j;
    }

    auto out = Ones (1, 5);
    juce::dsp::AudioBlock<float> outBlock (out);
    fade_out_block (outBlock, 1, 4);
    const std::vector<float> expected { 1.0f, 0.875f, 0.5f, 0.125f, 1.0f };
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ (out.getSample (0, j), expected[static_cast<size_t> (j)]) << j;
}

TEST (BlockFades, SlicesOfABlockGetTheWholeBlocksRamp)
{
    // A block faded in slices of uneven length, as a long host block is processed, gets
    // bit for bit the gains of the same block faded at once.
    for (const bool fadeIn : { true, false })
    {
        constexpr int length = 37;
        // Each sample and channel gets its own value, so a gain landing on the wrong sample
        // changes the result.
        auto whole = Ones (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < length; ++j)
                whole.setSample (ch, j, 1.0f + 0.01f * static_cast<float> (j + ch));
        auto sliced = whole;
        juce::dsp::AudioBlock<float> wholeBlock (whole);
        if (fadeIn)
            fade_in_block (wholeBlock, 2, length);
        else
            fade_out_block (wholeBlock, 2, length);

        juce::dsp::AudioBlock<float> slicedBlock (sliced);
        // Slices start at 0, 16 and 32, the last holding only 37 − 32 = 5 samples; each gets its
        // start offset and the whole length, so fade_slice continues the ramp where the previous
        // slice ended.
        for (size_t start = 0, step = 16; start < length; start += step)
            fade_slice (slicedBlock.getSubBlock (start, std::min<size_t> (step, length - start)), start, length, fadeIn);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < length; ++j)
                EXPECT_EQ (sliced.getSample (ch, j), whole.getSample (ch, j)) << fadeIn << " " << ch << "," << j;
    }
}

// A requested length of zero must leave every sample at 1 for both fade directions.
TEST (BlockFades, OverNoSamplesChangesNothing)
{
    auto buffer = Ones (2, 4);
    juce::dsp::AudioBlock<float> block (buffer);
    fade_in_block (block, 2, 0);
    fade_out_block (block, 2, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (buffer.getSample (ch, j), 1.0f);
}

TEST (BlockFades, NeverTouchOutsideTheBlock)
{
    // A block over channels 0-1 and samples 4-7 of a larger buffer, asked to fade more
    // channels and samples than it has.
    for (const bool fadeIn : { true, false })
    {
        auto buffer = Ones (3, 16);
        const auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, 2).getSubBlock (4, 4);
        if (fadeIn)
            fade_in_block (block, 5, 8);
        else
            fade_out_block (block, 5, 8);

        for (int ch = 0; ch < 3; ++ch)
            for (int j = 0; j < 16; ++j)
            {
                const bool inside = ch < 2 && j >= 4 && j < 8;
                if (! inside)
                {
                    EXPECT_EQ (buffer.getSample (ch, j), 1.0f) << "touched outside: " << ch << "," << j;
                    continue;
                }
                // The ramp keeps its requested length of 8: gain at j - 4 of 8.
                const float g = ease_quadratic (static_cast<float> (j - 4) / 8.0f);
                EXPECT_EQ (buffer.getSample (ch, j), fadeIn ? g : 1.0f - g) << ch << "," << j;
            }
    }
}

// With both depths zero, Next returns exactly 1.0 and neither phase moves over 10000 calls,
// whatever the rates 5 and 3.
TEST (EnsModulator, ZeroDepthsGiveExactlyUnitSpeed)
{
    EnsModulator modulator (5.0, 0.0, 0.25, 3.0, 0.0, 0.25, 44100, true, 0.3);
    const double sineBefore = modulator.SinePhase();
    const double triangleBefore = modulator.TrianglePhase();
    for (int n = 0; n < 10000; ++n)
        ASSERT_EQ (modulator.Next(), 1.0);
    EXPECT_EQ (modulator.SinePhase(), sineBefore);
    EXPECT_EQ (modulator.TrianglePhase(), triangleBefore);
}

// The fourth to sixth arguments set the triangle: 1 Hz at 1000 Hz is one cycle per 1000 frames,
// 100 its depth, and start phase 0 or 0.5 chooses a rising or falling start from the centre; the
// first call returns 1.0 before any step.
TEST (EnsModulator, TriangleStartsAtZeroRisingOrFalling)
{
    EnsModulator rising (0.0, 0.0, 0.0, 1.0, 100.0, 0.0, 1000, false, 0.0);
    EXPECT_EQ (rising.Next(), 1.0);
    EXPECT_GT (rising.Next(), 1.0);
    EnsModulator falling (0.0, 0.0, 0.0, 1.0, 100.0, 0.5, 1000, false, 0.0);
    EXPECT_EQ (falling.Next(), 1.0);
    EXPECT_LT (falling.Next(), 1.0);

    // Over one cycle the triangle spans -0.5 .. 0.5 (at 100 %) and averages to zero.
    EnsModulator cycle (0.0, 0.0, 0.0, 1.0, 100.0, 0.0, 1000, false, 0.0);
    double lo = 1.0, hi = -1.0, sum = 0.0;
    for (int n = 0; n < 1000; ++n)
    {
        const double v = cycle.Next() - 1.0;
        lo = std::min (lo, v);
        hi = std::max (hi, v);
        sum += v;
    }
    EXPECT_NEAR (lo, -0.5, 1e-9);
    EXPECT_NEAR (hi, 0.5, 1e-9);
    EXPECT_NEAR (sum / 1000.0, 0.0, 1e-6);
}

// At 0.149 Hz, 7 s is 1.04 cycles, so both peaks are reached; the largest deviation must come
// within 1e-9 of 0.005 × 0.48 = 0.0024 without exceeding it.
TEST (EnsModulator, ClippedTriangleStaysWithinItsLimit)
{
    // 0.5 % depth clipped at 0.48: never beyond +-0.0024.
    EnsModulator modulator (0.0, 0.0, 0.0, 0.149, 0.5, 0.0, 44100, true, 0.48);
    double extreme = 0.0;
    for (int n = 0; n < 44100 * 7; ++n)
        extreme = std::max (extreme, std::fabs (modulator.Next() - 1.0));
    EXPECT_LE (extreme, 0.0024 + 1e-12);
    EXPECT_GT (extreme, 0.0024 - 1e-9);
}

// Sine at 1 Hz, depth 50, start phase 0.25, at 1000 Hz: the first Next reads the peak, 1 + 0.5 ×
// 1, and only then the phase steps by 1/1000 to 0.251.
TEST (EnsModulator, SineTermReadsTheTable)
{
    EnsModulator modulator (1.0, 50.0, 0.25, 0.0, 0.0, 0.0, 1000, false, 0.0);
    EXPECT_NEAR (modulator.Next(), 1.5, 1e-6); // sine at a quarter cycle, depth 0.5
    EXPECT_NEAR (modulator.SinePhase(), 0.251, 1e-12);
}
