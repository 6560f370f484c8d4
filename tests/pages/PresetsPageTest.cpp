/*
 * Tests the presets page against catalogues built from temporary preset files: prev and next
 * wrapping, the surprise button's choices, rows outside the list, selecting the current preset
 * when shown, clicks and reload timing, category colours, hovering and layout. Build makes the
 * catalogue and page, and the page's load callback appends each loaded row to loads, so every test
 * compares that list. Select sets the table's selection and then clears loads, so only loads
 * caused by the action under test are counted.
 */
#include "PageFixture.h"
#include "TempFolder.h"

#include "editor/pages/PagePlacement.h"
#include "editor/pages/PresetsDialog.h"
#include "processor/state/PresetCatalogue.h"

#include <set>

namespace
{
/** A catalogue of "default" and the given titles, read from a preset file like the processor's. */
std::unique_ptr<quillarbor::PresetCatalogue> catalogue_of (const std::vector<std::string>& titles)
{
    TempFolder folder;
    // Each title becomes the id of one element, inserted as is.
    juce::String xml = "<presets>";
    for (const auto& title : titles)
        xml << "<zelth id=\"" << juce::String (title) << "\"/>";
    xml << "</presets>";
    const auto file = folder.Get().getChildFile ("zelth.presets");
    file.replaceWithText (xml);
    return std::make_unique<quillarbor::PresetCatalogue> (file);
}

// numbered (3) gives "[synth] Preset 1" to "[synth] Preset 3".
std::vector<std::string> numbered (int count)
{
    std::vector<std::string> titles;
    for (int i = 1; i <= count; ++i)
        titles.push_back ("[synth] Preset " + std::to_string (i));
    return titles;
}

class PresetsPage : public ::testing::Test
{
protected:
    void Build (const std::vector<std::string>& titles)
    {
        catalogue = catalogue_of (titles);
        // The load callback records rows; the close callback does nothing.
        page = std::make_unique<PresetsDialog> (*catalogue, [this] (int row) { loads.push_back (row); }, [] {});
        page->setBounds (centred_page_bounds (864, 1080, presets_page_size, 1.0f));
    }

    /** Makes the table's selection `row` (-1: none) without anything being loaded. */
    void Select (int row)
    {
        auto& table = page->GetTable();
        // Selecting a row may itself load it, which is why loads is cleared afterwards.
        table.deselectAllRows();
        if (row >= 0)
            table.selectRow (row);
        loads.clear();
    }

