/*
 * Checks the built pack's pictures in all three resolution groups against the editor's layout
 * tables for the screen, tiles and knobs. The fixture loads every group from the built pack before
 * each test and stops if loading raised any error. Each test scales design-unit rectangles into
 * pixels for the group, then counts the pixels in an area that fail or meet a colour test. Knob
 * pictures are strips of square frames, nine to a row, whose corners must match the background
 * under the knob's square.
 */
#include "processor/resources/Assets.h"
#include "processor/Errors.h"
#include "editor/EditorTables.h"

#include "PackFiles.h"

#include <gtest/gtest.h>

#include <functional>

// What the built pictures must get right for the editor drawn over them: where they are
// opaque, where they let the display through, and where icons and labels show.
namespace
{
struct group_case_t
{
    int resolution;
    // For example, a rectangle 30 units wide becomes 15, 30 or 45 pixels wide in groups 0, 1 and
    // 2.
    float scale; // image pixels per design unit
};

// Each group's index is both the resolution loaded and the slot in the fixture's sets, so it must
// be 0, 1 or 2.
const std::vector<group_case_t> groups { { 0, 0.5f }, { 1, 1.0f }, { 2, 1.5f } };

struct BuiltArtwork : ::testing::Test
{
    void SetUp() override
    {
        const auto pack = pack_files::BuiltPack();
        ASSERT_TRUE (pack.existsAsFile()) << "build the zelth_image_pack target: " << pack.getFullPathName();
        // Every group shares the one Errors, so a failure in any group fails the assertion below.
        for (const auto& group : groups)
            sets[group.resolution].LoadResolution (pack, group.resolution, &errors);
        ASSERT_EQ (errors.Get(), 0);
    }

    // Returns a reference to the image held by the fixture's set, so it stays valid for the whole
    // test.
    const juce::Image& Image (int resolution, const char* name) { return sets[resolution].FindImage (name, &errors); }

    quillarbor::Errors errors;
    quillarbor::Assets sets[3];
};

juce::Rectangle<int> Pixels (juce::Rectangle<float> designUnits, float scale)
{
    // Scales position and size, then rounds each to whole pixels. For example, {10, 20, 30, 40} at
    // 1.5 gives {15, 30, 45, 60}.
    return (designUnits * scale).toNearestInt();
}

juce::Rectangle<float> Area (const design_rect_t& r)
{
    return { r.x, r.y, r.width, r.height };
}

/** How many pixels of `area` in `image` fail `wanted`. */
int CountFailing (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& wanted)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int failing = 0;
    // Only the part inside the image is tested. Pixels outside it neither fail nor count, and an
    // area wholly outside gives 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            failing += wanted (data.getPixelColour (x, y)) ? 0 : 1;
    return failing;
}

int CountMatching (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& wanted)
{
    const auto inside = area.getIntersection (image.getBounds());
    // Matching pixels are the clipped area minus the failing ones. This clips in the same way as
    // CountFailing, so the two counts add up to the clipped area.
    return inside.getWidth() * inside.getHeight() - CountFailing (image, area, wanted);
}

const auto opaque = [] (juce::Colour c) { return c.getAlpha() == 255; };
const auto clear = [] (juce::Colour c) { return c.getAlpha() == 0; };
// Dark demands full opacity, while light below accepts anything more than half opaque.
const auto dark = [] (juce::Colour c) { return c.getAlpha() == 255 && c.getBrightness() < 0.25f; };
const auto light = [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() > 0.7f; };

constexpr float strip_height = 48.0f;   // the screen writes its label over this part of the display
constexpr float frame_allowance = 12.0f; // a frame and rounded corners may reach this far in
} // namespace

TEST_F (BuiltArtwork, BackgroundIsOpaqueOutsideTheDisplayAndLetsTheAnimationThroughInsideIt)
{
    const auto display = Area (screen_table.at ("chorus.s").rect);
    for (const auto& group : groups)
    {
        SCOPED_TRACE ("group " + std::to_string (group.resolution));
        const auto& ui = Image (group.resolution, "ui");
        const auto hole = Pixels (display, group.scale);

        // Everything except the display's pixel rectangle must be fully opaque. Subtracting the
        // hole leaves several rectangles, each checked and reported on its own.
        juce::RectangleList<int> outside (ui.getBounds());
        outside.subtract (hole);
        for (const auto& part : outside)
            EXPECT_EQ (CountFailing (ui, part, opaque), 0) << part.toString();

        // The area that must be fully clear leaves out the label strip at the top and a 12-unit
        // margin on every side. For example, a display 400 units wide gives 376 units.
        const auto open = display.withTrimmedTop (strip_height).reduced (frame_allowance);
        EXPECT_EQ (CountFailing (ui, Pixels (open, group.scale), clear), 0);

        // The label strip is solid and dark where the screen writes its light, centred label.
        const auto strip = display.withHeight (strip_height).reduced (64.0f, 4.0f);
        // Trims 64 units from each end and 4 from the top and bottom, keeping the check to the
        // middle of the strip.
        EXPECT_EQ (CountFailing (ui, Pixels (strip, group.scale), dark), 0);
    }
}

