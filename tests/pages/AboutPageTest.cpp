#include "PageFixture.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include "editor/pages/AboutDialog.h"
#include "editor/pages/PagePlacement.h"
#include "processor/ProductInfo.h"
#include "processor/ZelthAudioProcessor.h"

namespace
{
class AboutPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first callback counts closes; the second reads the processor's diagnostics text
        // through a raw pointer, which stays valid because page is declared after processor and so
        // is destroyed first.
        page = std::make_unique<AboutDialog> ([this] { ++closed; },
                                              std::bind (&quillarbor::Processor::GetDiagnosticsText, processor.get()));
        // Added hidden, so no showing has happened before the diagnostics test starts.
        editor.addChildComponent (*page);
        page->setBounds (centred_page_bounds (editor.getWidth(), editor.getHeight(), about_page_size, 1.0f));
    }

    juce::String Diagnostics() { return page->GetDiagnostics().getText(); }

    // Declared first so it is constructed before the processor and destroyed after it.
    OfflineUserFolder user;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
    StandInEditor editor;
    int closed = 0;
    std::unique_ptr<AboutDialog> page;
};

TEST_F (AboutPage, TitleTabsAndTexts)
{
    EXPECT_EQ (page->getName(), "about zelth 0.9.82");
    auto& tabs = page->GetTabs();
    EXPECT_EQ (tabs.getTabNames(), (juce::StringArray { "about", "thanks", "diagnostics", "licenses" }));
    // Index 3 is the licences tab, the last of the four names.
    EXPECT_EQ (tabs.getTabContentComponent (3), &page->GetLicences());

    const auto about = page->GetAboutText().getText();
    EXPECT_TRUE (about.startsWith ("\nZELTH is a free effect"));
    EXPECT_TRUE (about.contains (juce::String ("or email ") + quillarbor::product::support_email + " for assistance.\n\nThanks!"));
    const auto thanks = page->GetThanksText().getText();
    EXPECT_TRUE (thanks.startsWith ("\nBig thanks to:"));
    EXPECT_TRUE (thanks.endsWith ("...and you."));
    EXPECT_EQ (page->GetDismissButton().getButtonText(), "that all sounds very nice");

    const auto licences = page->GetLicences().getText();
    // Each credit is streamed with its failure, so a missing one is named in the output.
    for (const auto* part : { "Raw Material Software", "Victor Zverovich", "Daniel Stenberg", "The Quicksand Project Authors",
                              "AIRBUS", "Noto", "SIL OPEN FONT LICENSE", "GNU GENERAL PUBLIC LICENSE" })
        EXPECT_TRUE (licences.contains (part)) << part;
}

TEST_F (AboutPage, DiagnosticsAreTakenAfreshAtEachShowing)
{
    EXPECT_EQ (Diagnostics(), "") << "nothing until first shown";

    processor->prepareToPlay (44100.0, 512);
    page->setVisible (true);
    // The expected text keeps a space before the newline, so a change to the diagnostics format
    // shows up here.
    EXPECT_TRUE (Diagnostics().contains ("sample rate (host): 44100 \n")) << Diagnostics();
    EXPECT_TRUE (Diagnostics().endsWith ("nominal blocksize: 512"));

    // While it stays open it keeps what it showed.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (Diagnostics().contains ("sample rate (host): 44100 \n"));

    // Hiding and showing again makes the dialog read the diagnostics afresh, picking up 48000 and
    // 256.
    page->setVisible (false);
    page->setVisible (true);
    EXPECT_TRUE (Diagnostics().contains ("sample rate (host): 48000 \n")) << Diagnostics();
    EXPECT_TRUE (Diagnostics().endsWith ("nominal blocksize: 256"));
}

TEST_F (AboutPage, LongLicenceLinesAreNotWrapped)
{
    auto& licences = page->GetLicences();
    page->GetTabs().setCurrentTabIndex (3);
    // Selecting the tab first gives the licences editor a real width before positions are
    // measured.
    ASSERT_GT (licences.getWidth(), 100);

    // The longest line of the texts, drawn on one line: wider than the editor, which scrolls.
    const auto lines = juce::StringArray::fromLines (licences.getText());
    // Ties keep the earliest line, since only a strictly longer line replaces it.
    int longest = 0;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].length() > lines[longest].length())
            longest = i;
    // Searching with a trailing newline requires the match to end at a line end; the last line of
    // the text, having no newline, would not be found, which the assertion catches.
    const int start = licences.getText().indexOf (lines[longest] + "\n");
    ASSERT_GE (start, 0);
    // Caret rectangles of the line's first and last characters: equal Y means no wrap, and a last
    // X past the visible width means the line runs out of view rather than being folded.
    const auto first = licences.getCaretRectangleForCharIndex (start);
    const auto last = licences.getCaretRectangleForCharIndex (start + lines[longest].length() - 1);
    EXPECT_EQ (last.getY(), first.getY()) << "one line: " << lines[longest];
    EXPECT_GT (licences.getTextWidth(), licences.getWidth());
    EXPECT_GT (last.getX(), licences.getWidth());
}

TEST_F (AboutPage, DismissHidesWithoutTellingTheEditorCloseTellsIt)
{
    editor.Show();
    const auto click = [&] (juce::Component& c)
    {
        // The control's centre, moved into editor coordinates, then a move, a press and a release
        // as a real click would send.
        const auto at = editor.getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
        editor.Mouse (at, false);
        editor.Mouse (at, true);
        editor.Mouse (at, false);
    };

    page->setVisible (true);
    click (page->GetDismissButton());
    EXPECT_FALSE (page->isVisible());
    // Dismiss only hides; the close callback count stays 0 until the close button is used.
    EXPECT_EQ (closed, 0);

    page->setVisible (true);
    click (page->GetCloseButton());
    EXPECT_FALSE (page->isVisible());
    EXPECT_EQ (closed, 1);
}

TEST_F (AboutPage, LayoutAtScaleOne)
{
    // content 12, 96, 667 x 612; the button strip is the lowest 72 px, the button its top 48
    EXPECT_EQ (page->GetTabs().getBounds(), (juce::Rectangle<int> { 26, 96, 638, 521 })); // 26.4, 96, 638.2, 520.8
    EXPECT_EQ (page->GetDismissButton().getBounds(), (juce::Rectangle<int> { 180, 636, 331, 48 })); // 168 px in from each side
    EXPECT_EQ (page->GetTabs().getTabBarDepth(), 48);
    // The licence text is set at 19.2 px at scale 1.
    EXPECT_FLOAT_EQ (page->GetLicences().getFont().getHeight(), 19.2f);
}
} // namespace
