// The about page that a first start of this version shows, through the built bundle in a host
// window: also in hosts that first ask whether there is an editor (JUCE's hosting makes a view
// for that and drops it at once), and only once.
#include "HostEditorFixture.h"
#include "PluginHost.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The about page at the 100 % scaling, centred in the 864 x 1080 editor; a rule of the page
// frame's border colour runs across it under the title.
const juce::Rectangle<int> about_page { 86, 180, 691, 720 };
constexpr int title_rule_y = 180 + 72;
const juce::Colour rule_colour { 0xff404040 };

/** Whether a picture of the editor shows the about page: its title rule from side to side. */
bool ShowsAboutPage (const juce::Image& editor)
{
    const int from = about_page.getX() + 8;
    const int to = about_page.getRight() - 8;
    int on_rule = 0;
    for (int x = from; x < to; ++x)
    {
        const auto c = editor.getPixelAt (x, title_rule_y);
        const bool rule = std::abs (c.getRed() - rule_colour.getRed()) <= 3 && std::abs (c.getGreen() - rule_colour.getGreen()) <= 3
                          && std::abs (c.getBlue() - rule_colour.getBlue()) <= 3;
        on_rule += rule ? 1 : 0;
    }
    return on_rule >= (to - from) * 9 / 10;
}

/** What the screen shows of the editor, in the editor's own pixels (black where it is off the screen). */
juce::Image CaptureEditor (juce::Component& editor)
{
    const auto area = editor.getScreenBounds();
    const auto shown = area.getIntersection (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea);
    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics (picture).drawImageAt (x_windows::Capture (shown), shown.getX() - area.getX(), shown.getY() - area.getY());
    return picture;
}

/** "last_version_run" as the settings file holds it; -1 when it holds none. */
int StoredVersion (const TempUserFolder& home)
{
    return ReadSettingsKey (home, "last_version_run");
}

struct first_open_case_t
{
    bool host_asks_first;
    const char* name;
};

void PrintTo (const first_open_case_t& c, std::ostream* os) { *os << c.name; }

class FirstOpen : public HostEditor, public ::testing::WithParamInterface<first_open_case_t>
{
};

TEST_P (FirstOpen, ShowsTheAboutPageOnceAndRecordsTheVersionOnlyThen)
{
    // A user who never ran this version (the update check stays off: nothing leaves the machine).
    ASSERT_TRUE (WriteSettingsFile (home, { { "update_check", 0 }, { "scaling", 2 } }));
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    if (GetParam().host_asks_first)
        ASSERT_TRUE (plugin->hasEditor());
    EXPECT_NE (StoredVersion (home), 2386) << "recorded before any editor was on the screen";

    {
        HostWindow host (*plugin);
        ASSERT_NE (host.editor, nullptr);
        ASSERT_EQ (host.editor->getBounds().getWidth(), 864);
        const auto picture = CaptureEditor (*host.editor);
        SaveScreenshot (picture, juce::String ("host-editor-first-open-") + GetParam().name);
        EXPECT_TRUE (ShowsAboutPage (picture)) << "see build/screenshots/host-editor-first-open-" << GetParam().name << ".png";
        EXPECT_EQ (StoredVersion (home), 2386);
    }

    HostWindow again (*plugin);
    ASSERT_NE (again.editor, nullptr);
    const auto picture = CaptureEditor (*again.editor);
    SaveScreenshot (picture, juce::String ("host-editor-second-open-") + GetParam().name);
    EXPECT_FALSE (ShowsAboutPage (picture)) << "see build/screenshots/host-editor-second-open-" << GetParam().name << ".png";
    EXPECT_EQ (StoredVersion (home), 2386);
}

INSTANTIATE_TEST_SUITE_P (Hosts, FirstOpen,
                          ::testing::Values (first_open_case_t { true, "after_asking_for_an_editor" },
                                             first_open_case_t { false, "directly" }));
} // namespace
