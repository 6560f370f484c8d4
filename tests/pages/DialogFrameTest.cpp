#include "PageFixture.h"
#include "TempFolder.h"

#include "editor/Fonts.h"
#include "editor/pages/AboutDialog.h"
#include "editor/pages/PagePlacement.h"
#include "editor/pages/PluginSettings.h"
#include "processor/Errors.h"

namespace
{
// One placement case: the page's design size, the editor size at that scale, the bounds the page
// should get and a name for the test label.
struct placement_case_t
{
    float scale;
    page_size_t size;
    int editor_width, editor_height;
    juce::Rectangle<int> expected;
    const char* page;
};

// Gives each instance a readable name in the test output, such as settings_at_scale_1.
void PrintTo (const placement_case_t& c, std::ostream* os) { *os << c.page << "_at_scale_" << c.scale; }

class PagePlacement : public ::testing::TestWithParam<placement_case_t>
{
};

TEST_P (PagePlacement, SizedByScaleAndCentredInTheEditor)
{
    const auto& c = GetParam();
    EXPECT_EQ (centred_page_bounds (c.editor_width, c.editor_height, c.size, c.scale), c.expected);
}

// At 1.0 a 768 x 696 settings page in 864 x 1080 sits at (864 - 768) / 2 = 48 and (1080 - 696) / 2
// = 192; the 691 wide presets page lands at 86, from 86.5.
INSTANTIATE_TEST_SUITE_P (
    Scales, PagePlacement,
    ::testing::Values (
        // the editor at 1.0 is the design, 864 x 1080
        placement_case_t { 1.0f, settings_page_size, 864, 1080, { 48, 192, 768, 696 }, "settings" },
        placement_case_t { 1.0f, presets_page_size, 864, 1080, { 86, 180, 691, 720 }, "presets" },
        placement_case_t { 1.0f, about_page_size, 864, 1080, { 86, 180, 691, 720 }, "about" },
        // 0.8: the editor is 691 x 864
        placement_case_t { 0.8f, settings_page_size, 691, 864, { 38, 153, 614, 556 }, "settings" },
        placement_case_t { 0.8f, presets_page_size, 691, 864, { 69, 144, 552, 576 }, "presets" },
        // 1.5: the editor is 1296 x 1620
        placement_case_t { 1.5f, settings_page_size, 1296, 1620, { 72, 288, 1152, 1044 }, "settings" },
        placement_case_t { 1.5f, about_page_size, 1296, 1620, { 129, 270, 1036, 1080 }, "about" }));

/** Bounds of the pixels in a region that are lighter than the panel. */
juce::Rectangle<int> ink_bounds (const juce::Image& image, juce::Rectangle<int> region)
{
    // Starts inverted, right edge at the left and bottom at the top, so the first light pixel sets
    // all four sides; if none is found right never passes left and an empty rectangle is returned.
    int left = region.getRight(), right = region.getX(), top = region.getBottom(), bottom = region.getY();
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
                top = std::min (top, y);
                bottom = std::max (bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int> { left, top, right - left, bottom - top } : juce::Rectangle<int> {};
}

struct title_case_t
{
    float scale;
    int entry; // font_table entry the title is drawn with
};

void PrintTo (const title_case_t& c, std::ostream* os) { *os << "scale_" << c.scale; }

class PageTitle : public ::testing::TestWithParam<title_case_t>
{
protected:
    TempUserFolder user;
    quillarbor::Errors errors;
};

TEST_P (PageTitle, DrawnWithTheTableEntryForItsScale)
{
    // Each case pairs a scale with the font_table entry its title must use: the truncated title
    // size, as 38.88 gives 38 and 58.32 gives 58, and 127 when the size passes the table's end.
    const auto [scale, entry] = GetParam();
    PluginSettings page (&errors, [] {});
    page.SetUiScale (scale);
    // Moved to 0,0 so snapshot coordinates are page-local.
    page.setBounds (centred_page_bounds (1000, 1000, settings_page_size, scale).withPosition (0, 0));

    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    // The title strip starts 12 px down and is 48 px tall, both times the scale, and leaves out
    // the right 70 px times the scale.
    const int strip_top = static_cast<int> (12.0f * scale);
    const juce::Rectangle<int> strip { 0, strip_top, static_cast<int> (page.getWidth() - 70.0f * scale),
                                       static_cast<int> (48.0f * scale) };
    // The strip's top row is trimmed off before looking for light pixels.
    const auto ink = ink_bounds (image, strip.withTrimmedTop (1));

    juce::GlyphArrangement glyphs;
    // The expected ink is the outline bounds of the word drawn with that entry, so height and
    // width are compared within 2 px.
    glyphs.addLineOfText (font_table()[static_cast<size_t> (entry)], "settings", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto expected = outline.getBounds(); // the ink of the word in that font
    EXPECT_NEAR (ink.getHeight(), expected.getHeight(), 2.0) << "scale " << scale;
    EXPECT_NEAR (ink.getWidth(), expected.getWidth(), 2.0) << "scale " << scale;
    // The centring tolerance grows with the scale, 2 px at 1.0 and 10 px at 5.0.
    EXPECT_NEAR (ink.getCentreX(), page.getWidth() / 2, 2.0 * scale) << "title centred";
}

INSTANTIATE_TEST_SUITE_P (Scales, PageTitle,
                          ::testing::Values (title_case_t { 1.0f, 38 },    // 38.88
                                             title_case_t { 0.8f, 31 },    // 31.1
                                             title_case_t { 1.5f, 58 },    // 58.32
                                             title_case_t { 5.0f, 127 })); // 194.4, past the table

struct feel_case_t
{
    float scale;
    float height;
};

void PrintTo (const feel_case_t& c, std::ostream* os) { *os << "scale_" << c.scale; }

class PageFeelFonts : public ::testing::TestWithParam<feel_case_t>
{
};

TEST_P (PageFeelFonts, EveryWidgetTextUsesOneSize)
{
    // Every widget font must have this one height: 32 at 1.0, 25 at 0.8, 48 at 1.5, and 127 at
    // both 3.95 and 4.0.
    const auto [scale, height] = GetParam();
    PluginFeel feel;
    feel.scale = scale;
    juce::Label label ("x", "x");
    // A 77 px font on the label checks that getLabelFont ignores the label's own font.
    label.setFont (juce::Font (77.0f)); // the label's own font is ignored
    juce::TextButton button ("b");
    juce::ComboBox box;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    juce::TabBarButton tab ("t", bar);
    for (const auto& font : { feel.getLabelFont (label), feel.getTextButtonFont (button, 10), feel.getComboBoxFont (box),
                              feel.getPopupMenuFont(), feel.getTabButtonFont (tab, 10.0f) })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        // Besides the height, every font must share the interface font's typeface.
        EXPECT_EQ (font.getTypefacePtr(), interface_font().getTypefacePtr());
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, PageFeelFonts,
                          ::testing::Values (feel_case_t { 1.0f, 32.0f }, feel_case_t { 0.8f, 25.0f },
                                             feel_case_t { 1.5f, 48.0f }, feel_case_t { 3.95f, 127.0f },
                                             feel_case_t { 4.0f, 127.0f }));

/** A settings page centred in a stand-in editor on the display. */
class PageInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callback records whether the page was still visible when it ran, so a test can check
        // that hiding came first.
        page = std::make_unique<PluginSettings> (&errors, [this] { closed_while_visible.push_back (page->isVisible()); });
        editor.addChildComponent (*page);
        page->setBounds (centred_page_bounds (editor.getWidth(), editor.getHeight(), settings_page_size, 1.0f));
        editor.Show();
        page->setVisible (true);
    }

    // Press, a move halfway, a move to the end, then release: two drag events between press and
    // release.
    void Drag (juce::Point<float> from, juce::Point<float> to)
    {
        editor.Mouse (from, false);
        editor.Mouse (from, true);
        editor.Mouse (from + (to - from) * 0.5f, true);
        editor.Mouse (to, true);
        editor.Mouse (to, false);
    }

    void Click (juce::Point<float> at)
    {
        editor.Mouse (at, false);
        editor.Mouse (at, true);
        editor.Mouse (at, false);
    }

    TempUserFolder user;
    quillarbor::Errors errors;
    StandInEditor editor;
    std::vector<bool> closed_while_visible;
    std::unique_ptr<PluginSettings> page;
};

TEST_F (PageInEditor, TheTitleStripDragsThePageAnywhere)
{
    // 48, 192 is the centred position at scale 1, as in the placement cases.
    ASSERT_EQ (page->getPosition(), (juce::Point<int> { 48, 192 }));
    // Past the editor's top-left corner: nothing holds the page inside.
    Drag ({ 300.0f, 220.0f }, { 100.0f, 10.0f });
    EXPECT_EQ (page->getPosition(), (juce::Point<int> { -152, -18 }));
    Drag ({ 200.0f, 10.0f }, { 700.0f, 300.0f });
    EXPECT_EQ (page->getPosition(), (juce::Point<int> { 348, 272 }));
}

TEST_F (PageInEditor, APressBelowTheTitleStripDoesNotMoveIt)
{
    const auto start = page->getPosition();
    // On the panel between the rows and the footnote, and just under the separator.
    for (const auto point : { juce::Point<float> { 100.0f, 192.0f + 600.0f }, juce::Point<float> { 600.0f, 192.0f + 74.0f } })
    {
        Drag (point, point + juce::Point<float> { 150.0f, 120.0f });
        EXPECT_EQ (page->getPosition(), start) << point.toString();
    }
}

TEST_F (PageInEditor, CloseButtonLightsUpUnderTheMouse)
{
    auto& button = page->GetCloseButton();
    // 48 px square, 12 px from the page's top and from its right edge: 768 - 12 - 48 = 708.
    EXPECT_EQ (button.getBounds(), (juce::Rectangle<int> { 768 - 60, 12, 48, 48 }));
    const auto centre = editor.getLocalArea (&button, button.getLocalBounds()).getCentre().toFloat();

    struct look_t
    {
        juce::Colour corner;
        int light = 0, black = 0; // pixels fully covered in either colour
    };
    const auto look = [&]
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        // The pixel at (1, 1) tells whether a square is drawn behind the cross.
        look_t seen { image.getPixelAt (1, 1) };
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // Only exact colours count, so antialiased edge pixels are in neither total.
                seen.light += image.getPixelAt (x, y) == juce::Colour { 0xffdddddd } ? 1 : 0;
                seen.black += image.getPixelAt (x, y) == juce::Colour { 0xff000000 } ? 1 : 0;
            }
        return seen;
    };
    const auto light_cross_on_the_panel = [&] (const char* when)
    {
        const auto seen = look();
        // A transparent corner means no square, only the light cross on the panel.
        EXPECT_EQ (seen.corner.getAlpha(), 0) << when;
        EXPECT_GT (seen.light, 20) << when;
        EXPECT_EQ (seen.black, 0) << when;
    };

    // Moving the pointer onto the panel, away from the button, gives the unhovered look before
    // hovering.
    editor.Mouse ({ 400.0f, 600.0f }, false);
    light_cross_on_the_panel ("before");

    editor.Mouse (centre, false);
    const auto hovered = look();
    EXPECT_EQ (hovered.corner, juce::Colour { 0xffdddddd });
    EXPECT_GT (hovered.black, 20) << "a black cross on a light square";

    editor.Mouse ({ 400.0f, 600.0f }, false);
    light_cross_on_the_panel ("after");
}

