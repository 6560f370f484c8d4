/*
 * Checks the display's pure geometry and its change detection: the Catmull-Rom curve that eases
 * dots between models, the blending of two models' point tables, the inner-area margins, the
 * pairing of screens with drawings, and when the graphics snapshot reports a change. The last two
 * tests use the DisplayTest fixture with a real processor. They set parameters as a host would and
 * call graphics.Update, whose boolean says whether anything the picture could show differs from
 * the stored snapshot.
 */
#include "DisplayFixture.h"

#include "editor/display/InnerArea.h"
#include "editor/display/ModelVisuals.h"
#include "editor/display/ScreenGraphics.h"
#include "editor/EditorTables.h"

TEST (DisplayMaths, CatmullRomWithRepeatedEndsEasesInAndOut)
{
    struct case_t
    {
        float t;
        // Repeating each end point flattens the tangents there, so the segment from -0.8 to 1.0
        // becomes -0.8 + 1.8 times this curve; at t = 0.25 it gives 0.125 + 0.09375 - 0.015625 =
        // 0.203125.
        float way; // 0.5 t + 1.5 t^2 - t^3
    };
    for (const auto [t, way] : { case_t { 0.0f, 0.0f }, case_t { 0.25f, 0.203125f }, case_t { 0.5f, 0.5f },
                                 case_t { 0.75f, 0.796875f }, case_t { 1.0f, 1.0f } })
        EXPECT_FLOAT_EQ (catmull_rom (-0.8f, -0.8f, 1.0f, 1.0f, t), -0.8f + 1.8f * way) << "t " << t;
    // The general segment: from p1 to p2, through the tangents of its neighbours.
    EXPECT_FLOAT_EQ (catmull_rom (0.0f, 1.0f, 2.0f, 3.0f, 0.5f), 1.5f);
    // With p2 as a lone peak the uniform Catmull-Rom sum is 0.5 x (0.5 + 4 x 0.25 - 3 x 0.125) =
    // 0.5625, above the straight midpoint of 0.5.
    EXPECT_FLOAT_EQ (catmull_rom (0.0f, 0.0f, 1.0f, 0.0f, 0.5f), 0.5625f);
}

TEST (DisplayMaths, BlendingTheModelsEasesPlacesAndMovesSizesLinearly)
{
    const auto& a = find_model_visuals (quillarbor::EnsembleModel::m1978_a);
    const auto& b = find_model_visuals (quillarbor::EnsembleModel::m1974_s);
    EXPECT_EQ (a[0].x, -0.8f);
    EXPECT_EQ (b[1].y, 0.95f);
    EXPECT_EQ (b[0].s, 0.3f);
    // A quarter of the way: places follow the eased curve above (0.203125 at 0.25), sizes move
    // linearly, and k comes out as 1 for every point.
    const auto blend = interpolate_points (a, b, 0.25f);
    for (size_t i = 0; i < blend.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (blend[i].x, a[i].x + (b[i].x - a[i].x) * 0.203125f);
        EXPECT_FLOAT_EQ (blend[i].y, a[i].y + (b[i].y - a[i].y) * 0.203125f);
        EXPECT_FLOAT_EQ (blend[i].s, a[i].s + (b[i].s - a[i].s) * 0.25f);
        EXPECT_FLOAT_EQ (blend[i].k, 1.0f);
    }
}

TEST (DisplayMaths, InnerAreaMarginsStepWithTheHeight)
{
    struct case_t
    {
        float height;
        float b;
    };
    // The first two cases put the margin step between heights 132 and 133; all three fit height /
    // 11 rounded up (12, 12.09 to 13, 52.4 to 53).
    for (const auto [height, b] : { case_t { 132.0f, 12.0f }, case_t { 133.0f, 13.0f }, case_t { 576.0f, 53.0f } })
    {
        SCOPED_TRACE (height);
        const auto inner = display_inner_area ({ 10.0f, 20.0f, 300.0f, height });
        // Margins are 0.5 b on the left and on the right, 1.85 b above and 0.35 b below.
        EXPECT_FLOAT_EQ (inner.getX(), 10.0f + 0.5f * b);
        EXPECT_FLOAT_EQ (inner.getY(), 20.0f + 1.85f * b);
        EXPECT_FLOAT_EQ (inner.getWidth(), 300.0f - b);
        EXPECT_FLOAT_EQ (inner.getHeight(), height - 2.2f * b);
    }
    // Width 0.5 - 1 and height 1 - 2.2 would be negative; both are expected to end at zero
    // instead.
    const auto tiny = display_inner_area ({ 0.0f, 0.0f, 0.5f, 1.0f }); // b = 1
    EXPECT_EQ (tiny.getWidth(), 0.0f);
    EXPECT_EQ (tiny.getHeight(), 0.0f);
}

