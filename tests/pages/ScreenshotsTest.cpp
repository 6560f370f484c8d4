#include "PageFixture.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include "editor/pages/AboutDialog.h"
#include "editor/pages/PagePlacement.h"
#include "editor/pages/PluginSettings.h"
#include "editor/pages/PresetsDialog.h"
#include "processor/Errors.h"
#include "processor/ZelthAudioProcessor.h"
#include "processor/state/PresetCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
const juce::Colour stand_in_colour { 0xff1b1d22 };
const juce::Colour title_colour { 0xffd0d0d0 };
const juce::Colour separator_colour { 0xff404040 }; // the border colour: near-black a quarter of the way to the title's

/** The smallest rectangle holding every pixel where two pictures of one size differ. */
juce::Rectangle<int> DifferingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

/** How many pixels of an area have exactly this colour. */
int CountColour (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += picture.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

/** Pictures of each page at 100 % over a dark stand-in for the editor, saved under the
    build folder's screenshots/ for people to look at. Each picture is checked for what it
    must show: the page in its place and nothing drawn around it, its title and the line
    under the title strip, and whatever the test expects to change from one picture to the next. */
class PageScreenshots : public ::testing::Test
{
protected:
    static juce::File Folder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        return folder;
    }

    juce::Image Save (PluginDialog& page, page_size_t size, const juce::String& name)
    {
        SCOPED_TRACE (name.toStdString());
        editor.addChildComponent (page);
        const auto bounds = centred_page_bounds (editor.getWidth(), editor.getHeight(), size, 1.0f);
        page.setBounds (bounds);
        page.setVisible (true);
        pump_messages (30);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        const auto file = Folder().getChildFile ("page_" + name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        ExpectPageFrame (image, bounds);
        return image;
    }

    static void ExpectPageFrame (const juce::Image& image, juce::Rectangle<int> page)
    {
        const auto whole = image.getBounds();
        const int outside = whole.getWidth() * whole.getHeight() - page.getWidth() * page.getHeight();
        EXPECT_EQ (CountColour (image, whole, stand_in_colour) - CountColour (image, page, stand_in_colour), outside)
            << "the page drew outside its bounds " << page.toString();
        // The line under the title strip (72 units down) runs across the page, the title's
        // letters stand above it, and the content below draws something besides the black panel.
        const juce::Rectangle<int> separator (page.getX() + 20, page.getY() + 72, page.getWidth() - 40, 1);
        EXPECT_EQ (CountColour (image, separator, separator_colour), separator.getWidth());
        EXPECT_GT (CountColour (image, { page.getX(), page.getY() + 12, page.getWidth(), 48 }, title_colour), 50) << "the title";
        const juce::Rectangle<int> content (page.getX() + 12, page.getY() + 96, page.getWidth() - 24, page.getHeight() - 108);
        EXPECT_LT (CountColour (image, content, juce::Colours::black), content.getWidth() * content.getHeight() * 99 / 100)
            << "the content";
    }

    static juce::File FactoryPresets()
    {
        // ctest names the source folder; run by hand, the build folder sits inside it.
        const char* source = std::getenv ("ZELTH_SOURCE_DIR");
        const auto root = source != nullptr ? juce::File (source)
                                            : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
        return root.getChildFile ("Resources/zelth.presets");
    }

    OfflineUserFolder user;
    quillarbor::Errors errors;
    StandInEditor editor;
};

TEST_F (PageScreenshots, Settings)
{
    PluginSettings page (&errors, [] {});
    Save (page, settings_page_size, "settings");
}

TEST_F (PageScreenshots, Presets)
{
    quillarbor::PresetCatalogue catalogue (FactoryPresets());
    ASSERT_GT (catalogue.Count(), 10) << "the factory presets";
    // Selected: the longest tag, in the middle of the list.
    const auto longest = std::find (catalogue.categories.begin(), catalogue.categories.end(), "guit-crunch");
    catalogue.current = longest != catalogue.categories.end() ? static_cast<int> (longest - catalogue.categories.begin()) : 3;
    PresetsDialog page (catalogue, [] (int) {}, [] {});
    editor.Show();
    const auto plain = Save (page, presets_page_size, "presets");
    auto& table = page.GetTable();
    const auto tableArea = editor.getLocalArea (&table, table.getLocalBounds());

    // With the mouse over another row: that row lights up, nothing else changes.
    const int hovered = std::min (5, catalogue.Count() - 1);
    const auto row = editor.getLocalArea (&table, table.getRowPosition (hovered, true));
    editor.Mouse (row.getCentre().toFloat(), false);
    const auto hover = Save (page, presets_page_size, "presets_hover");
    const auto lit = DifferingArea (plain, hover);
    EXPECT_FALSE (lit.isEmpty()) << "the row under the mouse";
    EXPECT_TRUE (row.contains (lit)) << lit.toString() << " outside row " << row.toString();

    // The far end of the list, where the longest category tags are: only the list moves.
    editor.Mouse ({ 5.0f, 5.0f }, false);
    page.setVisible (false);
    catalogue.current = catalogue.Count() - 1;
    const auto end = Save (page, presets_page_size, "presets_end");
    const auto scrolled = DifferingArea (plain, end);
    EXPECT_FALSE (scrolled.isEmpty()) << "the list at its end";
    EXPECT_TRUE (tableArea.contains (scrolled)) << scrolled.toString() << " outside the list " << tableArea.toString();
}

TEST_F (PageScreenshots, AboutEachTab)
{
    ZelthAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    AboutDialog page ([] {}, std::bind (&quillarbor::Processor::GetDiagnosticsText, &processor));
    const juce::StringArray names { "about", "thanks", "diagnostics", "licenses" };
    std::vector<juce::Image> pictures;
    for (int tab = 0; tab < names.size(); ++tab)
    {
        page.GetTabs().setCurrentTabIndex (tab);
        pictures.push_back (Save (page, about_page_size, "about_" + names[tab]));
    }
    // Each tab shows its own text in the tabs' area; the frame around it stays.
    const auto tabsArea = editor.getLocalArea (&page.GetTabs(), page.GetTabs().getLocalBounds());
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
        {
            const auto changed = DifferingArea (pictures[a], pictures[b]);
            EXPECT_FALSE (changed.isEmpty()) << names[(int) a] << " and " << names[(int) b];
            EXPECT_TRUE (tabsArea.contains (changed)) << names[(int) a] << " and " << names[(int) b] << ": " << changed.toString();
        }
}
} // namespace