    std::unique_ptr<quillarbor::PresetCatalogue> catalogue;
    std::unique_ptr<PresetsDialog> page;
    std::vector<int> loads;
};

struct step_case_t
{
    int presets; // rows, "default" included
    int selected;
    bool next;
    int target;
};

void PrintTo (const step_case_t& c, std::ostream* os) { *os << c.presets << "_rows_at_" << c.selected << (c.next ? "_next" : "_prev"); }

class PresetsStep : public PresetsPage, public ::testing::WithParamInterface<step_case_t>
{
};

TEST_P (PresetsStep, PrevAndNextWrapAroundTheList)
{
    const auto& c = GetParam();
    // One fewer title than rows, since the presets count includes "default".
    Build (numbered (c.presets - 1));
    Select (c.selected);
    auto& button = c.next ? page->GetNextButton() : page->GetPrevButton();
    // The button handler is called directly, with no mouse involved.
    page->buttonClicked (&button);

    EXPECT_EQ (page->GetTable().getSelectedRow(), c.target);
    // Loaded by the selection change and once more directly; only directly when the row
    // was already selected.
    const auto expected = c.target == c.selected ? std::vector<int> { c.target } : std::vector<int> { c.target, c.target };
    EXPECT_EQ (loads, expected);
}

INSTANTIATE_TEST_SUITE_P (
    Rows, PresetsStep,
    ::testing::Values (step_case_t { 1, 0, true, 0 },   // only "default": stays, loads it again
                       step_case_t { 1, 0, false, 0 },
                       step_case_t { 1, -1, false, 0 },  // (1 - 1 - 1) % 1 is 0
                       step_case_t { 5, -1, true, 0 },   // nothing selected: next is the first row
                       step_case_t { 5, -1, false, 3 },  // and prev the second-last: (5 - 1 - 1) % 5
                       step_case_t { 5, 4, true, 0 },    // past the end
                       step_case_t { 5, 0, false, 4 },   // before the start
                       step_case_t { 5, 2, true, 3 }, step_case_t { 5, 2, false, 1 }));

TEST_F (PresetsPage, SurpriseNeverPicksDefaultOrTheSelectedPreset)
{
    Build (numbered (5));
    Select (2);
    std::set<int> picked;
    // 300 draws from five allowed rows make it practically certain each is picked at least once.
    for (int draw = 0; draw < 300; ++draw)
    {
        const int before = page->GetTable().getSelectedRow();
        loads.clear();
        page->buttonClicked (&page->GetRandomButton());
        const int after = page->GetTable().getSelectedRow();
        ASSERT_NE (after, 0);
        ASSERT_NE (after, before);
        // As with prev and next, a pick loads twice: once from the selection change and once
        // directly.
        ASSERT_EQ (loads, (std::vector<int> { after, after }));
        picked.insert (after);
    }
    EXPECT_EQ (picked, (std::set<int> { 1, 2, 3, 4, 5 }));
}

struct surprise_case_t
{
    int presets;
    int selected;
    int target; // -1: nothing happens
};

void PrintTo (const surprise_case_t& c, std::ostream* os) { *os << c.presets << "_rows_at_" << c.selected; }

class PresetsSurprise : public PresetsPage, public ::testing::WithParamInterface<surprise_case_t>
{
};

TEST_P (PresetsSurprise, ReturnsAtOnceWhenNoPresetQualifies)
{
    const auto& c = GetParam();
    Build (numbered (c.presets - 1));
    Select (c.selected);
    page->buttonClicked (&page->GetRandomButton());
    if (c.target < 0)
    {
        EXPECT_EQ (page->GetTable().getSelectedRow(), c.selected);
        EXPECT_TRUE (loads.empty());
    }
    else
    {
        EXPECT_EQ (page->GetTable().getSelectedRow(), c.target);
        EXPECT_EQ (loads, (std::vector<int> { c.target, c.target }));
    }
}

// With two rows, "default" and one preset: if that preset is selected nothing qualifies; otherwise
// it is the only choice.
INSTANTIATE_TEST_SUITE_P (Rows, PresetsSurprise,
                          ::testing::Values (surprise_case_t { 1, 0, -1 }, surprise_case_t { 1, -1, -1 },
                                             surprise_case_t { 2, 1, -1 },
                                             // the one preset that is neither
                                             surprise_case_t { 2, 0, 1 }, surprise_case_t { 2, -1, 1 }));

TEST_F (PresetsPage, RowsOutsideTheListAreIgnored)
{
    Build (numbered (3));
    Select (1);
    // -1, 4 (one past the four rows 0 to 3) and 99 are each fed to selecting, the selection
    // callback and a click.
    for (const int row : { -1, 4, 99 })
    {
        page->SelectAndLoad (row);
        page->GetModel().selectedRowsChanged (row);
        // A synthetic single click with zero positions and pressure, on the name column.
        page->GetModel().cellClicked (row, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, page.get(), page.get(), juce::Time(), {}, juce::Time(), 1, false));
    }
    EXPECT_TRUE (loads.empty());
    EXPECT_EQ (page->GetTable().getSelectedRow(), 1);

    // The list emptied under the page: the buttons do nothing.
    catalogue->presets.clear();
    catalogue->categories.clear();
    catalogue->names.clear();
    for (auto* button : { &page->GetPrevButton(), &page->GetNextButton(), &page->GetRandomButton() })
        page->buttonClicked (button);
    EXPECT_TRUE (loads.empty());
    auto image = juce::Image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    // Painting a row that no longer exists carries no expectation beyond running.
    page->GetModel().paintRowBackground (g, 1, 200, 40, true);
    page->GetModel().paintCell (g, 1, 1, 200, 40, true);
    page->GetModel().paintCell (g, 1, 2, 200, 40, true);
}