TEST (DisplayMaths, EveryScreenHasItsDrawing)
{
    // Each screen name must appear exactly once among the drawings, so a screen added without a
    // drawing fails here.
    for (const auto& [name, screen] : screen_table)
        ASSERT_EQ (screen_graphics_table.count (name), 1u) << name;
    const auto& display = screen_graphics_table.at ("chorus.s");
    EXPECT_EQ (display.rate, 60.0f);
    EXPECT_TRUE (display.update);
    EXPECT_TRUE (display.paint);
}

TEST_F (DisplayTest, UpdateReportsEveryChangeThePictureCouldShow)
{
    struct case_t
    {
        const char* id;
        float from, to;
        bool changed;
    };
    // 50.0005 stays under the change threshold and 50.002 passes it; the mix and mode cases
    // bracket the threshold the same way.
    const case_t cases[] = {
        { "chorus.tone", 50.0f, 60.0f, true }, // not drawn, still a change
        { "chorus.tone", 50.0f, 50.0005f, false },
        { "chorus.tone", 50.0f, 50.002f, true },
        { "chorus.mix", 0.0f, 0.0005f, false },
        { "chorus.mix", 0.0f, 1.0f, true },
        { "reverb.mix", 0.0f, 100.0f, true },
        { "chorus.mode", 0.0f, 0.000005f, false },
        { "chorus.mode", 0.0f, 0.25f, true },
        { "chorus.invertedmono", 0.0f, 1.0f, true },
        { "bypass", 0.0f, 1.0f, true },
        { "chorus.grit", 0.0f, 100.0f, false }, // the display does not show the grit
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " to " + std::to_string (c.to));
        Set (c.id, c.from);
        // The first Update absorbs the starting value so the second can show the snapshot has
        // settled; setting from again afterwards leaves the parameter at its start for the next
        // case.
        processor->graphics.Update (processor.get(), false);
        EXPECT_FALSE (processor->graphics.Update (processor.get(), false)) << "nothing moved";
        Set (c.id, c.to);
        EXPECT_EQ (processor->graphics.Update (processor.get(), false), c.changed);
        Set (c.id, c.from);
    }
}

TEST_F (DisplayTest, UpdateSeesMouseAndErrorAndKeepsItsSnapshotThroughTinySteps)
{
    auto& graphics = processor->graphics;
    EXPECT_TRUE (graphics.Update (processor.get(), false)) << "the cleared record against tone 50";
    EXPECT_FLOAT_EQ (graphics.chorus_tone, 0.5f);

    // The mouse state is part of the snapshot: entering reports a change, staying does not,
    // leaving does.
    EXPECT_TRUE (graphics.Update (processor.get(), true));
    EXPECT_FALSE (graphics.Update (processor.get(), true));
    EXPECT_TRUE (graphics.Update (processor.get(), false));

    processor->GetErrors().Raise (quillarbor::Errors::output_too_loud);
    EXPECT_TRUE (graphics.Update (processor.get(), false));
    EXPECT_EQ (graphics.error_code, 6);
    processor->GetErrors().Clear();
    EXPECT_TRUE (graphics.Update (processor.get(), false));

    // Steps below the threshold are not stored, so they cannot creep past it unseen.
    Set ("chorus.tone", 50.0007f);
    // 50.0007 is under the threshold, so the stored tone stays at 50; 50.0014 is then measured
    // against 50, not 50.0007, and passes.
    EXPECT_FALSE (graphics.Update (processor.get(), false));
    Set ("chorus.tone", 50.0014f);
    EXPECT_TRUE (graphics.Update (processor.get(), false));
}
