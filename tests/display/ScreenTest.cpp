/*
 * Tests the Screen widget over a made-up 400 x 200 background with an opaque frame and a clear
 * window, using a display callback that fills its area in one colour and records that area. The
 * tests check when the display area is inset by a pixel, and that the overlay and its label strip
 * are drawn over the display at full opacity. They also check that clicks toggle only a clickable
 * screen and that hovers are reported under the screen's name. A last test checks that a parameter
 * attachment keeps the toggle and the processor's mono-mode flag in step.
 */
#include "DisplayFixture.h"
#include "RecordingRenderer.h"

#include "editor/EditorTables.h"
#include "editor/Fonts.h"
#include "editor/widgets/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
// Both colours differ from any lettering colour, so counting other pixels finds the text.
constexpr juce::uint32 display_colour = 0xffff00ffu; // what the stand-in display paints
constexpr juce::uint32 frame_colour = 0xff0000ffu;   // the opaque part of the background

/** A screen over a 400 x 200 background that is opaque outside a transparent window
    (50, 50, 300, 100), and a display callback that paints its area and notes it. */
struct ScreenUnderTest
{
    explicit ScreenUnderTest (bool clickable = true)
    {
        // The update callback always returns true; the paint callback ends by lowering opacity, so
        // an overlay drawn afterwards with that opacity would show faded.
        screen = std::make_unique<Screen> (
            "chorus.s", "mini-ensemble processor", clickable,
            [this] (const std::string& name, bool entered) { hovers.emplace_back (name, entered); },
            [] (bool) { return true; },
            [this] (juce::Graphics& g, const juce::Rectangle<int> area, bool)
            {
                painted_area = area;
                g.setColour (juce::Colour (display_colour));
                g.fillRect (area);
                g.setOpacity (0.3f); // the screen must not draw the overlay at this opacity
            });

        juce::Image background (juce::Image::ARGB, 400, 200, true);
        background.clear (background.getBounds(), juce::Colour (frame_colour));
        // Clearing without a colour makes the window transparent, so the display shows through
        // only there.
        background.clear ({ 50, 50, 300, 100 });
        // A single resolution, 1: the crop covers the whole background at 2 design units per
        // pixel.
        screen->SetImages ({ { 1, background } }, { { 1, { 0.0f, 0.0f, 400.0f, 200.0f } } }, { { 1, 2.0f } });
        screen->SetResolution (1);
    }

    /** Places the screen at `design` (editor pixels) and paints it into an image of its size. */
    juce::Image Paint (juce::Rectangle<float> design)
    {
        screen->setBounds (design.getSmallestIntegerContainer());
        screen->SetDesignRect (design);
        // Each side is at least 1, so a zero-sized screen still gets an image to paint into.
        juce::Image image (juce::Image::ARGB, std::max (1, screen->getWidth()), std::max (1, screen->getHeight()), true);
        juce::Graphics g (image);
        screen->paintEntireComponent (g, false);
        return image;
    }

    std::unique_ptr<Screen> screen;
    // Stays empty until the display callback runs, so a test can tell whether it was called.
    std::optional<juce::Rectangle<int>> painted_area;
    // Each hover callback appends a (name, entered) pair in call order.
    std::vector<std::pair<std::string, bool>> hovers;
};
} // namespace

TEST (Screen, DisplayFillsTheScreenOnlyAtWholeStepScales)
{
    struct case_t
    {
        float scale; // of the 400 x 200 overlay, in both directions
        bool overlay;
        bool full;
    };
    // With the overlay on, the display is expected to fill the screen only at scales whose
    // determinant is 0.25, 0.5 or 1, and to be inset by a pixel otherwise; at 0.75 the determinant
    // is 0.5625, so the area is inset.
    const case_t cases[] = {
        { 0.5f, true, true },         // determinant 0.25
        { 0.70710678f, true, true },  // 0.5
        { 1.0f, true, true },         // 1
        { 0.75f, true, false },
        { 1.5f, true, false },
        { 0.6f, true, false },
        { 0.75f, false, true },       // "gfx_reduce": never inset
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + std::to_string (c.scale) + (c.overlay ? ", overlay" : ", no overlay"));
        ScreenUnderTest s;
        s.screen->SetOverlayEnabled (c.overlay);
        // The fractional origin makes the integer bounds differ from the design rectangle, so
        // rounding is part of what is checked.
        const juce::Rectangle<float> design { 10.25f, 20.5f, 400.0f * c.scale, 200.0f * c.scale };
        s.Paint (design);
        const auto bounds = s.screen->getLocalBounds();
        ASSERT_TRUE (s.painted_area.has_value());
        EXPECT_EQ (*s.painted_area, c.full ? bounds : bounds.reduced (1));
        // Painting must also leave a positive last paint time.
        EXPECT_GT (s.screen->GetLastPaintTime(), 0);
    }
}

