/*
 * Checks the settings page's rows against the settings file in a temporary user folder. Each test
 * builds a page through MakePage, whose callback counts how often the page tells the editor about
 * a change, and reads the file back through Stored as a key-to-value map. Choices are picked by
 * their shown text with synchronous notification, so the file and the counter are settled when
 * Pick returns. The tests cover the rows' titles, ids and order, the start state read from the
 * file, the one key each pick writes, and the layout at scale 1.
 */
#include "PageFixture.h"
#include "TempFolder.h"

#include "editor/pages/PagePlacement.h"
#include "editor/pages/PluginSettings.h"
#include "processor/Errors.h"

#include <map>

namespace
{
class SettingsPage : public ::testing::Test
{
protected:
    juce::File SettingsFile() const { return user.DataFolder().getChildFile ("zelth.xml"); }

    /** The settings file as the plug-in wrote it: key -> value text. */
    std::map<std::string, std::string> Stored() const
    {
        // A missing or unreadable file gives an empty map, so a test can compare before and after
        // even when nothing has been written yet.
        std::map<std::string, std::string> values;
        if (auto xml = juce::parseXML (SettingsFile()))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                values[value->getStringAttribute ("name").toStdString()] = value->getStringAttribute ("val").toStdString();
        return values;
    }

    std::unique_ptr<PluginSettings> MakePage()
    {
        // The page calls this callback to tell the editor about a change; counting the calls lets
        // a test check that only some rows notify.
        auto page = std::make_unique<PluginSettings> (&errors, [this] { ++settings_changed; });
        // Placed as the editor places it, centred in an 864 by 1080 editor at scale 1, which the
        // layout test's numbers assume.
        page->setBounds (centred_page_bounds (864, 1080, settings_page_size, 1.0f));
        return page;
    }

    /** Picks a choice by its text, as the user does in the list. */
    static void Pick (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
            {
                // Synchronous notification runs the page's change handler inside this call, so a
                // test can read the file right after Pick returns.
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
                return;
            }
        // Reached only when no item has this text, so a mistyped choice fails the test instead of
        // silently picking nothing.
        FAIL() << "no choice " << text;
    }

    TempUserFolder user;
    quillarbor::Errors errors;
    int settings_changed = 0;
};

TEST_F (SettingsPage, RowsTitlesAndChoicesInOrder)
{
    const auto page = MakePage();
    // Item ids are not in shown order: in playback quality the default, 100, is listed second,
    // after 101. Titles with * or ** carry the footnote's marks.
    const std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> rows {
        { "playback quality *", { { 101, "pretty good [4x cpu]" }, { 100, "fine, i guess [default]" }, { 102, "meh [zero-latency]" } } },
        { "render quality", { { 100, "same as playback [default]" }, { 101, "best quality" } } },
        { "scaling", { { 100, "auto-select [default]" }, { 101, "override:  50%" }, { 102, "override: 100%" }, { 103, "override: 150%" } } },
        { "graphics engine **", { { 100, "auto-select [default]" }, { 101, "direct2d [best]" }, { 102, "opengl" } } },
        { "ui mode **", { { 100, "normal ui [default]" }, { 101, "reduced movement [beta]" } } },
        { "automute **", { { 101, "mute @ +24dBfs [default]" }, { 100, "off [not recommended]" } } },
        { "check for updates **", { { 101, "check for updates [default]" }, { 100, "don't check for updates" } } },
    };
    ASSERT_EQ (page->RowBoxes().size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& [title, choices] = rows[r];
        const auto& box = *page->RowBoxes()[r];
        EXPECT_EQ (page->RowLabels()[r]->getText(), juce::String (title));
        // Each label is named after its row's title with _lbl appended, while the box carries the
        // title itself.
        EXPECT_EQ (page->RowLabels()[r]->getName(), juce::String (title + "_lbl"));
        EXPECT_EQ (box.getName(), juce::String (title));
        ASSERT_EQ (box.getNumItems(), static_cast<int> (choices.size())) << title;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemId (i), choices[static_cast<size_t> (i)].first) << title;
            EXPECT_EQ (box.getItemText (i), juce::String (choices[static_cast<size_t> (i)].second)) << title;
        }
    }
    EXPECT_EQ (page->getName(), "settings");
    EXPECT_EQ (page->Footnote().getText(), "* updates on playback start   ** requires plugin restart");
}

TEST_F (SettingsPage, RowsStartAtTheStoredSettings)
{
    ASSERT_TRUE (user.DataFolder().createDirectory());
    // Each stored value is the shown item's id minus 100: quality 2 selects id 102, meh
    // [zero-latency]. The test still expects gfx_reduce 5 to show reduced movement. The keys sit
    // in a different order from the rows.
    ASSERT_TRUE (SettingsFile().replaceWithText (
        "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/><VALUE name=\"scaling\" val=\"3\"/>"
        "<VALUE name=\"gfx_renderer\" val=\"1\"/><VALUE name=\"render_hq\" val=\"1\"/><VALUE name=\"gfx_reduce\" val=\"5\"/>"
        "<VALUE name=\"automute\" val=\"0\"/><VALUE name=\"update_check\" val=\"0\"/></PROPERTIES>"));
    const auto page = MakePage();
    const std::vector<std::string> shown { "meh [zero-latency]", "best quality", "override: 150%", "direct2d [best]",
                                           "reduced movement [beta]", "off [not recommended]", "don't check for updates" };
    for (size_t r = 0; r < shown.size(); ++r)
        EXPECT_EQ (page->RowBoxes()[r]->getText(), juce::String (shown[r])) << r;
}

