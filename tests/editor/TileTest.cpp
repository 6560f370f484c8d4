/*
 * Tests the editor's tiles: which id a click sends, the bypass blink driven by an injected clock
 * and the repaints it asks for, hover lighting and reports, a picture stretched onto a fractional
 * rectangle, the background's resolution log, and that switching between shared image sets leaves
 * the pictures unchanged. MakeTile wires a tile's hover, click and bypass callbacks into a Reports
 * record, and Place sets both its integer bounds and its float design rectangle. Tests then send
 * mouse events, move clocks or switch resolutions and read back the reports, the log or painted
 * pixels.
 */
#include "editor/EditorTables.h"
#include "editor/widgets/SetBoundsContaining.h"
#include "editor/widgets/Tile.h"

#include "LogCapture.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using quillarbor::TileLayer;
using widget_test::MouseEventOn;

/** What a tile told the editor. */
struct Reports
{
    // Hover reports in order as (tile name, entered).
    std::vector<std::pair<std::string, bool>> hovers;
    // Each id a click sends, as an int.
    std::vector<int> clicks;
    // Read by the tile's bypass callback at each call, so a test can flip it between steps.
    bool bypassed = false;
};

std::unique_ptr<Tile> MakeTile (const std::string& name, Reports& reports,
                                std::unordered_map<int, juce::Image> images = {})
{
    // Ids come from tile_table, so the tests check the real ones; reports is captured by reference
    // and must outlive the tile.
    return std::make_unique<Tile> (
        name, std::move (images), tile_table.at (name).id,
        [&reports] (const std::string& tile, bool entered) { reports.hovers.emplace_back (tile, entered); },
        [&reports] (TileLayer id) { reports.clicks.push_back ((int) id); },
        [&reports] { return reports.bypassed; });
}

/** Places a tile at a rectangle of editor pixels, as the editor's layout does. */
void Place (Tile& tile, juce::Rectangle<float> rect)
{
    // Both steps are needed: the integer bounds cover the float rectangle, and the design
    // rectangle keeps its fraction for drawing.
    set_bounds_containing (tile, rect);
    tile.SetDesignRect (rect);
}