TEST (Screen, OnePixelWideScreenGetsAnEmptyDrawingArea)
{
    ScreenUnderTest s;
    s.Paint ({ 0.0f, 0.0f, 1.0f, 200.0f });
    ASSERT_TRUE (s.painted_area.has_value());
    // Insetting a 1 x 200 screen by one pixel on each side leaves a rectangle at (1, 1) with width
    // 0 and height 198.
    EXPECT_EQ (*s.painted_area, juce::Rectangle<int> (1, 1, 0, 198));
}

TEST (Screen, OverlayCoversTheDisplayAtFullOpacityUnlessReduced)
{
    for (const bool overlay : { true, false })
    {
        SCOPED_TRACE (overlay ? "overlay" : "reduced movement");
        ScreenUnderTest s;
        s.screen->SetOverlayEnabled (overlay);
        const auto image = s.Paint ({ 0.0f, 0.0f, 400.0f, 200.0f });
        // The frame (below the label strip) and the window through which the display shows.
        EXPECT_EQ (image.getPixelAt (20, 190).getARGB(), overlay ? frame_colour : display_colour);
        // (200, 100) is inside the transparent window, so the display colour shows in both cases.
        EXPECT_EQ (image.getPixelAt (200, 100).getARGB(), display_colour);

        // The label strip: anything but the frame or display colour is lettering.
        int lettering = 0;
        // Rows 0 to 49 lie above the window, where the label strip is drawn.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 400; ++x)
            {
                const auto argb = image.getPixelAt (x, y).getARGB();
                lettering += (argb != frame_colour && argb != display_colour) ? 1 : 0;
            }
        // Lettering is expected exactly when the overlay is on.
        EXPECT_EQ (lettering > 0, overlay);
    }
}

TEST (Screen, LabelStripOfADoubleSizeBackground)
{
    // A 1728-pixel background is twice the design: u = 0.5 design units per pixel.
    ScreenUnderTest s;
    // Only the size of this blank background matters: 1728 pixels over 864 design units gives 2
    // pixels per unit.
    const juce::Image background (juce::Image::ARGB, 1728, 2160, true);
    const auto& def = screen_table.at ("chorus.s");
    const juce::Rectangle<float> rect { def.rect.x * 2.0f, def.rect.y * 2.0f, def.rect.width * 2.0f, def.rect.height * 2.0f };

    const auto overlay = s.screen->ComposeOverlay (background, rect, 0.5f);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 1536, 1152));
    // top and bottom start outside the image, so any non-transparent pixel narrows them, and an
    // overlay with none fails the checks below.
    int top = overlay.getHeight(), bottom = -1;
    for (int y = 0; y < overlay.getHeight(); ++y)
        for (int x = 0; x < overlay.getWidth(); ++x)
            if (overlay.getPixelAt (x, y).getAlpha() != 0)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    // Lettering only inside the strip from y = 2 to 2 + 96, around its middle (y = 50).
    EXPECT_GE (top, 2);
    EXPECT_LT (bottom, 98);
    EXPECT_LT (top, 50);
    EXPECT_GT (bottom, 50);

    juce::Image image (juce::Image::ARGB, 1536, 200, true);
    RecordingRenderer recording (image);
    juce::Graphics g (recording);
    s.screen->DrawLabelStrip (g, 0.5f, rect);
    ASSERT_FALSE (recording.glyphs.empty());
    const auto font = strip_font().withHeight (57.6f);
    // visible_glyphs leaves out whitespace, as drawing does, so the two sequences line up.
    EXPECT_EQ (glyph_numbers (recording.glyphs), visible_glyphs (font, "mini-ensemble processor"));
    for (const auto& glyph : recording.glyphs)
    {
        EXPECT_FLOAT_EQ (glyph.font_height, 57.6f);
        EXPECT_EQ (glyph.typeface, strip_font().getTypefacePtr().get());
        EXPECT_EQ (glyph.colour.getARGB(), 0xfff0f0f0u);
    }
}

