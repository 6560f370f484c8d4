/*
 * Tests ReverbEngine and two of its parts, EnvelopeFollower and ToneFilter. The construction tests
 * compare each fixed filter section, follower constant and pre-delay length with what the design
 * helpers and half_life_coefficient give for the rate. The behaviour tests drive Process frame by
 * frame and check exact silence, tank_quiet_count rising by one per silent frame, a tail that dies
 * away, and what Reset keeps and what it clears. The tone filter is checked as a table of
 * band-pass rows addressed by a position in [0, 1], and the block path is checked against the
 * per-frame path bit for bit.
 */
#include "dsp/FilterDesign.h"
#include "dsp/ReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using quillarbor::Biquad;
using quillarbor::BiquadCoefs;
using quillarbor::ReverbEngine;

namespace
{
// Compares every coefficient except inv_a0, which callers check on their own; with a tolerance of
// 0, EXPECT_NEAR demands exact equality.
void ExpectCoefsNear (const BiquadCoefs& actual, const BiquadCoefs& expected, float tolerance, const char* what)
{
    EXPECT_NEAR (actual.b0, expected.b0, tolerance) << what;
    EXPECT_NEAR (actual.b1, expected.b1, tolerance) << what;
    EXPECT_NEAR (actual.b2, expected.b2, tolerance) << what;
    EXPECT_NEAR (actual.c1, expected.c1, tolerance) << what;
    EXPECT_NEAR (actual.c2, expected.c2, tolerance) << what;
    EXPECT_NEAR (actual.a0, expected.a0, tolerance) << what;
}

// Recognises the coefficients an all-pass design falls back to when its frequency is too close to
// Nyquist: a plain gain of 0.5 with no feedback, and a0 and inv_a0 both 1.
bool IsHalfGainFallback (const BiquadCoefs& c)
{
    return c.b0 == 0.5f && c.b1 == 0.0f && c.b2 == 0.0f && c.c1 == 0.0f && c.c2 == 0.0f && c.a0 == 1.0f && c.inv_a0 == 1.0f;
}

// Mid-level controls: a reverb that is clearly on.
constexpr float kSend = 0.7f, kTone = 0.575f, kSize = 0.62f, kIntensity = 0.65f, kDuck = 0.1f;
} // namespace

TEST (ReverbEngine, HighRateShelfAndGainSwitchAbove48k)
{
    struct Case { size_t rate; bool shelf; float gain; float shelf_db; };
    // At 48000 Hz and below there is no shelf and the gain is 1; one hertz above, both switch on,
    // and gain and cut then grow with the rate, from 1.075 and -2.75 dB at 48001 to 1.3 and -12.5
    // dB at 192000.
    const Case cases[] {
        { 44100, false, 1.0f, 0.0f },
        { 48000, false, 1.0f, 0.0f },
        { 48001, true, 1.075f, -2.75f },
        { 88200, true, 1.138f, -5.05f },
        { 96000, true, 1.15f, -5.5f },
        { 192000, true, 1.3f, -12.5f },
    };
    for (const auto& c : cases)
    {
        const ReverbEngine engine (c.rate);
        EXPECT_NEAR (engine.high_rate_gain, c.gain, 0.0005f) << c.rate;
        if (c.shelf)
        {
            Biquad expected;
            quillarbor::design_high_shelf (expected, 4000.0f, 0.7f, c.shelf_db, c.rate);
            // The 4 kHz shelf with Q 0.7 is compared within 2e-3 rather than exactly.
            ExpectCoefsNear (engine.high_rate_shelf.coefs, expected.coefs, 2e-3f, "high-rate shelf");
        }
        else
        {
            EXPECT_EQ (engine.high_rate_gain, 1.0f);
        }
    }
}