TEST (Tile, ClicksSendTheTileIdAndShiftOnTheLogoClearsErrors)
{
    struct click_case_t
    {
        const char* tile;
        juce::ModifierKeys mods;
        int clicks;
        bool released_off_the_tile;
        std::optional<int> sent;
    };
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys shiftedButton (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    // The logo sends 2, or 99 with Shift, even on a double click or when Shift arrives with the
    // button; zero clicks send nothing; the background never sends; presets and upgrade still send
    // when released off the tile; Shift on settings is ignored and it sends 3.
    for (const auto& c : { click_case_t { "logo", none, 1, false, 2 },
                           click_case_t { "logo", shift, 1, false, 99 },
                           click_case_t { "logo", shiftedButton, 2, false, 99 },
                           click_case_t { "logo", shift, 0, false, std::nullopt },
                           click_case_t { "logo", none, 0, false, std::nullopt },
                           click_case_t { "bg", none, 1, false, std::nullopt },
                           click_case_t { "bg", shift, 1, false, std::nullopt },
                           click_case_t { "presets", none, 1, true, 5 },
                           click_case_t { "settings", shift, 1, false, 3 },
                           click_case_t { "help", none, 1, false, 4 },
                           click_case_t { "bypass", none, 2, false, 7 },
                           click_case_t { "upgrade", none, 1, true, 8 } })
    {
        Reports reports;
        auto tile = MakeTile (c.tile, reports);
        const auto& r = tile_table.at (c.tile).rect;
        Place (*tile, { r.x, r.y, r.width, r.height });

        const juce::Point<float> down { 10.0f, 10.0f };
        const auto up = c.released_off_the_tile ? juce::Point<float> (-120.0f, 300.0f) : down;
        // Only a mouse-up is sent, so the click is decided there.
        tile->mouseUp (MouseEventOn (*tile, up, c.mods, c.clicks, down, c.released_off_the_tile));

        const auto expected = c.sent ? std::vector<int> { *c.sent } : std::vector<int> {};
        EXPECT_EQ (reports.clicks, expected) << c.tile << " clicks " << c.clicks << " shift " << c.mods.isShiftDown();
    }
}

TEST (Tile, BypassBlinksRedOnTheWallClock)
{
    Reports reports;
    auto tile = MakeTile ("bypass", reports);
    Place (*tile, { 96.0f, 24.0f, 48.0f, 48.0f });
    int64_t now = 0;
    // The injected clock makes the blink phase depend only on now.
    tile->SetClock ([&now] { return now; });

    struct blink_case_t
    {
        bool bypassed;
        int64_t now;
        int red; // of the tile's centre over black
    };
    constexpr int64_t epoch = 1'700'000'000'000; // a multiple of 2048
    // Within each 2048 span, below 1024 is the dim 25 % red, 0.25 * 255 rounding to 64, and from
    // 1024 the bright 65 %, 0.65 * 255 rounding to 166; without bypass nothing is drawn.
    for (const auto& c : { blink_case_t { true, 0, 64 },               // 25 %
                           blink_case_t { true, 1023, 64 },
                           blink_case_t { true, 1024, 166 },           // 65 %
                           blink_case_t { true, 2047, 166 },
                           blink_case_t { true, 2048, 64 },
                           blink_case_t { true, epoch + 1023, 64 },
                           blink_case_t { true, epoch + 1024, 166 },
                           blink_case_t { false, 1024, 0 },
                           blink_case_t { false, 0, 0 } })
    {
        reports.bypassed = c.bypassed;
        now = c.now;
        // The centre of the 48 x 48 tile.
        const auto pixel = widget_test::PaintOverBlack (*tile).getPixelAt (24, 24);
        EXPECT_NEAR (pixel.getRed(), c.red, 2) << "bypassed " << c.bypassed << " at " << c.now;
        EXPECT_EQ (pixel.getGreen(), 0);
        EXPECT_EQ (pixel.getBlue(), 0);
    }
}

/** Counts the repaints a component asks for. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& counter) : count (counter) {}
    void paint (juce::Graphics&) override {}
    // Returning false tells JUCE this object handles the repaint itself, so counting never
    // triggers real painting.
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    int& count;
};

TEST (Tile, BypassTickRepaintsOnlyWhenStateOrBlinkPhaseChanged)
{
    Reports reports;
    auto tile = MakeTile ("bypass", reports);
    Place (*tile, { 96.0f, 24.0f, 48.0f, 48.0f });
    tile->setVisible (true);
    int64_t now = 0;
    tile->SetClock ([&now] { return now; });
    int repaints = 0;
    // The component takes ownership of the counter.
    tile->setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0; // installing it asks for one

    enum action_t
    {
        tick,
        paint
    };
    struct step_t
    {
        action_t action;
        bool bypassed;
        int64_t now;
        int repaints_after;
    };
    // A tick asks for a repaint only when bypass turns on or off, or when the time crosses into
    // the other half of its 2048 span; paints in between draw the current state.
    const step_t steps[] = {
        { tick, false, 0, 0 },     // nothing to show
        { tick, true, 100, 1 },    // bypass came on
        { paint, true, 100, 1 },   // drawn in the first half
        { tick, true, 900, 1 },
        { tick, true, 1023, 1 },
        { tick, true, 1024, 2 },   // second half
        { paint, true, 1100, 2 },
        { tick, true, 2000, 2 },
        { tick, true, 2048, 3 },   // first half again
        { paint, true, 2100, 3 },
        { tick, false, 2200, 4 },  // bypass went off while red
        { paint, false, 2200, 4 },
        { tick, false, 3100, 4 },
        { tick, false, 4200, 4 },
    };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        reports.bypassed = step.bypassed;
        now = step.now;
        if (step.action == tick)
            tile->RefreshBypass();
        else
            widget_test::PaintOverBlack (*tile);
        EXPECT_EQ (repaints, step.repaints_after) << "step " << i;
    }

    // Only the bypass tile blinks.
    auto settings = MakeTile ("settings", reports);
    Place (*settings, { 720.0f, 24.0f, 48.0f, 48.0f });
    settings->setVisible (true);
    int settingsRepaints = 0;
    settings->setCachedComponentImage (new RepaintCounter (settingsRepaints));
    settingsRepaints = 0;
    reports.bypassed = true;
    settings->RefreshBypass();
    EXPECT_EQ (settingsRepaints, 0);
}

TEST (Tile, HoveredButtonsLightUpAndReportTheirName)
{
    Reports reports;
    const char* names[] = { "settings", "help", "presets", "bypass", "upgrade", "logo" };
    std::vector<std::unique_ptr<Tile>> tiles;
    for (size_t i = 0; i < std::size (names); ++i)
    {
        tiles.push_back (MakeTile (names[i], reports));
        // Tiles are 48 wide and spaced 60 apart, so no two overlap.
        Place (*tiles.back(), { 40.0f + 60.0f * (float) i, 40.0f, 48.0f, 48.0f });
    }
    widget_test::WidgetWindow window ({ tiles[0].get(), tiles[1].get(), tiles[2].get(), tiles[3].get(),
                                        tiles[4].get(), tiles[5].get() });

    for (auto& tile : tiles)
    {
        const auto name = tile->getName().toStdString();
        const auto reported = [&reports, &name] (bool entered)
        { return ! reports.hovers.empty() && reports.hovers.back() == std::make_pair (name, entered); };
        const auto hovered = window.PaintHovered (*tile, { 24, 24 }, [&] { return reported (true) && tile->isMouseOver(); });
        ASSERT_TRUE (hovered) << name;
        // White at 20 % over black, except on the logo, which only reports.
        const auto lit = hovered->getPixelAt (24, 24);
        // 20 % white over black is 0.2 * 255 = 51 per channel.
        EXPECT_NEAR (lit.getRed(), name == "logo" ? 0 : 51, 2) << name;
        EXPECT_EQ (lit.getRed(), lit.getBlue()) << name;

        const auto left = window.PaintUnhovered (*tile, [&] { return reported (false) && ! tile->isMouseOver(); });
        ASSERT_TRUE (left) << name;
        // Once the pointer has gone, the centre is black again.
        EXPECT_EQ (left->getPixelAt (24, 24).getRed(), 0) << name;
    }
}

TEST (Tile, BackgroundReportsNoHover)
{
    Reports reports;
    auto background = MakeTile ("bg", reports);
    Place (*background, { 20.0f, 20.0f, 100.0f, 100.0f });
    widget_test::WidgetWindow window ({ background.get() });
    ASSERT_TRUE (window.MovePointerTo (*background, { 50, 50 }, [&] { return background->isMouseOver(); }));
    ASSERT_TRUE (window.MovePointerAway ([&] { return ! background->isMouseOver(); }));
    // The background does see the pointer over it, yet it reports nothing.
    EXPECT_TRUE (reports.hovers.empty());
    EXPECT_TRUE (background->isOpaque());
}

TEST (Tile, ButtonsDrawNothingOfTheirOwn)
{
    Reports reports;
    auto tile = MakeTile ("presets", reports);
    Place (*tile, { 24.0f, 24.0f, 48.0f, 48.0f });
    // The tile has no images, so resolution 1 is stored but no picture is set.
    tile->SetResolution (1, 1.0f);
    juce::Image image (juce::Image::ARGB, 48, 48, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        tile->paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (24, 24).getAlpha(), 0);
    EXPECT_EQ (tile->GetResolution(), 1);
    EXPECT_FALSE (tile->getImage().isValid());
}

TEST (Tile, PictureIsStretchedOntoTheSubPixelDesignRectangle)
{
    // Left half red, right half blue.
    auto picture = widget_test::Filled (20, 10, juce::Colours::blue);
    picture.clear ({ 0, 0, 10, 10 }, juce::Colours::red);

    Reports reports;
    auto logo = MakeTile ("logo", reports, { { 0, picture } });
    // 10.5 to 50.5 needs pixel columns 10 to 50, 41 wide, as asserted next.
    Place (*logo, { 10.5f, 5.0f, 40.0f, 20.0f });
    ASSERT_EQ (logo->getBounds(), juce::Rectangle<int> (10, 5, 41, 20));
    logo->SetResolution (0, 1.0f);

    const auto painted = widget_test::PaintOverBlack (*logo);
    EXPECT_EQ (painted.getPixelAt (15, 10), juce::Colour (juce::Colours::red)); // picture x 7.25
    EXPECT_EQ (painted.getPixelAt (26, 10), juce::Colour (juce::Colours::blue)); // picture x 12.75
    // The picture starts half a pixel into the tile and ends half a pixel into its last column.
    EXPECT_NEAR (painted.getPixelAt (0, 10).getRed(), 128, 24);
    EXPECT_NEAR (painted.getPixelAt (40, 10).getBlue(), 128, 24);
}

TEST (Tile, BackgroundLogsTheResolutionWhenImageAndEditorPixelsDiffer)
{
    Reports reports;
    auto background = MakeTile ("bg", reports,
                                { { 0, widget_test::Filled (864, 1080, juce::Colours::darkgrey) },
                                  { 1, widget_test::Filled (1296, 1620, juce::Colours::darkgrey) } });
    // Log lines written while the capture lives are kept in order.
    LogCapture log;

    // While the editor is being built its tiles are still 0 x 0.
    background->SetResolution (1, 1.0f);
    // Only the first of these calls logs, with bounds still 0,0.
    background->SetResolution (1, 1.0f); // already there: nothing
    background->SetResolution (0, 1.0f); // image and editor pixels agree: nothing
    Place (*background, { 0.0f, 0.0f, 864.0f, 1080.0f });
    // Logs again now that the tile has its real bounds.
    background->SetResolution (1, 1.0f);
    // Logs because 864 image pixels exceed the 432 editor pixels at scale 0.5.
    background->SetResolution (0, 0.5f); // a scale-2 display showing the small set

    // calced is image width over 864: 1296 / 864 = 1.5 and 864 / 864 = 1.0.
    EXPECT_EQ (log.lines, (std::vector<std::string> {
                              "res: 1, raw: [864,1080], img size: [1296,1620], img bounds: [0,0], ui_mult=1.000, calced=1.500",
                              "res: 1, raw: [864,1080], img size: [1296,1620], img bounds: [864,1080], ui_mult=1.000, calced=1.500",
                              "res: 0, raw: [864,1080], img size: [864,1080], img bounds: [864,1080], ui_mult=0.500, calced=1.000",
                          }));
    // The last switch wins, leaving the 864-wide small image.
    EXPECT_EQ (background->GetResolution(), 0);
    EXPECT_EQ (background->getImage().getWidth(), 864);

    // Only the background measures itself.
    auto logo = MakeTile ("logo", reports, { { 1, widget_test::Filled (576, 144, juce::Colours::white) } });
    logo->SetResolution (1, 1.0f);
    EXPECT_EQ (log.lines.size(), 3u);
    EXPECT_EQ (logo->getImage().getWidth(), 576);
}

TEST (Tile, BuildLabelLooksTheSameAfterManySwitchesAndEditors)
{
    // The cached sets, shared by every editor of the process.
    const auto shade = juce::Colour (0xff202830);
    const std::unordered_map<int, juce::Image> shared { { 0, widget_test::Filled (864, 1080, shade) },
                                                        { 1, widget_test::Filled (1296, 1620, shade) } };

    LogCapture quiet; // the 1.5 set on a 1.0 editor logs every switch
    Reports reports;
    auto first = MakeTile ("bg", reports, shared);
    first->SetResolution (0, 1.0f);
    // A copy, so later changes to the tile's image cannot alter the reference.
    const auto reference = first->GetCurrentImage().createCopy();

    // The label's box on the small set, with a pixel of margin.
    const juce::Rectangle<int> label { 91, 987, 771, 23 };
    const auto labelPixels = [&label] (const juce::Image& image)
    {
        std::vector<juce::uint32> pixels;
        for (int y = label.getY(); y < label.getBottom(); ++y)
            for (int x = label.getX(); x < label.getRight(); ++x)
                pixels.push_back (image.getPixelAt (x, y).getARGB());
        return pixels;
    };
    const auto drawn = labelPixels (reference);
    // Fails when every label pixel is plain shade, which would make the comparisons below
    // trivially equal.
    ASSERT_NE (std::count (drawn.begin(), drawn.end(), shade.getARGB()), (long) drawn.size()) << "no label drawn";

    std::vector<std::unique_ptr<Tile>> editors;
    for (int i = 0; i < 8; ++i)
        editors.push_back (MakeTile ("bg", reports, shared));
    // 40 rounds pair first with one of 8 other tiles in turn, so first switches 80 times and each
    // other tile 10.
    for (int round = 0; round < 40; ++round)
        for (auto* tile : { first.get(), editors[(size_t) round % editors.size()].get() })
        {
            tile->SetResolution (1, 1.0f);
            tile->SetResolution (0, 1.0f);
        }

    // The label must match exactly after all those switches.
    EXPECT_EQ (labelPixels (first->GetCurrentImage()), drawn);
    EXPECT_EQ (labelPixels (editors.back()->GetCurrentImage()), drawn);
    // The shared pictures are as loaded.
    for (const auto& [resolution, image] : shared)
    {
        // Scale is 1.0 for the small set and 1.5 for the large one, mapping the label box into
        // each image.
        const auto scale = (float) image.getWidth() / 864.0f;
        const auto box = label.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
        // Every pixel is still plain shade, so the label was never drawn into the shared images
        // themselves.
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), shade) << "set " << resolution << " at " << x << "," << y;
    }
}
} // namespace