TEST (Screen, ClickableScreenTogglesAndAPlainOneIsDisabled)
{
    for (const bool clickable : { true, false })
    {
        SCOPED_TRACE (clickable ? "clickable" : "not clickable");
        ScreenUnderTest s (clickable);
        auto& screen = *s.screen;
        screen.setBounds (0, 0, 100, 100);
        screen.setVisible (true);
        EXPECT_EQ (screen.isEnabled(), clickable);
        EXPECT_EQ (screen.getClickingTogglesState(), clickable);
        // The component itself has no name; "chorus.s" shows up in hover reports instead.
        EXPECT_EQ (screen.getName(), "");
        EXPECT_EQ (screen.GetResolution(), 1);

        const auto click = [&screen]
        {
            const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 50.0f }, {}, 1.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, &screen, &screen, juce::Time::getCurrentTime(), { 50.0f, 50.0f },
                                      juce::Time::getCurrentTime(), 1, false);
            // Through the component's public mouse interface, as the peer delivers it.
            auto& component = static_cast<juce::Component&> (screen);
            // Down then up at the same point inside the bounds makes a click; for the plain
            // screen, expected disabled above, the toggle is expected to stay off.
            component.mouseDown (e);
            component.mouseUp (e);
        };
        click();
        EXPECT_EQ (screen.getToggleState(), clickable);
        click();
        // A second click turns a clickable screen back off.
        EXPECT_FALSE (screen.getToggleState());
    }
}

TEST (Screen, HoverIsReportedUnderTheScreensName)
{
    ScreenUnderTest s;
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              s.screen.get(), s.screen.get(), juce::Time::getCurrentTime(), {},
                              juce::Time::getCurrentTime(), 0, false);
    s.screen->mouseEnter (e);
    s.screen->mouseExit (e);
    // Enter then exit gives two reports, in that order, both under "chorus.s".
    const std::vector<std::pair<std::string, bool>> expected { { "chorus.s", true }, { "chorus.s", false } };
    EXPECT_EQ (s.hovers, expected);
}

TEST_F (DisplayTest, DisplayToggleFollowsTheMonoModeParameterBothWays)
{
    ScreenUnderTest s;
    auto& screen = *s.screen;
    screen.setBounds (0, 0, 100, 100);
    screen.setVisible (true);
    // screen_links gives the ID of the parameter this screen's toggle drives.
    auto* parameter = processor->GetValueTreeState().getParameter (screen_links.at ("chorus.s"));
    ASSERT_NE (parameter, nullptr);
    // The attachment links the toggle and the parameter in both directions, with no undo manager.
    juce::ButtonParameterAttachment attachment (*parameter, screen, nullptr);

    Set ("chorus.invertedmono", 1.0f); // the host turns it on
    EXPECT_TRUE (screen.getToggleState());
    Set ("chorus.invertedmono", 0.0f);
    EXPECT_FALSE (screen.getToggleState());

    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 50.0f }, {}, 1.0f, 0.0f, 0.0f,
                              0.0f, 0.0f, &screen, &screen, juce::Time::getCurrentTime(), { 50.0f, 50.0f },
                              juce::Time::getCurrentTime(), 1, false);
    auto& component = static_cast<juce::Component&> (screen);
    component.mouseDown (e);
    component.mouseUp (e);
    // Through the attachment, the click's toggle is expected to set the parameter to 1.
    EXPECT_EQ (parameter->getValue(), 1.0f) << "a click on the display sets the parameter";
    // Update is expected to return true and then show inverted mono, so the parameter reached the
    // graphics.
    EXPECT_TRUE (processor->graphics.Update (processor.get(), false));
    EXPECT_TRUE (processor->graphics.inverted_mono);
}