TEST (ReverbEngine, FixedSectionsAreDesignedForTheRate)
{
    const ReverbEngine engine (44100);
    Biquad a, b, lowShelf;
    // At 44100 the all-pass limit is 0.46 x 44100 = 20286 Hz, above both 11 and 14 kHz, so both
    // sections must equal these designs exactly and neither may be the fallback.
    quillarbor::design_all_pass (a, 11000.0f, 0.4f, 44100);
    quillarbor::design_all_pass (b, 14000.0f, 0.3f, 44100);
    quillarbor::design_low_shelf (lowShelf, 80.0f, 6.0f, -8.5f, 44100);
    ExpectCoefsNear (engine.allpass_a.coefs, a.coefs, 0.0f, "allpass_a");
    ExpectCoefsNear (engine.allpass_b.coefs, b.coefs, 0.0f, "allpass_b");
    ExpectCoefsNear (engine.low_shelf.coefs, lowShelf.coefs, 0.0f, "low_shelf");
    EXPECT_FALSE (IsHalfGainFallback (engine.allpass_a.coefs));
    EXPECT_FALSE (IsHalfGainFallback (engine.allpass_b.coefs));
}

TEST (ReverbEngine, AllPassesTooCloseToNyquistPassAtHalfGain)
{
    struct Case { size_t rate; bool a_fallback; bool b_fallback; };
    // 0.46 x rate: 11000 Hz needs more than 23913 Hz, 14000 Hz more than 30435 Hz.
    const Case cases[] { { 22050, true, true }, { 24000, false, true }, { 32000, false, false } };
    // 22050 puts the limit at 10143 Hz, below both; 24000 gives 11040 Hz, enough for 11 kHz only;
    // 32000 gives 14720 Hz, enough for both.
    for (const auto& c : cases)
    {
        const ReverbEngine engine (c.rate);
        EXPECT_EQ (IsHalfGainFallback (engine.allpass_a.coefs), c.a_fallback) << c.rate;
        EXPECT_EQ (IsHalfGainFallback (engine.allpass_b.coefs), c.b_fallback) << c.rate;
    }
}

TEST (ReverbEngine, PreDelayLinesAndFollowers)
{
    const ReverbEngine engine (44100);
    EXPECT_EQ (engine.pre_lines.left.Length(), 1146u);
    EXPECT_EQ (engine.pre_lines.right.Length(), 1146u);
    // The input follower weights the channel sum by 0.5 with a 6 ms attack and a 55 ms release;
    // the duck follower weights it by 0.9 with 200 ms and 500 ms, so ducking moves far more slowly
    // than the input level.
    EXPECT_EQ (engine.input_follower.input_gain, 0.5f);
    EXPECT_EQ (engine.input_follower.attack, quillarbor::half_life_coefficient (6.0f, 44100.0f));
    EXPECT_EQ (engine.input_follower.release, quillarbor::half_life_coefficient (55.0f, 44100.0f));
    EXPECT_EQ (engine.duck_follower.input_gain, 0.9f);
    EXPECT_EQ (engine.duck_follower.attack, quillarbor::half_life_coefficient (200.0f, 44100.0f));
    EXPECT_EQ (engine.duck_follower.release, quillarbor::half_life_coefficient (500.0f, 44100.0f));
    EXPECT_EQ (engine.tank_quiet_count, 0u);
}

TEST (ReverbEngine, OutputGainOverTheMixRange)
{
    struct Case { float size, intensity, gain; };
    // The first five rows are the size and intensity pairs for mix 0, 0.25, 0.5, 0.75 and 1; above
    // a size of 0.975 the gain falls away until it reaches 0 at size 1.
    const Case cases[] {
        { 0.85f, 0.4f, 1.2757f }, { 0.775f, 0.525f, 1.2930f }, { 0.62f, 0.65f, 1.2755f },
        { 0.425f, 0.775f, 1.2367f }, { 0.23f, 0.9f, 1.1925f },
        { 0.975f, 0.5f, 1.3622f }, { 0.9875f, 0.5f, 0.68355f }, { 1.0f, 0.5f, 0.0f }, // sizes above 0.975 fade out
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ReverbEngine::OutputGain (c.size, c.intensity), c.gain, 0.0001f) << c.size;
}

TEST (ReverbEngine, SilenceInGivesExactZerosAndCountsQuietFrames)
{
    for (size_t rate : { 44100u, 96000u })
    {
        ReverbEngine engine (rate);
        // With silent input every frame must be exactly 0, not merely small, and each one adds one
        // to tank_quiet_count, so 10000 frames give 10000.
        for (int n = 0; n < 10000; ++n)
        {
            const auto out = engine.Process ({ 0.0f, 0.0f }, kSend, kTone, kSize, kIntensity, kDuck);
            ASSERT_EQ (out.left, 0.0f) << rate << " frame " << n;
            ASSERT_EQ (out.right, 0.0f) << rate << " frame " << n;
        }
        EXPECT_EQ (engine.tank_quiet_count, 10000u);
    }
}

