/*
 * Covers the model table and the per-frame behaviour of Ensemble. It checks names, line and
 * modulator counts, noise levels, first delay lengths and the gains at three blend points. It
 * checks the start phases of the modulators. It covers the none and out-of-range ids, and exact
 * silence before and after Reset. Other checks cover which models sound at once after a reset,
 * noise gated by grit, the tone-blend cross-fade against its gains, when an impulse arrives, and
 * moves. Signal gives a fixed stereo input that differs between the channels.
 */
#include "dsp/Ensemble.h"
#include "dsp/EnsembleRecipes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quillarbor;
using Frame = audioframe_any_t<float>;

namespace
{
// Casts any int, including ids outside the table such as -1 or 1000, which the invalid-model tests
// rely on.
EnsembleModel Id (int id)
{
    return static_cast<EnsembleModel> (id);
}

/** A deterministic test signal that differs between the channels. */
Frame Signal (int n)
{
    // Two sines with different amplitudes, rates and phases, so a mix-up between the channels
    // would change the output.
    return { 0.5f * std::sin (0.031f * static_cast<float> (n)), 0.4f * std::sin (0.017f * static_cast<float> (n) + 1.0f) };
}
} // namespace

TEST (EnsembleModels, NamesLinesAndNoise)
{
    struct Case
    {
        int id;
        const char* name;
        unsigned int lines;
        // This is the Length() of a DelayLine built from the recipe's first line_ms at 44100 Hz.
        // It is not that time in milliseconds multiplied by the rate: 6 ms would be 264.6 frames,
        // while the table says 528.
        uint32_t firstLineLengthAt44100;
        float noiseLevel;
    };
    // Ids 0 to 8 in order, one entry for each model the table names.
    const std::vector<Case> cases {
        { 0, "1978-A", 4, 528, 0.0002f }, { 1, "1978-B", 4, 528, 0.0002f }, { 2, "2019-X", 4, 906, 0.0002f },
        { 3, "1974-S", 3, 728, 0.00015f }, { 4, "1979-Y", 2, 440, 0.0002f }, { 5, "1977-V", 3, 458, 0.00015f },
        { 6, "1978-L", 3, 458, 0.0002f }, { 7, "1984-J", 2, 528, 0.0004f }, { 8, "1982-C", 2, 792, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ (ensemble_model_name (Id (c.id)), c.name);
        const Ensemble ensemble (Id (c.id), 44100);
        EXPECT_EQ (ensemble.Model(), Id (c.id));
        EXPECT_EQ (ensemble.LineCount(), c.lines) << c.name;
        EXPECT_EQ (ensemble.Modulators().size(), c.lines) << c.name;
        EXPECT_EQ (ensemble.NoiseLevel(), c.noiseLevel) << c.name;
        // Builds a standalone DelayLine from the recipe's value, so this check covers the recipe's
        // times and DelayLine's length rule together.
        EXPECT_EQ (DelayLine (ensemble_recipe (Id (c.id))->line_ms[0], 44100).Length(), c.firstLineLengthAt44100) << c.name;
    }
    // The none model has an empty name and no recipe, and so does id -1. Callers must check the
    // recipe pointer before reading line_ms.
    EXPECT_STREQ (ensemble_model_name (EnsembleModel::none), "");
    EXPECT_EQ (ensemble_recipe (EnsembleModel::none), nullptr);
    EXPECT_EQ (ensemble_recipe (Id (-1)), nullptr);
}

TEST (EnsembleModels, OutputGains)
{
    struct Case { int id; float blend1, blendHalf, blend0; };
    // Expected gains for models 0 and 3, within 1e-4. Model 0's gain rises as the blend falls,
    // while model 3's peaks near the middle.
    for (const auto& c : std::vector<Case> { { 0, 1.0458f, 1.5988f, 2.2588f }, { 3, 1.3957f, 1.4772f, 1.4019f } })
    {
        const Ensemble ensemble (Id (c.id), 44100);
        EXPECT_NEAR (ensemble.GainAtBlend1(), c.blend1, 1e-4f) << c.id;
        EXPECT_NEAR (ensemble.GainAtBlendHalf(), c.blendHalf, 1e-4f) << c.id;
        EXPECT_NEAR (ensemble.GainAtBlend0(), c.blend0, 1e-4f) << c.id;
    }
    // A level 90 dB or more below the reference counts as silence: only the 0.1 share is left.
    const auto silent = ensemble_gains (0.55f, 63.5f, 63.5f, 63.5f);
    // The two values differ by the factor 1.45, so at this level the blend-0 gain is the blend-1
    // gain scaled by 1.45.
    EXPECT_FLOAT_EQ (silent.at_blend_1, 0.1f);
    EXPECT_FLOAT_EQ (silent.at_blend_0, 0.1f * 1.45f);
    // At the reference level the gain is the level base plus its offset.
    const auto reference = ensemble_gains (0.5f, -26.5f, -26.5f, -26.5f);
    // Here 0.95, 1.175 and 1.4 are evenly spaced (steps of 0.225), so the gain at blend one half
    // lies midway between the other two.
    EXPECT_FLOAT_EQ (reference.at_blend_1, 0.95f);
    EXPECT_FLOAT_EQ (reference.at_blend_half, 1.175f);
    EXPECT_FLOAT_EQ (reference.at_blend_0, 1.4f);
}

TEST (EnsembleModels, StartAQuarterSecondIntoTheModulation)
{
    const Ensemble model0 (EnsembleModel::m1978_a, 44100);
    const auto& m = model0.Modulators();
    EXPECT_NEAR (m[0].TrianglePhase(), 0.5745, 1e-9);
    EXPECT_NEAR (m[1].TrianglePhase(), 1.5745, 1e-9);
    EXPECT_NEAR (m[2].TrianglePhase(), 0.591, 1e-9);
    EXPECT_NEAR (m[3].TrianglePhase(), 1.591, 1e-9);
    for (const auto& modulator : m)
        EXPECT_EQ (modulator.SinePhase(), 0.0) << "sine terms are off and never advance";

    // Model 3: one triangle rate, lines a third of a cycle (2/3 of the phase range) apart.
    const Ensemble model3 (EnsembleModel::m1974_s, 44100);
    const auto& t = model3.Modulators();
    // Adding 4 before fmod wraps negative differences into [0, 2). For example, a = 1.5 and b =
    // 1/6 give 2.667, which becomes 0.667.
    const auto apart = [] (double a, double b) { return std::fmod (b - a + 4.0, 2.0); };
    EXPECT_NEAR (apart (t[0].TrianglePhase(), t[1].TrianglePhase()), 2.0 / 3.0, 1e-9);
    EXPECT_NEAR (apart (t[1].TrianglePhase(), t[2].TrianglePhase()), 2.0 / 3.0, 1e-9);
    // 11025 frames is a quarter second at 44100 Hz. At 0.21 cycles per second the sine has gone
    // 11025 * 0.21 / 44100 = 0.0525 of a cycle, and at 0.13 it has gone 0.0325.
    EXPECT_NEAR (t[0].SinePhase(), std::fmod (11025 * 0.21 / 44100.0, 1.0), 1e-9);
    EXPECT_NEAR (t[2].SinePhase(), std::fmod (11025 * 0.13 / 44100.0, 1.0), 1e-9);
}

TEST (Ensemble, NoModelPassesFramesThrough)
{
    // With no model, even full grit and a noise value of 2.0 must leave each sample exactly as it
    // came in.
    Ensemble ensemble (EnsembleModel::none, 44100);
    ensemble.grit = 1.0f;
    for (int n = 0; n < 100; ++n)
    {
        const Frame in = Signal (n);
        const Frame out = ensemble.Process (in, 2.0f);
        ASSERT_EQ (out.left, in.left);
        ASSERT_EQ (out.right, in.right);
    }
}

TEST (Ensemble, InvalidModelIsSilent)
{
    // Ids 10 and 12 lie past the table, and -1 and 1000 far outside it. Each must build an
    // ensemble with no lines that outputs exact zeros.
    for (const int id : { 10, 12, -1, 1000 })
    {
        Ensemble ensemble (Id (id), 44100);
        EXPECT_EQ (ensemble.LineCount(), 0u);
        for (int n = 0; n < 50; ++n)
        {
            const Frame out = ensemble.Process (Signal (n + 7), 1.0f);
            ASSERT_EQ (out.left, 0.0f) << id;
            ASSERT_EQ (out.right, 0.0f) << id;
        }
    }
}

TEST (Ensemble, SilenceInSilenceOut)
{
    for (int id = 0; id < ensemble_model_count; ++id)
    {
        // Grit is 0 so the noise value of 2.5 must add nothing. The tone blend of 0.3 exercises
        // both chains.
        Ensemble ensemble (Id (id), 48000);
        ensemble.grit = 0.0f;
        ensemble.tone_blend = 0.3f;
        for (int n = 0; n < 2000; ++n)
        {
            const Frame out = ensemble.Process ({ 0.0f, 0.0f }, 2.5f);
            ASSERT_EQ (out.left, 0.0f) << id;
            ASSERT_EQ (out.right, 0.0f) << id;
        }
        // Also after sound and a reset.
        for (int n = 0; n < 2000; ++n)
            ensemble.Process (Signal (n), 0.0f);
        // For the second silence check to pass, Reset must clear every delay history and filter
        // state filled by the 2000 frames of sound.
        ensemble.Reset();
        for (int n = 0; n < 2000; ++n)
        {
            const Frame out = ensemble.Process ({ 0.0f, 0.0f }, 2.5f);
            ASSERT_EQ (out.left, 0.0f) << id << " after reset";
            ASSERT_EQ (out.right, 0.0f) << id << " after reset";
        }
    }
}

TEST (Ensemble, AfterResetOnlyTheDryModelsSpeakAtOnce)
{
    for (int id = 0; id < ensemble_model_count; ++id)
    {
        Ensemble ensemble (Id (id), 44100);
        ensemble.grit = 0.0f;
        ensemble.tone_blend = 1.0f;
        for (int n = 0; n < 3000; ++n)
            ensemble.Process (Signal (n), 0.0f);
        ensemble.Reset();

        // The shortest line is 5 ms (220 frames to come through at 44100 Hz).
        int firstSound = -1;
        for (int n = 0; n < 1000 && firstSound < 0; ++n)
        {
            const Frame out = ensemble.Process ({ 0.5f, -0.25f }, 0.0f);
            if (out.left != 0.0f || out.right != 0.0f)
                firstSound = n;
        }
        // Models 7 and 8 are the ones expected to give sound on the first frame after a reset. All
        // the others must wait for their delay lines to fill.
        if (id == 7 || id == 8)
            EXPECT_EQ (firstSound, 0) << id;
        else
            EXPECT_GT (firstSound, 200) << id;
    }
}

TEST (Ensemble, NoiseFollowsGritAndTheModelsNoiseLevel)
{
    for (int id = 0; id < ensemble_model_count; ++id)
    {
        Ensemble noisy (Id (id), 44100);
        noisy.grit = 1.0f;
        Ensemble quiet (Id (id), 44100);
        // The noise alternates between 2.5 and -1.5, so nonzero output can only come from the
        // noise path.
        quiet.grit = 1e-5f; // at the threshold: no noise
        float loudest = 0.0f;
        for (int n = 0; n < 2000; ++n)
        {
            const float noise = (n % 2) == 0 ? 2.5f : -1.5f;
            const Frame a = noisy.Process ({ 0.0f, 0.0f }, noise);
            const Frame b = quiet.Process ({ 0.0f, 0.0f }, noise);
            loudest = std::max (loudest, std::fabs (a.left) + std::fabs (a.right));
            ASSERT_EQ (b.left, 0.0f) << id;
            ASSERT_EQ (b.right, 0.0f) << id;
        }
        // Model 8 is the case with noise level 0 in the table above, so even full grit gives
        // silence.
        if (id == 8)
            EXPECT_EQ (loudest, 0.0f) << "model 8 has no noise";
        else
            EXPECT_GT (loudest, 0.0f) << id;
    }
}

TEST (Ensemble, ToneBlendCrossFadesTheChainsWithTheirGains)
{
    // out(o) = (B + (C - B) o) gain(o): B is chain B's output, C chain C's (after A).
    for (const int id : { 0, 3, 6, 8 })
    {
        std::vector<Ensemble> ensembles;
        for (const float blend : { 0.0f, 1.0f, 0.5f, 0.25f })
        {
            ensembles.emplace_back (Id (id), 44100);
            ensembles.back().tone_blend = blend;
            ensembles.back().grit = 0.0f;
        }
        // All four ensembles have the same model and rate, so the first one's gains apply to each.
        const auto& e = ensembles[0];
        const float g0 = e.GainAtBlend0(), gh = e.GainAtBlendHalf(), g1 = e.GainAtBlend1();
        double worst = 0.0, energy = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
            const Frame in = Signal (n);
            const Frame b = ensembles[0].Process (in, 0.0f);
            const Frame c = ensembles[1].Process (in, 0.0f);
            const Frame half = ensembles[2].Process (in, 0.0f);
            const Frame quarter = ensembles[3].Process (in, 0.0f);
            // At blend 0 the output is B * gain(0) and at blend 1 it is C * gain(1). Dividing by
            // those gains recovers the raw chain outputs B and C.
            const float bl = b.left / g0, cl = c.left / g1;
            worst = std::max (worst, (double) std::fabs (half.left - (bl + cl) * 0.5f * gh));
            // The expected gain at blend 0.25 is halfway between the gains at blend 0 and blend
            // one half.
            worst = std::max (worst, (double) std::fabs (quarter.left - (0.75f * bl + 0.25f * cl) * (g0 + (gh - g0) * 0.5f)));
            energy += (double) b.left * b.left + (double) c.left * c.left;
        }
        // Guards against passing on silence, where the error would be trivially zero.
        EXPECT_GT (energy, 1.0) << id;
        EXPECT_LT (worst, 1e-5) << id;
    }
}

