#include "PageFixture.h"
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

namespace
{
/** Pictures of each page at 100 % over a dark stand-in for the editor, saved under the
    build folder's screenshots/ for people to look at. */
class PageScreenshots : public ::testing::Test
{
protected:
    static juce::File Folder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        return folder;
    }

    void Save (PluginDialog& page, page_size_t size, const juce::String& name)
    {
        editor.addChildComponent (page);
        page.setBounds (centred_page_bounds (editor.getWidth(), editor.getHeight(), size, 1.0f));
        page.setVisible (true);
        pump_messages (30);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        const auto file = Folder().getChildFile ("page_" + name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    static juce::File FactoryPresets()
    {
        // ctest names the source folder; run by hand, the build folder sits inside it.
        const char* source = std::getenv ("ZELTH_SOURCE_DIR");
        const auto root = source != nullptr ? juce::File (source)
                                            : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
        return root.getChildFile ("Resources/zelth.presets");
    }

    TempUserFolder user;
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
    Save (page, presets_page_size, "presets");
    // With the mouse over another row.
    auto& table = page.GetTable();
    const auto row = editor.getLocalArea (&table, table.getRowPosition (std::min (5, catalogue.Count() - 1), true)).getCentre();
    editor.Mouse (row.toFloat(), false);
    Save (page, presets_page_size, "presets_hover");
    // The far end of the list, where the longest category tags are.
    editor.Mouse ({ 5.0f, 5.0f }, false);
    page.setVisible (false);
    catalogue.current = catalogue.Count() - 1;
    Save (page, presets_page_size, "presets_end");
}

TEST_F (PageScreenshots, AboutEachTab)
{
    ZelthAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    AboutDialog page ([] {}, std::bind (&quillarbor::Processor::GetDiagnosticsText, &processor));
    const juce::StringArray names { "about", "thanks", "diagnostics", "licenses" };
    for (int tab = 0; tab < names.size(); ++tab)
    {
        page.GetTabs().setCurrentTabIndex (tab);
        Save (page, about_page_size, "about_" + names[tab]);
    }
}
} // namespace
