/*
 * Checks the size curves of the reverb: lerp3 and lerp5 are tested as piecewise-linear functions
 * at and past their break points, and plate_params_for_size against a table of nine targets per
 * size. ReverbEngine::SetSize is checked through the parameters its two JUCE units and its tank
 * report afterwards. The last two tests check that a new engine already holds the middle size yet
 * sets last_size to -1, so the first processed frame applies its size anyway. Later frames apply a
 * size only when it has moved far enough.
 */
#include "dsp/ReverbEngine.h"
#include "dsp/ReverbSize.h"

#include <gtest/gtest.h>

#include <array>

using quillarbor::lerp3;
using quillarbor::lerp5;

TEST (ReverbCurves, Lerp3BreakPointsAndExtension)
{
    // Break points sit at x = 0, 0.5 and 1, and past the ends the nearest segment's slope carries
    // on: with a=2, b=5, c=3, x=-0.5 gives 2 + 6·(-0.5) = -1 and x=1.5 gives 3 - 4·0.5 = 1.
    struct Case { float a, b, c, x, expected; };
    const Case cases[] {
        { 2.0f, 5.0f, 3.0f, 0.0f, 2.0f },
        { 2.0f, 5.0f, 3.0f, 0.25f, 3.5f },
        { 2.0f, 5.0f, 3.0f, 0.5f, 5.0f },  // the break point takes the upper segment and gives b
        { 2.0f, 5.0f, 3.0f, 0.75f, 4.0f },
        { 2.0f, 5.0f, 3.0f, 1.0f, 3.0f },
        { 2.0f, 5.0f, 3.0f, -0.5f, -1.0f }, // no clamping: end segments extend
        { 2.0f, 5.0f, 3.0f, 1.5f, 1.0f },
        { 0.3f, 0.6f, 0.9f, 0.2f, 0.42f },  // a straight line on both segments
        { 0.3f, 0.6f, 0.9f, 0.8f, 0.78f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lerp3 (c.a, c.b, c.c, c.x), c.expected, 1e-6f) << "x = " << c.x;
}

TEST (ReverbCurves, Lerp5BreakPointsAndExtension)
{
    // lerp5's five values sit at x = 0, 0.25, 0.5, 0.75 and 1, so odd eighths land halfway, e.g.
    // 0.875 gives (1 + 2) / 2 = 1.5, and -0.25 extends the first slope of 8 per unit to 1 - 2 =
    // -1.
    struct Case { float x, expected; };
    const Case cases[] {
        { 0.0f, 1.0f }, { 0.125f, 2.0f }, { 0.25f, 3.0f }, { 0.375f, 5.0f }, { 0.5f, 7.0f },
        { 0.625f, 4.0f }, { 0.75f, 1.0f }, { 0.875f, 1.5f }, { 1.0f, 2.0f }, { -0.25f, -1.0f }, { 1.25f, 3.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lerp5 (1.0f, 3.0f, 7.0f, 1.0f, 2.0f, c.x), c.expected, 1e-6f) << "x = " << c.x;
}

TEST (ReverbCurves, HighRateCurveExamples)
{
    struct Case { float rate, db, gain; };
    const Case cases[] { { 48001.0f, -2.75f, 1.075f }, { 88200.0f, -5.05f, 1.138f }, { 96000.0f, -5.5f, 1.15f }, { 192000.0f, -12.5f, 1.3f } };
    for (const auto& c : cases)
    {
        // Rates map onto [0, 1] over 384 kHz, so 96 kHz is x = 0.25 (lerp5's second point, -5.5
        // dB; lerp3 halfway up its first segment, 1.15) and 192 kHz is x = 0.5 (-12.5 dB, 1.3);
        // 48001 Hz lands near 0.125, halfway between the first two points.
        const float x = c.rate / 384000.0f;
        EXPECT_NEAR (lerp5 (0.0f, -5.5f, -12.5f, -13.0f, -13.5f, x), c.db, 0.005f) << c.rate;
        EXPECT_NEAR (lerp3 (1.0f, 1.3f, 1.4f, x), c.gain, 0.0005f) << c.rate;
    }
}

TEST (ReverbSize, PlateTargetsAtTheBreakPoints)
{
    // Rows are sizes 0, 0.5 and 1; columns are the nine entries of plate_params_for_size's result,
    // by index.
    const std::array<std::array<float, 9>, 3> expected { {
        { 0.85f, 0.8f, 0.81f, 0.83f, 0.71f, 0.63f, 0.4f, 1.2f, 0.64f },
        { 0.75f, 0.625f, 0.15f, 0.7f, 0.5f, 0.4f, 0.5f, 0.5f, 0.8f },
        { 0.5f, 0.3f, 0.05f, 0.6f, 0.4f, 0.5f, 0.8f, 0.1f, 0.7f },
    } };
    const float sizes[] { 0.0f, 0.5f, 1.0f };
    for (size_t s = 0; s < 3; ++s)
    {
        const auto params = quillarbor::plate_params_for_size (sizes[s]);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR (params[i], expected[s][i], 1e-6f) << "size " << sizes[s] << " parameter " << i;
    }
}

// What SetSize hands the two JUCE units, read back from the units themselves.
TEST (ReverbSize, RoomUnitsReportTheBreakPoints)
{
    struct Case { float size, left_room, left_damping, right_room, right_damping; };
    // Sizes 0.25 and 0.75 lie between break points, and their damping is the mean of its
    // neighbours, e.g. (0.33 + 0.4375) / 2 = 0.38375; the right unit's room size stays 0.001 above
    // the left's and its damping 0.01 below.
    const Case cases[] {
        { 0.0f, 0.96f, 0.33f, 0.961f, 0.32f },
        { 0.25f, 0.92f, 0.38375f, 0.921f, 0.37375f },
        { 0.5f, 0.88f, 0.4375f, 0.881f, 0.4275f },
        { 0.75f, 0.56f, 0.45125f, 0.561f, 0.44125f },
        { 1.0f, 0.16f, 0.465f, 0.161f, 0.455f },
    };
    quillarbor::ReverbEngine engine (44100);
    for (const auto& c : cases)
    {
        engine.SetSize (c.size);
        const auto& left = engine.reverb_a.getParameters();
        const auto& right = engine.reverb_b.getParameters();
        EXPECT_NEAR (left.roomSize, c.left_room, 1e-6f) << c.size;
        EXPECT_NEAR (left.damping, c.left_damping, 1e-6f) << c.size;
        EXPECT_NEAR (right.roomSize, c.right_room, 1e-6f) << c.size;
        EXPECT_NEAR (right.damping, c.right_damping, 1e-6f) << c.size;
        // Each SetSize call must leave both units fully wet, at full width and unfrozen, whatever
        // the size.
        for (const auto* p : { &left, &right })
        {
            EXPECT_EQ (p->wetLevel, 1.0f);
            EXPECT_EQ (p->dryLevel, 0.0f);
            EXPECT_EQ (p->width, 1.0f);
            EXPECT_EQ (p->freezeMode, 0.0f);
        }
        EXPECT_EQ (engine.tank.target, quillarbor::plate_params_for_size (c.size));
    }
}

TEST (ReverbSize, TheEngineStartsAtTheMiddleSize)
{
    quillarbor::ReverbEngine engine (48000);
    EXPECT_NEAR (engine.reverb_a.getParameters().roomSize, 0.88f, 1e-6f);
    EXPECT_NEAR (engine.reverb_b.getParameters().damping, 0.4275f, 1e-6f);
    EXPECT_EQ (engine.tank.target, quillarbor::plate_params_for_size (0.5f));
    // -1 is outside any size, so the first frame's size never matches it, not even 0.5.
    EXPECT_EQ (engine.last_size, -1.0f);
}

TEST (ReverbSize, FirstFrameAppliesItsSizeEvenAtTheMiddle)
{
    quillarbor::ReverbEngine engine (44100);
    engine.tank.target.fill (0.0f); // so that a skipped update shows
    engine.Process ({ 0.0f, 0.0f }, 0.0f, 0.5f, 0.5f, 0.5f, 0.1f);
    EXPECT_EQ (engine.tank.target, quillarbor::plate_params_for_size (0.5f));
    EXPECT_EQ (engine.last_size, 0.5f);

    // A move within 1e-5 keeps the last applied size; a larger one applies the new one.
    engine.Process ({ 0.0f, 0.0f }, 0.0f, 0.5f, 0.500005f, 0.5f, 0.1f);
    // 0.500005 is 5e-6 from the last applied 0.5, so neither last_size nor the targets change.
    EXPECT_EQ (engine.last_size, 0.5f);
    engine.Process ({ 0.0f, 0.0f }, 0.0f, 0.5f, 0.75f, 0.5f, 0.1f);
    EXPECT_EQ (engine.last_size, 0.75f);
    // The 0.75 size reaches the units too: 0.56 is the left room size listed for it in the table
    // above.
    EXPECT_NEAR (engine.reverb_a.getParameters().roomSize, 0.56f, 1e-6f);
}
