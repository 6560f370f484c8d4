// The keyboard belongs to the host. A host keeps the X input focus on a window of its own and
// acts on the keys it gets there (Space starts its transport); a click or drag in the editor
// must leave it there, and Shift still reaches the knobs and the logo with the mouse events.
// Only a page that takes keys takes the focus, when it is clicked.
#include "HostEditorFixture.h"
#include "SdkHost.h"
#include "XPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using namespace sdk_host;

// Places in the view at the 50 % scaling (the design's halved).
constexpr juce::Point<int> mix_knob { 204, 420 };
constexpr juce::Point<int> display_centre { 216, 216 };
constexpr juce::Point<int> logo { 336, 516 };
constexpr juce::Point<int> presets_tile { 24, 24 };
constexpr juce::Point<int> settings_tile { 372, 24 };
constexpr juce::Point<int> grit_knob_edge { 400, 420 };
constexpr juce::Point<int> first_preset_row { 200, 166 }; // below "default", with the presets page open
constexpr juce::Point<int> quality_box { 280, 157 };      // "playback quality *", with the settings page open
constexpr juce::Point<int> away { 1900, 1070 };

/** A plug-in instance with its editor in a host window at 50 %, and the host's keyboard. */
class HostKeyboardTest : public HostEditor
{
protected:
    void SetUp() override
    {
        HostEditor::SetUp();
        WriteSettings ({ { "scaling", 1 } });
        ASSERT_NE (module.factory, nullptr) << dlerror();
        instance = std::make_unique<Instance> (module);
        ASSERT_TRUE (instance->Valid());
        ASSERT_NE (x.display, nullptr);
        view = std::make_unique<View> (*instance, loop, x, juce::Point<int> { 0, 0 });
        ASSERT_TRUE (view->Attached());
        ASSERT_EQ (view->ScreenArea().getWidth(), 432);
        keyboard = std::make_unique<HostKeyboard> (x, view->HostWindow());
        loop.Run (500);
        ASSERT_EQ (keyboard->Focused(), keyboard->FocusWindow()) << "the host's window holds the input focus";
    }

    void TearDown() override
    {
        FakePointerMotion (away);
        keyboard.reset();
        view.reset();
        instance.reset();
    }

    double Value (const char* title) const
    {
        return instance->Controller()->getParamNormalized (instance->ParameterId (title));
    }

    /** The knobs' and the display's parameters, normalised. */
    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (const auto* title : { "chorus.grit", "chorus.mix", "chorus.mode", "chorus.tone", "reverb.mix", "chorus.invertedmono" })
            values.push_back (Value (title));
        return values;
    }

    /** Whether the host's window still holds the input focus and gets a Space pressed now. */
    ::testing::AssertionResult HostGetsSpace()
    {
        if (keyboard->Focused() != keyboard->FocusWindow())
            return ::testing::AssertionFailure() << "the input focus went to window " << keyboard->Focused();
        keyboard->TakeKeyPresses();
        PressKey (XK_space, loop);
        loop.Run (100);
        const auto keys = keyboard->TakeKeyPresses();
        if (keys != std::vector<KeySym> { XK_space })
            return ::testing::AssertionFailure() << "the host's window got " << keys.size() << " key presses, not one Space";
        return ::testing::AssertionSuccess();
    }

    Vst3Module module;
    std::unique_ptr<Instance> instance;
    XConnection x;
    RunLoop loop;
    std::unique_ptr<View> view;
    std::unique_ptr<HostKeyboard> keyboard;
};