struct pick_case_t
{
    std::string row;
    std::string choice;
    std::string key;
    std::string stored;
    // How many times the page's callback runs for this pick; in the cases below, only the scaling
    // row calls it.
    int editor_told;
};

// Names each case by key and stored value, such as scaling_3, in the test output.
void PrintTo (const pick_case_t& c, std::ostream* os) { *os << c.key << "_" << c.stored; }

class SettingsPick : public SettingsPage, public ::testing::WithParamInterface<pick_case_t>
{
};

TEST_P (SettingsPick, WritesTheKeyAtOnce)
{
    const auto& c = GetParam();
    const auto page = MakePage();
    page->setVisible (true);
    auto* box = page->FindRowBox (c.row);
    ASSERT_NE (box, nullptr);
    // The snapshot is taken before the pick, so the comparison below proves the write happened
    // inside Pick and left every other key untouched.
    const auto before = Stored();
    Pick (*box, c.choice);

    auto expected = before;
    expected[c.key] = c.stored;
    EXPECT_EQ (Stored(), expected) << "only " << c.key << " changes";
    EXPECT_EQ (settings_changed, c.editor_told);
    // The page stays open after a pick, including for scaling, whose new scale is applied at once.
    EXPECT_TRUE (page->isVisible());
}

INSTANTIATE_TEST_SUITE_P (
    Choices, SettingsPick,
    ::testing::Values (pick_case_t { "playback quality *", "pretty good [4x cpu]", "quality", "1", 0 },
                       pick_case_t { "playback quality *", "meh [zero-latency]", "quality", "2", 0 },
                       pick_case_t { "render quality", "best quality", "render_hq", "1", 0 },
                       // a new scale is applied at once, with the page still open
                       pick_case_t { "scaling", "override: 150%", "scaling", "3", 1 },
                       pick_case_t { "scaling", "override:  50%", "scaling", "1", 1 },
                       pick_case_t { "graphics engine **", "direct2d [best]", "gfx_renderer", "1", 0 },
                       pick_case_t { "graphics engine **", "opengl", "gfx_renderer", "2", 0 },
                       pick_case_t { "ui mode **", "reduced movement [beta]", "gfx_reduce", "1", 0 },
                       pick_case_t { "automute **", "off [not recommended]", "automute", "0", 0 },
                       pick_case_t { "check for updates **", "don't check for updates", "update_check", "0", 0 }));

TEST_F (SettingsPage, PickingBackWritesTheDefaultAgain)
{
    const auto page = MakePage();
    auto& automute = *page->FindRowBox ("automute **");
    Pick (automute, "off [not recommended]");
    EXPECT_EQ (Stored()["automute"], "0");
    // Going back to the default writes its value, 1, rather than removing the key.
    Pick (automute, "mute @ +24dBfs [default]");
    EXPECT_EQ (Stored()["automute"], "1");
}

TEST_F (SettingsPage, ReselectingTheCurrentChoiceWritesNothing)
{
    const auto page = MakePage();
    // Building the page wrote the defaults; without a file any write would show.
    ASSERT_TRUE (SettingsFile().deleteFile());
    // Picking each row's shown text reselects the current item; the test expects neither a new
    // file nor a callback.
    for (const auto& box : page->RowBoxes())
        Pick (*box, box->getText());
    EXPECT_FALSE (SettingsFile().exists());
    EXPECT_EQ (settings_changed, 0);
}

TEST_F (SettingsPage, RowsFromNinetySixToFiveSixteenAtScaleOne)
{
    const auto page = MakePage();
    for (int i = 0; i < 7; ++i)
    {
        const auto& label = *page->RowLabels()[static_cast<size_t> (i)];
        const auto& box = *page->RowBoxes()[static_cast<size_t> (i)];
        // Rows sit 60 apart from y 96, so row 6's label starts at 456 and the rows end at 516.
        // Boxes start 3 lower and are rounded from fractional sizes.
        EXPECT_EQ (label.getBounds(), (juce::Rectangle<int> { 48, 96 + 60 * i, 274, 57 })) << i;
        EXPECT_EQ (box.getBounds(), (juce::Rectangle<int> { 322, 99 + 60 * i, 398, 46 })) << i; // 321.6, +3, 398.4, 45.6
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 25.0f) << "row font, 32.4 x 0.8";
    }
    EXPECT_EQ (page->RowLabels().back()->getY() + 60, 516);
    // The footnote takes the slot one row above 696, at 636, with the labels' left edge and a
    // width of 672.
    EXPECT_EQ (page->Footnote().getBounds(), (juce::Rectangle<int> { 48, 696 - 60, 672, 57 }));
}
} // namespace
