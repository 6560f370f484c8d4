// An editor in a top-level window of its own keeps the keys as JUCE hands them out: it gives
// them to no other window when its page is done with them.
#include "EditorFixture.h"
#include "ScreenInput.h"

#include "editor/XInputFocus.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/Tile.h"

namespace
{
using KeyboardFocusTest = EditorTest;

TEST_F (KeyboardFocusTest, InAWindowOfItsOwnTheEditorKeepsTheKeysThatJuceGaveIt)
{
    // Another top-level window, away in a corner, holds the keys when the editor opens.
    juce::Component other;
    other.setBounds (1880, 1040, 8, 8);
    other.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    other.setVisible (true);
    Pump (300);
    const auto other_window = reinterpret_cast<x_input_focus::window_t> (other.getPeer()->getNativeHandle());
    ASSERT_TRUE (x_input_focus::give ({ other_window, 2 })); // RevertToParent

    auto opened = Open (true, AtDesignSize);
    auto& editor = *opened.editor;
    auto* presets = editor.GetPresetsPage();
    const auto ours = reinterpret_cast<x_input_focus::window_t> (editor.getPeer()->getNativeHandle());
    // A real click, then time for what it does (up to a second, until `done` holds).
    const auto click = [] (juce::Point<int> at, const std::function<bool()>& done)
    {
        MovePointerTo (at);
        Pump (100);
        ClickPointer();
        Pump (1000, done);
    };
    const auto tile = editor.GetTile ("presets")->getScreenBounds().getCentre();

    click (tile, [&] { return presets->isVisible(); });
    ASSERT_TRUE (presets->isVisible());
    auto& table = presets->GetTable();
    click (table.localPointToGlobal (table.getRowPosition (1, true).getCentre()), [&] { return table.hasKeyboardFocus (true); });
    ASSERT_TRUE (table.hasKeyboardFocus (true)) << "the list did not take the keys";
    EXPECT_TRUE (x_input_focus::within (x_input_focus::current().window, ours));

    click (tile, [&] { return ! presets->isVisible(); });
    ASSERT_FALSE (presets->isVisible());
    Pump (300); // the focus change is told later
    EXPECT_TRUE (x_input_focus::within (x_input_focus::current().window, ours))
        << "the focus went to window " << x_input_focus::current().window << ", not the editor's " << ours;
}
} // namespace