TEST_F (HostKeyboardTest, ClicksInTheEditorLeaveTheKeyboardWithTheHostAndShiftStillWorks)
{
    // A drag on a knob moves it; the keys stay with the host.
    DragUpAt (mix_knob, 40, false, loop);
    loop.Run (1000, [&] { return Value ("chorus.mix") > 0.1; });
    const double dragged = Value ("chorus.mix");
    EXPECT_GT (dragged, 0.1) << "the drag did not move chorus.mix";
    EXPECT_TRUE (HostGetsSpace()) << "after a drag on a knob";

    // So does a click on the display, which switches the mono mode.
    ClickAt (display_centre, loop);
    loop.Run (1000, [&] { return Value ("chorus.invertedmono") == 1.0; });
    EXPECT_EQ (Value ("chorus.invertedmono"), 1.0);
    EXPECT_TRUE (HostGetsSpace()) << "after a click on the display";

    // Shift, held from before the press, snaps the knob to a tenth of its range.
    DragUpAt (mix_knob, 40, true, loop);
    loop.Run (1000, [&] { return Value ("chorus.mix") > dragged + 0.05; });
    const double snapped = Value ("chorus.mix");
    EXPECT_GT (snapped, dragged + 0.05) << "the Shift-drag did not move chorus.mix";
    EXPECT_NEAR (snapped * 10.0, std::round (snapped * 10.0), 1e-6) << snapped;
    EXPECT_TRUE (HostGetsSpace()) << "after a Shift-drag on a knob";

    // A Shift-click on the logo clears the error that a loud burst raised.
    instance->Play (100.0f, 40);
    ASSERT_EQ (instance->Play (0.01f, 10), 0.0f) << "muted";
    FakeShiftClick (logo);
    loop.Run (2000, [&] { return Log().contains ("Clearing errors"); });
    EXPECT_TRUE (Log().contains ("Clearing errors")) << Log();
    EXPECT_GT (instance->Play (0.01f, 40), 0.0f) << "still muted";
    EXPECT_TRUE (HostGetsSpace()) << "after a Shift-click on the logo";
}

TEST_F (HostKeyboardTest, OnlyAPageThatTakesKeysTakesTheKeyboardAndOnlyWhenClicked)
{
    // Opening the presets page leaves the keys with the host.
    ClickAt (presets_tile, loop);
    loop.Run (500);
    EXPECT_TRUE (HostGetsSpace()) << "after a click on the presets tile";

    // So does a drag on a knob beside the open page (the page covers all but grit's right edge).
    DragUpAt (grit_knob_edge, 40, false, loop);
    loop.Run (1000, [&] { return Value ("chorus.grit") > 0.1; });
    EXPECT_GT (Value ("chorus.grit"), 0.1) << "the drag did not move chorus.grit";
    EXPECT_TRUE (HostGetsSpace()) << "after a drag beside the open page";

    // A click on a row loads its preset, and the list takes the keys: Down loads the next one.
    const auto dragged = Values();
    ClickAt (first_preset_row, loop);
    loop.Run (1000, [&] { return Values() != dragged; });
    const auto clicked = Values();
    EXPECT_NE (clicked, dragged) << "the click on a row loaded no preset";
    EXPECT_NE (keyboard->Focused(), keyboard->FocusWindow()) << "the list did not take the keyboard";
    keyboard->TakeKeyPresses();
    PressKey (XK_Down, loop);
    loop.Run (1000, [&] { return Values() != clicked; });
    EXPECT_NE (Values(), clicked) << "Down did not load the next preset";
    EXPECT_EQ (keyboard->TakeKeyPresses(), std::vector<KeySym> {}) << "the host got the page's key";

    // The settings page's drop-downs take keys too: Down and Return choose the next entry.
    ClickAt (settings_tile, loop);
    loop.Run (500);
    ClickAt (quality_box, loop);
    loop.Run (500);
    PressKey (XK_Down, loop);
    loop.Run (200);
    PressKey (XK_Return, loop);
    loop.Run (1000, [&] { return ReadSettingsKey (home, "quality") == 2; });
    EXPECT_EQ (ReadSettingsKey (home, "quality"), 2) << "\"meh [zero-latency]\", below the default";
    EXPECT_EQ (keyboard->TakeKeyPresses(), std::vector<KeySym> {}) << "the host got the page's keys";
}
} // namespace