TEST_F (PresetsPage, ShowingSelectsTheCurrentPresetWithoutLoadingIt)
{
    Build (numbered (40));
    // Set before showing, since showing is what selects the current preset.
    catalogue->current = 35;
    page->setVisible (true);
    auto& table = page->GetTable();
    EXPECT_EQ (table.getSelectedRow(), 35);
    EXPECT_EQ (table.getNumSelectedRows(), 1);
    EXPECT_TRUE (loads.empty());
    // Scrolled into view.
    const auto row = table.getRowPosition (35, true);
    EXPECT_GE (row.getY(), 0);
    EXPECT_LE (row.getBottom(), table.getHeight());

    page->setVisible (false);
    catalogue->current = 2;
    page->setVisible (true);
    EXPECT_EQ (table.getSelectedRow(), 2);
    EXPECT_TRUE (loads.empty());
}

/** The page inside a stand-in editor on the display, clicked with the mouse. */
class PresetsPageOnScreen : public PresetsPage
{
protected:
    void SetUp() override
    {
        Build ({ "[bass] Deep", "[nosuch] Stranger", "[synth] Glass", "[drive] Hot" });
        // The model reads time through this clock, so tests move now to stand in for time passing.
        page->GetModel().SetClock ([this] { return now; });
        editor.addChildComponent (*page);
        editor.Show();
        page->setVisible (true);
        // Clears the selection that showing made and any loads it caused.
        Select (-1);
    }

    juce::Point<float> RowCentre (int row)
    {
        auto& table = page->GetTable();
        return editor.getLocalArea (&table, table.getRowPosition (row, true)).getCentre().toFloat();
    }

    void Click (int row)
    {
        const auto at = RowCentre (row);
        editor.Mouse (at, false);
        editor.Mouse (at, true);
        editor.Mouse (at, false);
    }

    juce::Image Snapshot()
    {
        auto& table = page->GetTable();
        return editor.createComponentSnapshot (editor.getLocalArea (&table, table.getLocalBounds()));
    }

    StandInEditor editor;
    juce::int64 now = 1000000;
};

TEST_F (PresetsPageOnScreen, AClickLoadsOnceAndTheSelectedRowReloadsAfterTwentyMilliseconds)
{
    Click (2);
    EXPECT_EQ (loads, std::vector<int> { 2 }) << "the press selects (and loads); its click comes within 20 ms";
    EXPECT_EQ (page->GetTable().getSelectedRow(), 2);

    struct again_t
    {
        juce::int64 later;
        std::vector<int> loads;
    };
    // Each click comes later ms after the selection: 19 ms reloads nothing, 20 and 5000 ms reload
    // row 2; now is put back after each case so every delay counts from the same selection.
    for (const auto& [later, expected] : { again_t { 19, {} }, again_t { 20, { 2 } }, again_t { 5000, { 2 } } })
    {
        loads.clear();
        now += later;
        Click (2);
        EXPECT_EQ (loads, expected) << later << " ms after the selection";
        now -= later;
    }
}

TEST_F (PresetsPageOnScreen, RowAndCellColoursFollowTheCategory)
{
    auto& table = page->GetTable();
    const int row_height = table.getRowHeight();
    const int category_width = table.getHeader().getColumnWidth (1);
    const int columns_width = category_width + table.getHeader().getColumnWidth (2);
    ASSERT_EQ (row_height, 38);
    ASSERT_EQ (columns_width, 632); // 23 % and 77 % of 95 % of 667
    // Samples the vertical middle of a row, at x.
    const auto at = [&] (const juce::Image& image, int row, int x) { return image.getPixelAt (x, row * row_height + row_height / 2); };

    const juce::Colour saddle_brown { 0xff8b4513 };
    const auto bass_dark = juce::Colour { 0xff000000 }.interpolatedWith (saddle_brown, 0.25f);
    const auto bass_light = juce::Colour { 0xffffffff }.interpolatedWith (saddle_brown, 0.75f);
    // 0x8b x 0.25 = 34.75 gives 0x22, so the interpolation's rounding is pinned here.
    ASSERT_EQ (bass_dark, juce::Colour { 0xff221104 });

    // Nothing selected: only the known categories' tags are tinted; the rest is the black list.
    auto image = Snapshot();
    EXPECT_EQ (at (image, 1, 3), bass_dark) << "tag box";
    EXPECT_EQ (at (image, 1, category_width - 2), juce::Colour { 0xff000000 }) << "between the tag and the name";
    EXPECT_EQ (at (image, 1, columns_width + 10), juce::Colour { 0xff000000 }) << "past the columns";
    // Row 2 is "[nosuch] Stranger", whose category is not a known one.
    EXPECT_EQ (at (image, 2, 3), juce::Colour { 0xff000000 }) << "unknown category: no tag box";

    // Selected: the whole row takes the category's dark colour ...
    page->SelectAndLoad (1);
    image = Snapshot();
    EXPECT_EQ (at (image, 1, category_width - 2), bass_dark);
    EXPECT_EQ (at (image, 1, columns_width + 10), bass_dark);
    int light_pixels = 0;
    for (int x = 0; x < category_width; ++x)
        for (int y = row_height; y < 2 * row_height; ++y)
            light_pixels += image.getPixelAt (x, y) == bass_light ? 1 : 0;
    // Some pixels in the category column must be exactly the light colour, which antialiasing
    // leaves in the glyph interiors.
    EXPECT_GT (light_pixels, 10) << "the category text in the light colour";

    // ... and an unknown one half-transparent grey over the black list, with white text.
    page->SelectAndLoad (2);
    image = Snapshot();
    const auto grey = at (image, 2, columns_width + 10);
    // Equal channels near 0x18: grey at partial opacity over black.
    EXPECT_NEAR (grey.getRed(), 0x18, 1);
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    EXPECT_EQ (grey.getRed(), grey.getBlue());
    int white_pixels = 0;
    for (int x = category_width; x < columns_width; ++x)
        for (int y = 2 * row_height; y < 3 * row_height; ++y)
            white_pixels += image.getPixelAt (x, y) == juce::Colour { 0xffffffff } ? 1 : 0;
    EXPECT_GT (white_pixels, 10);
}