TEST_F (PageInEditor, ClosingHidesThenTellsTheEditorOtherHidingDoesNot)
{
    auto& button = page->GetCloseButton();
    Click (editor.getLocalArea (&button, button.getLocalBounds()).getCentre().toFloat());
    EXPECT_FALSE (page->isVisible());
    // One entry, false: the callback ran exactly once, with the page already hidden.
    EXPECT_EQ (closed_while_visible, std::vector<bool> { false }) << "called once, after hiding";

    page->setVisible (true);
    // Hiding through setVisible alone does not call the callback, so the size stays 1.
    page->setVisible (false);
    EXPECT_EQ (closed_while_visible.size(), 1u);
}

TEST (PageFrame, ContentAreaAndCloseButtonFollowTheScale)
{
    TempUserFolder user;
    AboutDialog page ([] {}, [] { return std::string(); });
    page.SetUiScale (0.8f);
    page.setSize (552, 576);
    // Each value is rounded to the nearest pixel, as 9.6 gives 10 and 76.8 gives 77.
    EXPECT_EQ (page.GetContentArea(), (juce::Rectangle<int> { 10, 77, 533, 490 })); // 9.6, 76.8, 532.8, 489.6
    page.SetUiScale (1.5f);
    page.setSize (1036, 1080);
    EXPECT_EQ (page.GetContentArea(), (juce::Rectangle<int> { 18, 144, 1000, 918 }));
    // At 1.5 the button is 48 x 1.5 = 72 px square, 18 px in from the top and right: 1036 - 18 -
    // 72 = 946.
    EXPECT_EQ (page.GetCloseButton().getBounds(), (juce::Rectangle<int> { 946, 18, 72, 72 }));
}