TEST (ReverbEngine, ZeroSendKeepsTheOutputSilent)
{
    ReverbEngine engine (48000);
    std::minstd_rand random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 20000; ++n)
    {
        // Send 0 feeds the tank nothing, so even full-scale noise must leave both outputs exactly
        // 0, and every frame counts as quiet.
        const auto out = engine.Process ({ noise (random), noise (random) }, 0.0f, kTone, 0.85f, 0.4f, kDuck);
        ASSERT_EQ (out.left, 0.0f);
        ASSERT_EQ (out.right, 0.0f);
    }
    EXPECT_EQ (engine.tank_quiet_count, 20000u);
}

TEST (ReverbEngine, ASignalMakesATailThatDiesAway)
{
    ReverbEngine engine (44100);
    std::minstd_rand random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    double energy = 0.0;
    for (int n = 0; n < 4410; ++n)
    {
        const auto out = engine.Process ({ noise (random), noise (random) }, kSend, kTone, kSize, kIntensity, kDuck);
        energy += double (out.left) * out.left + double (out.right) * out.right;
    }
    EXPECT_GT (energy, 1.0);
    // While input keeps arriving the tank is never quiet, so the count stays at 0.
    EXPECT_EQ (engine.tank_quiet_count, 0u);

    uint64_t frames = 0;
    // Runs silence until the count reaches 1000, with a 20 s cap; since the count rises by one per
    // quiet frame, the loop ends at exactly 1000.
    while (engine.tank_quiet_count < 1000 && frames < 44100 * 20)
    {
        engine.Process ({ 0.0f, 0.0f }, kSend, kTone, kSize, kIntensity, kDuck);
        ++frames;
    }
    // Including the 1000 quiet frames, the loop must last more than 4410 frames, a tenth of a
    // second.
    EXPECT_GT (frames, 4410u); // a real tail, not a cut
    EXPECT_EQ (engine.tank_quiet_count, 1000u);
}

TEST (ReverbEngine, ResetSilencesAtOnceAndKeepsModulationAndParameters)
{
    ReverbEngine engine (44100);
    std::minstd_rand random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 8000; ++n)
        engine.Process ({ noise (random), noise (random) }, kSend, kTone, kSize, kIntensity, kDuck);

    // Snapshot of what Reset must keep: the last size, the tone position, the tank targets and
    // reverb_a's room size.
    const auto lastSize = engine.last_size;
    const auto lastPosition = engine.tone.last_position;
    const auto targets = engine.tank.target;
    const auto roomSize = engine.reverb_a.getParameters().roomSize;
    engine.Reset();
    EXPECT_EQ (engine.last_size, lastSize);
    EXPECT_EQ (engine.tone.last_position, lastPosition);
    EXPECT_EQ (engine.tank.target, targets);
    EXPECT_EQ (engine.reverb_a.getParameters().roomSize, roomSize);
    // Only the running state goes: both follower envelopes return to 0, and the 8000 silent frames
    // that follow must be exact zeros, so no line or filter memory is left.
    EXPECT_EQ (engine.input_follower.envelope, 0.0f);
    EXPECT_EQ (engine.duck_follower.envelope, 0.0f);

    for (int n = 0; n < 8000; ++n)
    {
        const auto out = engine.Process ({ 0.0f, 0.0f }, kSend, kTone, kSize, kIntensity, kDuck);
        ASSERT_EQ (out.left, 0.0f) << "frame " << n;
        ASSERT_EQ (out.right, 0.0f) << "frame " << n;
    }
}