TEST_F (BuiltArtwork, HelpLineAndBuildLabelLieOnPlainDarkGround)
{
    const juce::Rectangle<float> helpLine { 12.0f, 948.0f, 432.0f, 120.0f };
    const juce::Rectangle<float> buildLabel { 92.0f, 988.0f, 768.0f, 19.2f };
    for (const auto& group : groups)
    {
        SCOPED_TRACE ("group " + std::to_string (group.resolution));
        const auto& ui = Image (group.resolution, "ui");
        EXPECT_EQ (CountFailing (ui, Pixels (helpLine, group.scale), dark), 0);
        EXPECT_EQ (CountFailing (ui, Pixels (buildLabel, group.scale), dark), 0);

        // The logo tile lies over the label's right part: its top must let the label through.
        const auto& logo = Image (group.resolution, "logo");
        const auto logoTile = Area (tile_table.at ("logo").rect);
        // The label's bottom, 988 + 19.2 = 1007.2, measured from the logo tile's top. The check
        // reaches 2 units past it.
        const float labelBottom = buildLabel.getBottom() - logoTile.getY();
        EXPECT_EQ (CountFailing (logo, Pixels ({ 0.0f, 0.0f, logoTile.getWidth(), labelBottom + 2.0f }, group.scale), clear), 0);
        // The logo must contain at least one light pixel somewhere.
        EXPECT_GT (CountMatching (logo, logo.getBounds(), light), 0) << "the wordmark is drawn";
    }
}

TEST_F (BuiltArtwork, ButtonIconsSitUnderTheirTilesAndEveryKnobHasALabelNoWidgetCovers)
{
    for (const auto& group : groups)
    {
        SCOPED_TRACE ("group " + std::to_string (group.resolution));
        const auto& ui = Image (group.resolution, "ui");
        for (const auto& [name, tile] : tile_table)
        {
            // Only tiles without a picture of their own have their icon drawn into the background.
            if (! tile.image.empty())
                continue; // the tiles with pictures of their own
            const auto box = Pixels (Area (tile.rect), group.scale);
            // More than a sixtieth of the box must be light. For example, a 60 by 40 pixel box
            // needs more than 40 light pixels.
            EXPECT_GT (CountMatching (ui, box, light), box.getWidth() * box.getHeight() / 60) << "icon of " << name;
        }

        // A label sits in the free band between a knob's square and the help line.
        for (const auto& [name, knob] : knob_table)
        {
            const auto square = Area (knob.Square());
            // The band spans the square's width, from its bottom edge down to y = 948, where the
            // help line starts.
            const auto band = juce::Rectangle<float>::leftTopRightBottom (square.getX(), square.getBottom(), square.getRight(), 948.0f);
            EXPECT_GT (CountMatching (ui, Pixels (band, group.scale), light), 0) << "label of " << name;
        }
    }
}

TEST_F (BuiltArtwork, KnobFramesAreOpaqueAndContinueTheBackgroundAtTheirEdges)
{
    for (const auto& group : groups)
        for (const auto& [name, knob] : knob_table)
        {
            SCOPED_TRACE (name + " in group " + std::to_string (group.resolution));
            const auto& ui = Image (group.resolution, "ui");
            const auto& strip = Image (group.resolution, name.c_str());
            // The strip holds nine frames per row, so the side is a ninth of its width. Frames 0,
            // 40 and 80 lie at columns and rows (0, 0), (4, 4) and (8, 8).
            const int side = strip.getWidth() / 9;
            const auto square = Pixels (Area (knob.Square()), group.scale);
            // Comparing corners below only lines up if the frame's side equals the knob square's
            // size in pixels.
            ASSERT_EQ (square.getWidth(), side);

            for (const int n : { 0, 40, 80 })
            {
                const auto frame = strip.getClippedImage ({ (n % 9) * side, (n / 9) * side, side, side });
                EXPECT_EQ (CountFailing (frame, frame.getBounds(), opaque), 0) << "frame " << n;
                // Each corner pixel must equal the background pixel under the same spot of the
                // square, so the frame continues the background without a seam.
                for (const auto& corner : { juce::Point<int> (0, 0), { side - 1, 0 }, { 0, side - 1 }, { side - 1, side - 1 } })
                    EXPECT_EQ (frame.getPixelAt (corner.x, corner.y).getARGB(),
                               ui.getPixelAt (square.getX() + corner.x, square.getY() + corner.y).getARGB())
                        << "frame " << n << " corner " << corner.toString();
            }
        }
}

TEST_F (BuiltArtwork, HoveredKnobsValueTextStandsOutFromTheKnobsMiddle)
{
    for (const auto& group : groups)
        for (const auto& [name, knob] : knob_table)
        {
            SCOPED_TRACE (name + " in group " + std::to_string (group.resolution));
            // The knob writes its value in black when its brightened colour is light, else in white.
            const bool darkText = juce::Colour (knob.colour).brighter (0.2f).getBrightness() >= 0.5f;
            const float text = darkText ? 0.0f : 1.0f;
            const auto& strip = Image (group.resolution, name.c_str());
            const int side = strip.getWidth() / 9;
            for (const int n : { 0, 40, 80 })
            {
                const auto middle = strip.getPixelAt ((n % 9) * side + side / 2, (n / 9) * side + side / 2);
                // The middle's perceived brightness must differ from the text's, 0 or 1, by more
                // than 0.45. With white text, for example, it must be below 0.55.
                EXPECT_GT (std::abs (middle.getPerceivedBrightness() - text), 0.45f) << "frame " << n << ": " << middle.toDisplayString (true);
            }
        }
}