TEST (Ensemble, DelayedSoundArrivesAroundTheNominalDelay)
{
    // Model 0 at 44100 Hz: 6 ms lines (528 samples), about 263 frames at speed 1, swinging
    // by the modulation only slightly.
    Ensemble ensemble (EnsembleModel::m1978_a, 44100);
    ensemble.grit = 0.0f;
    ensemble.tone_blend = 1.0f;
    int first = -1;
    for (int n = 0; n < 600 && first < 0; ++n)
    {
        // A single unit impulse on the left at frame 0. The first left sample above 1e-6 marks its
        // arrival.
        const Frame out = ensemble.Process ({ n == 0 ? 1.0f : 0.0f, 0.0f }, 0.0f);
        if (std::fabs (out.left) > 1e-6f)
            first = n;
    }
    // The window of 255 to 270 frames allows for the slight swing of the modulation around the
    // nominal delay.
    EXPECT_GE (first, 255);
    EXPECT_LE (first, 270);
}

TEST (Ensemble, MovesWithoutCopying)
{
    // Model 1974-S has sine terms that advance (see StartAQuarterSecondIntoTheModulation), so 500
    // frames of processing leave real phase and history state to carry over.
    Ensemble original (EnsembleModel::m1974_s, 44100);
    Ensemble reference (EnsembleModel::m1974_s, 44100);
    for (int n = 0; n < 500; ++n)
    {
        original.Process (Signal (n), 0.1f);
        reference.Process (Signal (n), 0.1f);
    }
    std::vector<Ensemble> held;
    held.push_back (std::move (original));
    // After the move, the source reports no lines and outputs zeros, instead of sharing buffers
    // with its new owner.
    EXPECT_EQ (original.LineCount(), 0u);
    const Frame fromEmptied = original.Process (Signal (3), 0.1f);
    EXPECT_EQ (fromEmptied.left, 0.0f);
    EXPECT_EQ (fromEmptied.right, 0.0f);
    // The moved ensemble must continue exactly like one that never moved, so all of its histories
    // and phases go with it.
    for (int n = 500; n < 1500; ++n)
    {
        const Frame a = held[0].Process (Signal (n), 0.1f);
        const Frame b = reference.Process (Signal (n), 0.1f);
        ASSERT_EQ (a.left, b.left);
        ASSERT_EQ (a.right, b.right);
    }
}
