// The keyboard belongs to the host. A host keeps the X input focus on a window of its own and
// acts on the keys it gets there (Space starts its transport); a click or drag in the editor
// must leave it there, and Shift still reaches the knobs and the logo with the mouse events.
// Only a component of a page that uses keys takes the focus, when it is clicked, and only while
// it is in use: when it is done with them, and when its page closes, they go back to the host's
// window that had them.
#include "HostEditorFixture.h"
#include "SamePixels.h"
#include "SdkHost.h"
#include "XPointer.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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
constexpr juce::Point<int> presets_background { 233, 432 }; // between "next" and "surprise me"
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

    /** The plug-in's own window inside the host's: the host's window's child that is not the
        host's keyboard; 0 when there is none. */
    Window PluginWindow() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree (x.display, view->HostWindow(), &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] != keyboard->FocusWindow())
                found = children[i];
        if (children != nullptr)
            XFree (children);
        return found;
    }

    /** Whether the plug-in's window holds the input focus, for a component that uses keys. */
    ::testing::AssertionResult PluginHoldsTheKeys() const
    {
        const auto focused = keyboard->Focused();
        if (focused != 0 && focused == PluginWindow())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the input focus is on window " << focused << ", not on the plug-in's window "
                                             << PluginWindow() << " (the host's is " << keyboard->FocusWindow() << ")";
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

    // A click on what uses no keys ends the list's use of them: they go back to the host.
    ClickAt (presets_background, loop);
    loop.Run (300);
    EXPECT_TRUE (HostGetsSpace()) << "after a click beside the list";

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

    // The drop-down is done with the keys once its menu has closed: they are the host's again.
    loop.Run (500);
    EXPECT_TRUE (HostGetsSpace()) << "after the drop-down's menu closed";
}

// ---------------------------------------------------------------------------------------------
// Every page, every way of closing it, after clicks on what uses no keys and on what does.

enum class page_t
{
    settings,
    presets,
    about
};

/** What the user does on the open page before closing it. */
enum class before_t
{
    nothing,
    heading,             // the title strip
    background,          // the empty lower part
    label,               // a row's title (settings), the about text (about)
    button,              // "next" (presets), the "licenses" tab (about)
    drop_down_chosen,    // opens a drop-down and chooses with Down and Return (settings)
    drop_down_dismissed, // opens a drop-down and dismisses it with Escape (settings)
    preset_chosen,       // clicks a row, then Down loads the next preset (presets)
    text_selected        // drags across the licences' text (about)
};

enum class closing_t
{
    cross,
    tile,
    about_button,
    editor
};

struct cell_t
{
    page_t page;
    before_t before;
    closing_t closing;
};

/** Where a page's parts are in the view at 50 % (settings at 24, 96; the others at 43, 90). */
struct page_places_t
{
    juce::Point<int> tile, cross, heading, background, label, button, keys_user, about_button;
    juce::Rectangle<int> title; // the page's title, which shows while the page is open
};

const page_places_t& places (page_t page)
{
    static const page_places_t settings_page { settings_tile, { 390, 114 }, { 100, 114 }, { 216, 386 }, { 104, 156 }, {},
                                               quality_box, {}, { 186, 100, 60, 28 } };
    static const page_places_t presets_page { presets_tile, { 370, 108 }, { 100, 108 }, presets_background, {}, { 137, 432 },
                                              first_preset_row, {}, { 185, 94, 60, 28 } };
    static const page_places_t about_page { logo, { 370, 108 }, { 80, 108 }, { 80, 420 }, { 215, 250 }, { 247, 150 },
                                            { 200, 330 }, { 215, 420 }, { 185, 94, 60, 28 } };
    switch (page)
    {
        case page_t::settings: return settings_page;
        case page_t::presets: return presets_page;
        case page_t::about: break;
    }
    return about_page;
}

std::vector<cell_t> cells()
{
    using enum before_t;
    const std::vector<std::pair<page_t, std::vector<before_t>>> befores {
        { page_t::settings, { nothing, heading, background, label, drop_down_chosen, drop_down_dismissed } },
        { page_t::presets, { nothing, heading, background, button, preset_chosen } },
        { page_t::about, { nothing, heading, background, label, button, text_selected } },
    };
    std::vector<cell_t> all;
    for (const auto& [page, page_befores] : befores)
        for (const auto before : page_befores)
            for (const auto closing : { closing_t::cross, closing_t::tile, closing_t::about_button, closing_t::editor })
                if (closing != closing_t::about_button || page == page_t::about)
                    all.push_back ({ page, before, closing });
    return all;
}

std::string cell_name (const cell_t& cell)
{
    static const char* const pages[] { "Settings", "Presets", "About" };
    static const char* const befores[] { "Untouched",        "HeadingClicked",      "BackgroundClicked",
                                         "LabelClicked",     "ButtonClicked",       "DropDownChosen",
                                         "DropDownDismissed", "PresetChosen",       "TextSelected" };
    static const char* const closings[] { "ClosedByItsCross", "ClosedByItsTile", "ClosedByItsButton", "ClosedWithTheEditor" };
    return std::string (pages[static_cast<int> (cell.page)]) + befores[static_cast<int> (cell.before)]
           + closings[static_cast<int> (cell.closing)];
}