// One bad sample poisons every buffer and filter; Reset must bring the whole engine back,
// followers included, so that it neither stays silent nor stays ducked: after Reset it must
// sound exactly like an engine that never saw the bad sample.
TEST (ReverbEngine, ABadSampleNeverLeavesTheEngineStuckAfterReset)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() };
    for (const float sample : bad)
    {
        ReverbEngine hit (44100);
        ReverbEngine clean (44100);
        std::minstd_rand random (17);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        bool poisoned = false;
        for (int n = 0; n < 4000; ++n)
        {
            const float l = noise (random), r = noise (random);
            // Frame 2000 carries the bad value in the left input of one engine and 0 in the other;
            // every other frame is the same noise for both.
            const auto out = hit.Process ({ n == 2000 ? sample : l, r }, kSend, kTone, kSize, kIntensity, kDuck);
            clean.Process ({ n == 2000 ? 0.0f : l, r }, kSend, kTone, kSize, kIntensity, kDuck);
            poisoned = poisoned || ! std::isfinite (out.left) || ! std::isfinite (out.right);
        }
        ASSERT_TRUE (poisoned) << sample; // the fixture really does break the engine
        // The followers must stay finite while the rest of the engine is poisoned, so a non-finite
        // level never enters their envelopes.
        EXPECT_TRUE (std::isfinite (hit.input_follower.envelope)) << sample;
        EXPECT_TRUE (std::isfinite (hit.duck_follower.envelope)) << sample;

        // Both engines are reset so they start again from the same state; the hit engine must then
        // match the clean one exactly for a second and still make sound.
        hit.Reset();
        clean.Reset();
        double energy = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            const float l = noise (random), r = noise (random);
            const auto a = hit.Process ({ l, r }, kSend, kTone, kSize, kIntensity, kDuck);
            const auto b = clean.Process ({ l, r }, kSend, kTone, kSize, kIntensity, kDuck);
            ASSERT_EQ (a.left, b.left) << sample << " frame " << n;
            ASSERT_EQ (a.right, b.right) << sample << " frame " << n;
            energy += double (a.left) * a.left;
        }
        EXPECT_GT (energy, 1.0) << sample;
    }
}

TEST (EnvelopeFollower, NonFiniteLevelsDoNotStick)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    struct Case { float left, right; };
    const Case cases[] { { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { inf, 0.0f }, { -inf, 0.1f },
                         { inf, -inf }, { big, big } /* the sum overflows */ };
    for (const auto& c : cases)
    {
        // The same constants as the engine's input follower: a 6 ms attack, a 55 ms release and an
        // input gain of 0.5.
        quillarbor::EnvelopeFollower follower { 44100.0f, 0.0f, quillarbor::half_life_coefficient (6.0f, 44100.0f),
                                                quillarbor::half_life_coefficient (55.0f, 44100.0f), 0.5f };
        for (int n = 0; n < 4410; ++n)
            follower.Track (0.3f, 0.3f);
        const float settled = follower.envelope;
        // A steady 0.3 on both channels settles at |(0.3 + 0.3) x 0.5| = 0.3.
        EXPECT_NEAR (settled, 0.3f, 1e-3f);

        // A frame with a non-finite or overflowing level is ignored: Track returns the settled
        // envelope unchanged, and a second of silence still brings it below 1e-3.
        EXPECT_EQ (follower.Track (c.left, c.right), settled) << c.left << " " << c.right;
        for (int n = 0; n < 44100; ++n)
            follower.Track (0.0f, 0.0f);
        EXPECT_LT (follower.envelope, 1e-3f) << c.left << " " << c.right;

        follower.Track (1.0f, 1.0f);
        follower.Reset();
        EXPECT_EQ (follower.envelope, 0.0f);
    }
}

TEST (EnvelopeFollower, AttackAndReleaseHalfLives)
{
    quillarbor::EnvelopeFollower follower { 44100.0f, 0.0f, quillarbor::half_life_coefficient (6.0f, 44100.0f),
                                            quillarbor::half_life_coefficient (55.0f, 44100.0f), 0.5f };
    // |(1 + 1) x 0.5| = 1: half-way up after 6 ms, half-way down 55 ms later.
    for (int n = 0; n < 265; ++n)
        follower.Track (1.0f, 1.0f);
    EXPECT_NEAR (follower.envelope, 0.5f, 0.01f);
    for (int n = 0; n < 44100; ++n)
        follower.Track (1.0f, 1.0f);
    const float top = follower.envelope;
    // 2426 frames are 55 ms at 44100 (2425.5), as the 265 above are 6 ms (264.6); the second of
    // steady input in between lets the envelope reach its top first.
    for (int n = 0; n < 2426; ++n)
        follower.Track (0.0f, 0.0f);
    EXPECT_NEAR (follower.envelope, top * 0.5f, 0.01f);
}

