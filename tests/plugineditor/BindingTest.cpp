// What the editor's pages and tiles are bound to in the processor, seen through the open
// editor: a preset row picked with the mouse, the about page's diagnostics, and the bypass
// tile's blink driven by the editor's own frame tick.
#include "EditorFixture.h"
#include "ScreenInput.h"

#include "editor/pages/AboutDialog.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/Tile.h"

#include <map>

namespace
{
using BindingTest = EditorTest;

/** The factory presets as the data file holds them, read without the plug-in's code. */
std::vector<std::map<juce::String, float>> ReadPresetValues()
{
    std::vector<std::map<juce::String, float>> presets;
    if (auto root = juce::parseXML (shared_data::Folder().getChildFile ("zelth.presets")))
        for (auto* preset : root->getChildIterator())
        {
            std::map<juce::String, float> values;
            for (auto* parameter : preset->getChildIterator())
                values[parameter->getStringAttribute ("id")] = (float) parameter->getDoubleAttribute ("value");
            presets.push_back (values);
        }
    return presets;
}

/** A mouse event at a point of a component, as JUCE hands it to the component. */
juce::MouseEvent MouseEventOn (juce::Component& component, juce::Point<float> at, int modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (modifiers), 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, now, at, now, 1, false);
}

/** How much redder than grey a picture is on average. */
float Redness (const juce::Image& picture)
{
    double sum = 0.0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            sum += c.getRed() - 0.5 * (c.getGreen() + c.getBlue());
        }
    return (float) (sum / std::max (1, picture.getWidth() * picture.getHeight()));
}
} // namespace

TEST_F (BindingTest, ARowPickedOnThePresetsPageLoadsThatProgramAndItsParameters)
{
    const auto presets = ReadPresetValues();
    ASSERT_GE (presets.size(), 3u);
    auto opened = Open();
    auto& editor = *opened.editor;
    auto& processor = *opened.processor;
    editor.OnTileAction (quillarbor::presets);
    auto* page = editor.GetPresetsPage();
    ASSERT_TRUE (page->isShowing());
    auto& table = page->GetTable();

    // Row 0 is "default"; row n is the file's preset n, the host's program n.
    for (const int row : { 2, 1, 3 })
    {
        SCOPED_TRACE ("row " + std::to_string (row));
        // Pressed and released on the row as the table delivers a click (whether the display
        // has the window where JUCE thinks it is does not matter here).
        const auto at = table.getRowPosition (row, true).getCentre();
        auto* rowComponent = table.getComponentAt (at);
        ASSERT_NE (rowComponent, nullptr);
        const auto local = rowComponent->getLocalPoint (&table, at).toFloat();
        rowComponent->mouseDown (MouseEventOn (*rowComponent, local, juce::ModifierKeys::leftButtonModifier));
        rowComponent->mouseUp (MouseEventOn (*rowComponent, local, juce::ModifierKeys::noModifiers));
        Pump (50);
        EXPECT_EQ (processor.getCurrentProgram(), row);
        for (const auto& [id, value] : presets[(size_t) row - 1])
        {
            auto* parameter = processor.GetValueTreeState().getRawParameterValue (id);
            ASSERT_NE (parameter, nullptr) << id;
            EXPECT_FLOAT_EQ (parameter->load(), value) << id;
        }
    }
}

TEST_F (BindingTest, TheAboutPageShowsItsOwnProcessorsDiagnostics)
{
    auto opened = Open();
    auto& editor = *opened.editor;
    auto sibling = MakeProcessor(); // another instance, prepared otherwise
    sibling->setRateAndBufferSizeDetails (48000.0, 64);
    sibling->prepareToPlay (48000.0, 64);

    struct prepare_t
    {
        double rate;
        int block;
        const char* host_rate_line;
    };
    for (const auto& p : { prepare_t { 96000.0, 128, "sample rate (host): 96000 \n" }, prepare_t { 44100.0, 512, "sample rate (host): 44100 \n" } })
    {
        SCOPED_TRACE (p.host_rate_line);
        opened.processor->setRateAndBufferSizeDetails (p.rate, p.block);
        opened.processor->prepareToPlay (p.rate, p.block);
        auto* about = editor.GetAboutPage();
        about->setVisible (false);
        editor.OnTileAction (quillarbor::logo);
        ASSERT_TRUE (about->isShowing());
        const auto shown = about->GetDiagnostics().getText();
        EXPECT_EQ (shown, juce::String (opened.processor->GetDiagnosticsText()));
        EXPECT_TRUE (shown.contains (p.host_rate_line)) << shown;
        EXPECT_TRUE (shown.contains ("active instances: 2\n")) << shown;
        EXPECT_TRUE (shown.endsWith ("nominal blocksize: " + juce::String (p.block))) << shown;
    }
}

TEST_F (BindingTest, TheBypassTileBlinksThroughTheEditorsOwnFrameTick)
{
    auto opened = Open();
    auto& editor = *opened.editor;
    auto* tile = editor.GetTile ("bypass");
    ASSERT_NE (tile, nullptr);
    // The blink's clock is the test's; the frame tick that repaints the tile is the editor's
    // own, on the display's vertical blank. Nothing here calls the tick or repaints.
    int64_t blink_clock = 0;
    tile->SetClock ([&blink_clock] { return blink_clock; });
    auto shownAfterTicks = [&]
    {
        Pump (400);
        return CaptureShown (*tile);
    };

    const auto off = shownAfterTicks();
    opened.processor->ToggleBypass();
    const auto first_half = shownAfterTicks();
    blink_clock = 1024;
    const auto second_half = shownAfterTicks();
    blink_clock = 2048;
    const auto first_half_again = shownAfterTicks();
    opened.processor->ToggleBypass();
    const auto off_again = shownAfterTicks();

    EXPECT_GT (Redness (first_half), Redness (off) + 10.0f);
    EXPECT_GT (Redness (second_half), Redness (first_half) + 10.0f);
    EXPECT_TRUE (SamePixels (first_half_again, first_half));
    EXPECT_TRUE (SamePixels (off_again, off));
}