/** The cells' names, as GoogleTest shows the parameters and names the cases. */
void PrintTo (const cell_t& cell, std::ostream* out)
{
    *out << cell_name (cell);
}

std::string case_name (const ::testing::TestParamInfo<cell_t>& info)
{
    return cell_name (info.param);
}

class HostPageKeysTest : public HostKeyboardTest, public ::testing::WithParamInterface<cell_t>
{
protected:
    /** Clicks on what uses no keys: the keys stay with the host. */
    void ClickWithoutKeys (juce::Point<int> at, const char* what)
    {
        ClickAt (at, loop);
        loop.Run (300);
        EXPECT_TRUE (HostGetsSpace()) << "after a click on the page's " << what;
    }

    /** Opens the drop-down under the pointer: its menu uses the keys, and gives them back once
        it has closed, by `closingKey` (Return after Down: the next entry; Escape: none). */
    void UseDropDown (juce::Point<int> at, KeySym closingKey)
    {
        const int before = ReadSettingsKey (home, "quality");
        ClickAt (at, loop);
        loop.Run (500);
        EXPECT_TRUE (PluginHoldsTheKeys()) << "with the drop-down's menu open";
        if (closingKey == XK_Return)
        {
            PressKey (XK_Down, loop);
            loop.Run (200);
        }
        PressKey (closingKey, loop);
        loop.Run (1000, [&] { return ReadSettingsKey (home, "quality") != before; });
        EXPECT_EQ (ReadSettingsKey (home, "quality"), closingKey == XK_Return ? 2 : before);
        EXPECT_EQ (keyboard->TakeKeyPresses(), std::vector<KeySym> {}) << "the host got the menu's keys";
        loop.Run (300);
        EXPECT_TRUE (HostGetsSpace()) << "after the drop-down's menu closed";
    }
};

TEST_P (HostPageKeysTest, TheKeysGoBackToTheHostsWindowOnceThePageNoLongerUsesThem)
{
    const auto cell = GetParam();
    const auto& at = places (cell.page);

    ClickAt (at.tile, loop);
    loop.Run (500);
    EXPECT_TRUE (HostGetsSpace()) << "after opening the page";
    const auto open_look = x_windows::Capture (at.title);

    switch (cell.before)
    {
        case before_t::nothing: break;
        case before_t::heading: ClickWithoutKeys (at.heading, "heading"); break;
        case before_t::background: ClickWithoutKeys (at.background, "empty lower part"); break;
        case before_t::label: ClickWithoutKeys (at.label, "label"); break;
        case before_t::button: ClickWithoutKeys (at.button, "button"); break;
        case before_t::drop_down_chosen: UseDropDown (at.keys_user, XK_Return); break;
        case before_t::drop_down_dismissed: UseDropDown (at.keys_user, XK_Escape); break;
        case before_t::preset_chosen:
        {
            const auto shown = Values();
            ClickAt (at.keys_user, loop);
            loop.Run (1000, [&] { return Values() != shown; });
            const auto clicked = Values();
            EXPECT_NE (clicked, shown) << "the click on a row loaded no preset";
            EXPECT_TRUE (PluginHoldsTheKeys()) << "after a click on a row";
            keyboard->TakeKeyPresses();
            PressKey (XK_Down, loop);
            loop.Run (1000, [&] { return Values() != clicked; });
            EXPECT_NE (Values(), clicked) << "Down did not load the next preset";
            EXPECT_EQ (keyboard->TakeKeyPresses(), std::vector<KeySym> {}) << "the host got the list's key";
            EXPECT_TRUE (PluginHoldsTheKeys()) << "with the list in use";
            break;
        }
        case before_t::text_selected:
            ClickWithoutKeys (at.button, "licences tab");
            DragUpAt (at.keys_user, 60, false, loop);
            loop.Run (300);
            EXPECT_TRUE (PluginHoldsTheKeys()) << "with a text being selected";
            break;
    }

    switch (cell.closing)
    {
        case closing_t::cross: ClickAt (at.cross, loop); break;
        case closing_t::tile: ClickAt (at.tile, loop); break;
        case closing_t::about_button: ClickAt (at.about_button, loop); break;
        case closing_t::editor: view->Close(); break;
    }
    loop.Run (500);
    EXPECT_EQ (keyboard->Focused(), keyboard->FocusWindow()) << "the host's window did not get the keys back";
    if (cell.closing != closing_t::editor)
        EXPECT_FALSE (SamePixels (x_windows::Capture (at.title), open_look)) << "the page did not close";
    EXPECT_TRUE (HostGetsSpace()) << "after the page closed";
}

INSTANTIATE_TEST_SUITE_P (EveryPageAndWayToClose, HostPageKeysTest, ::testing::ValuesIn (cells()), case_name);
} // namespace