TEST (PageFrame, ComboBoxesHaveNoArrowAndTextToTheRightEdge)
{
    PluginFeel feel;
    juce::ComboBox box;
    box.setLookAndFeel (&feel);
    box.addItem ("a choice", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour { 0xff202020 });
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour { 0xff808080 });
    // Fully transparent text, so the snapshot shows only the background and whatever the look
    // draws in the arrow's place.
    box.setColour (juce::ComboBox::textColourId, juce::Colour { 0x00000000 }); // hide the text
    box.setBounds (0, 0, 300, 40);

    // The box's text is drawn by a child Label; if more than one is found, the last one is kept.
    juce::Label* text = nullptr;
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            text = label;
    ASSERT_NE (text, nullptr);
    // The text starts 1 px in from the left, top and bottom but reaches the box's right edge at
    // 300.
    EXPECT_EQ (text->getBounds(), (juce::Rectangle<int> { 1, 1, 299, 38 }));
    EXPECT_EQ (text->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Where the default look draws its arrow there is only the box's background.
    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    // Every pixel where an arrow would be, x 250 to 295 and y 4 to 35, must be exactly the
    // background colour.
    for (int x = 250; x < 296; ++x)
        for (int y = 4; y < 36; ++y)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour { 0xff202020 }) << x << "," << y;
    // Clears the box's pointer to the local feel before the test ends.
    box.setLookAndFeel (nullptr);
}
} // namespace