TEST (ToneFilter, RowsAreBandPassDesignsOnALogScale)
{
    const auto f = quillarbor::ToneFilter::RowFrequencies();
    struct Case { size_t row; float hz; };
    // Sixteen rows from 320 to 2300 Hz; from row 4 to row 11 each step is the ratio
    // (1600/600)^(1/7) ≈ 1.1505, so 600 x 1.1505 = 690.3, and from row 11 to row 15 it is
    // (2300/1600)^(1/4) ≈ 1.095, giving 1918.3 at row 13.
    const Case cases[] { { 0, 320.0f }, { 4, 600.0f }, { 5, 690.3f }, { 11, 1600.0f }, { 13, 1918.3f }, { 15, 2300.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (f[c.row], c.hz, 0.1f) << "row " << c.row;
    for (size_t i = 1; i < f.size(); ++i)
        EXPECT_GT (f[i], f[i - 1]);

    const quillarbor::ToneFilter tone (44100);
    for (size_t i = 0; i < tone.rows.size(); ++i)
    {
        Biquad expected;
        // Each stored row is an unchanged band-pass design with its own Q from row_q.
        quillarbor::design_band_pass (expected, f[i], quillarbor::ToneFilter::row_q[i], 44100);
        ExpectCoefsNear (tone.rows[i], expected.coefs, 0.0f, "row");
    }
    // Before the first SetPosition the position is -1 and the working section's a0 and inv_a0 are
    // 0, so any position in [0, 1] differs from it.
    EXPECT_EQ (tone.last_position, -1.0f);
    EXPECT_EQ (tone.section.coefs.a0, 0.0f);
    EXPECT_EQ (tone.section.coefs.inv_a0, 0.0f);
}

TEST (ToneFilter, PositionsLandOnRowsOrBetweenThem)
{
    quillarbor::ToneFilter tone (48000);
    // Position p selects row p x 15, so 1 gives row 15 exactly, with inv_a0 recomputed as 1 / a0.
    tone.SetPosition (1.0f);
    ExpectCoefsNear (tone.section.coefs, tone.rows[15], 0.0f, "position 1");
    EXPECT_EQ (tone.section.coefs.inv_a0, 1.0f / tone.rows[15].a0);

    tone.SetPosition (4.0f / 15.0f);
    ExpectCoefsNear (tone.section.coefs, tone.rows[4], 1e-6f, "row 4");

    // 7.5 / 15 lies halfway between rows 7 and 8, so each coefficient is the equal blend of the
    // two rows; inv_a0 is the reciprocal of the blended a0, not a blend of the two reciprocals.
    tone.SetPosition (7.5f / 15.0f);
    BiquadCoefs mean {};
    const auto& a = tone.rows[7];
    const auto& b = tone.rows[8];
    mean.b0 = 0.5f * a.b0 + 0.5f * b.b0;
    mean.b1 = 0.5f * a.b1 + 0.5f * b.b1;
    mean.b2 = 0.5f * a.b2 + 0.5f * b.b2;
    mean.c1 = 0.5f * a.c1 + 0.5f * b.c1;
    mean.c2 = 0.5f * a.c2 + 0.5f * b.c2;
    mean.a0 = 0.5f * a.a0 + 0.5f * b.a0;
    ExpectCoefsNear (tone.section.coefs, mean, 1e-6f, "between rows 7 and 8");
    EXPECT_FLOAT_EQ (tone.section.coefs.inv_a0, 1.0f / mean.a0);
}

// A position outside the table (a control out of range, or NaN) must read no row beyond it.
TEST (ToneFilter, PositionIsClampedIntoTheTable)
{
    struct Case { float position; size_t row; };
    // Positions above 1, including infinity, clamp to row 15; positions below 0, including
    // -infinity, and NaN go to row 0, and last_position must stay a number.
    const Case cases[] { { 1.5f, 15 }, { 1.0000001f, 15 }, { 1e30f, 15 }, { std::numeric_limits<float>::infinity(), 15 },
                         { -0.5f, 0 }, { -std::numeric_limits<float>::infinity(), 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& c : cases)
    {
        quillarbor::ToneFilter tone (44100);
        tone.SetPosition (c.position);
        ExpectCoefsNear (tone.section.coefs, tone.rows[c.row], 0.0f, "clamped");
        EXPECT_TRUE (std::isfinite (tone.section.coefs.inv_a0)) << c.position;
        EXPECT_FALSE (std::isnan (tone.last_position)) << c.position;
    }
}

TEST (ToneFilter, MovingTheToneKeepsTheHistory)
{
    quillarbor::ToneFilter tone (44100);
    tone.SetPosition (0.3f);
    float l = 1.0f, r = -1.0f;
    // One frame through the section fills its history; moving the position must change the
    // coefficients without clearing state[0].
    tone.section.Process (l, r);
    const float x1 = tone.section.state[0];
    tone.SetPosition (0.6f);
    EXPECT_EQ (tone.section.state[0], x1);
    EXPECT_EQ (tone.last_position, 0.6f);
    // A move below the threshold leaves the coefficients alone.
    const auto before = tone.section.coefs;
    // A move of 1e-7 is below the update threshold, so neither the coefficients nor last_position
    // change; since last_position keeps 0.6, repeated tiny moves still add up until they cross the
    // threshold.
    tone.SetPosition (0.6f + 1e-7f);
    EXPECT_EQ (tone.section.coefs.b0, before.b0);
    EXPECT_EQ (tone.last_position, 0.6f);
}

// The block path runs stage by stage; it must give what one Process call per frame gives,
// bit for bit, while every control moves (the size crossing its update threshold at
// irregular frames, so the units' and the tank's parameters change mid-block).
TEST (ReverbEngine, BlockProcessingMatchesFrameProcessing)
{
    for (size_t rate : { 44100u, 96000u })
    {
        // Block lengths run from a single frame up to ReverbEngine::max_block_frames.
        for (int blockLength : { 1, 5, 64, ReverbEngine::max_block_frames })
        {
            ReverbEngine perFrame (rate), perBlock (rate);
            std::minstd_rand random (static_cast<unsigned> (rate) + static_cast<unsigned> (blockLength));
            std::uniform_real_distribution<float> noise (-0.7f, 0.7f);
            std::vector<float> inL (static_cast<size_t> (blockLength)), inR (inL), outL (inL), outR (inL);
            std::vector<float> send (inL), tone (inL), size (inL), intensity (inL), duck (inL);
            // The per-frame controls go in as five parallel arrays, one value per frame, in the
            // order send, tone, size, intensity, duck.
            const quillarbor::reverb_frame_controls_t controls { send.data(), tone.data(), size.data(), intensity.data(), duck.data() };
            int frame = 0;
            while (frame < 20000)
            {
                for (size_t k = 0; k < static_cast<size_t> (blockLength); ++k)
                {
                    const float t = static_cast<float> (frame + static_cast<int> (k)) / 20000.0f;
                    inL[k] = noise (random);
                    // The right input goes silent in alternate 3000-frame stretches, so the block
                    // path also sees one-sided input.
                    inR[k] = (frame / 3000) % 2 == 0 ? noise (random) : 0.0f;
                    // Over the 20000 frames the send rises from 0 to 1.3, the size falls from 0.85
                    // to 0.23 and the intensity rises from 0.4 to 0.9, covering the whole mix
                    // curve.
                    send[k] = 1.3f * t;
                    tone[k] = 0.4f + 0.35f * std::fabs (std::sin (9.0f * t));
                    size[k] = 0.85f - 0.62f * t + ((frame + static_cast<int> (k)) % 7 == 0 ? 2e-5f : 0.0f);
                    intensity[k] = 0.4f + 0.5f * t;
                    duck[k] = 0.1f;
                }
                perBlock.ProcessBlock (inL.data(), inR.data(), outL.data(), outR.data(), controls, blockLength);
                for (size_t k = 0; k < static_cast<size_t> (blockLength); ++k, ++frame)
                {
                    const auto expected = perFrame.Process ({ inL[k], inR[k] }, send[k], tone[k], size[k], intensity[k], duck[k]);
                    ASSERT_EQ (outL[k], expected.left) << rate << " block " << blockLength << " frame " << frame;
                    ASSERT_EQ (outR[k], expected.right) << rate << " block " << blockLength << " frame " << frame;
                }
                // After every block the quiet count and the last size must also agree, not just
                // the samples.
                ASSERT_EQ (perBlock.tank_quiet_count, perFrame.tank_quiet_count);
                ASSERT_EQ (perBlock.last_size, perFrame.last_size);
            }
        }
    }
}