TEST_F (PresetsPageOnScreen, TheRowUnderTheMouseLightsUpLikeASelectedRow)
{
    auto& table = page->GetTable();
    // 10 px past the right edge of the two columns, where only a row's background shows.
    const int x = table.getHeader().getColumnWidth (1) + table.getHeader().getColumnWidth (2) + 10;
    // 5 px into the given row.
    const auto past_columns = [&] (int row) { return Snapshot().getPixelAt (x, row * table.getRowHeight() + 5); };

    editor.Mouse (RowCentre (1), false);
    EXPECT_EQ (page->GetModel().GetHoveredRow(), 1);
    EXPECT_EQ (past_columns (1), juce::Colour { 0xff221104 }) << "bass";

    editor.Mouse (RowCentre (3), false);
    EXPECT_EQ (page->GetModel().GetHoveredRow(), 3);
    // Once the pointer leaves row 1 it goes back to black.
    EXPECT_EQ (past_columns (1), juce::Colour { 0xff000000 });
    EXPECT_EQ (past_columns (3), juce::Colour { 0xff000000 }.interpolatedWith (juce::Colour { 0xff4caca1 }, 0.25f)) << "synth";

    editor.Mouse ({ 5.0f, 5.0f }, false);
    EXPECT_EQ (page->GetModel().GetHoveredRow(), -1);
    EXPECT_EQ (past_columns (3), juce::Colour { 0xff000000 });
    EXPECT_TRUE (loads.empty()) << "hovering loads nothing";
}

TEST_F (PresetsPage, LayoutAtScaleOne)
{
    Build (numbered (3));
    // content area 12, 96, 667 x 612: 47 px of buttons, then a 17 px gap
    EXPECT_EQ (page->GetTable().getBounds(), (juce::Rectangle<int> { 12, 96, 667, 548 }));
    // 136 = 12 + 111 + 13 px gap; the buttons' top 661 is the table's bottom 644 plus the 17 px
    // gap, and 661 + 47 = 708 is the content area's bottom.
    EXPECT_EQ (page->GetPrevButton().getBounds(), (juce::Rectangle<int> { 12, 661, 111, 47 }));
    EXPECT_EQ (page->GetNextButton().getBounds(), (juce::Rectangle<int> { 136, 661, 111, 47 }));
    // Right-aligned to the content area's right edge, 12 + 667 = 679.
    EXPECT_EQ (page->GetRandomButton().getBounds(), (juce::Rectangle<int> { 679 - 166, 661, 166, 47 }));
    EXPECT_EQ (page->GetTable().getHeader().getColumnWidth (1), 145); // 0.23 x 633
    EXPECT_EQ (page->GetTable().getHeader().getColumnWidth (2), 487); // 0.77 x 633
}
} // namespace
