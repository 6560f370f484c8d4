// The keyboard in a GTK host (Ardour's kind) under a window manager: the plug-in's view sits
// in a top-level window that follows the focus protocol and puts the focus on a focus child
// of its own once the window manager offers it the focus, after the click that made the
// window manager do so has reached the editor. When a settings drop-down's menu closes (by
// Escape, by Down and Return, by a mouse choice), the keys must end on that focus child, the
// plug-in's window must stay the active one, and the page must show again where the menu was.
#include "HostEditorFixture.h"
#include "SamePixels.h"
#include "SdkHost.h"
#include "TakeFocusWindow.h"
#include "XPointer.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace sdk_host;

// Places in the view at the 50 % scaling (the design's halved), from its top-left corner.
constexpr juce::Point<int> settings_tile { 372, 24 };
constexpr juce::Point<int> page_heading { 100, 114 }; // with the settings page open
constexpr juce::Point<int> quality_box { 280, 157 };  // "playback quality *"
constexpr int quality_box_bottom = 170;
constexpr juce::Point<int> away { 1900, 1070 };

enum class closing_t
{
    escape,
    down_return,
    mouse_choice
};

struct cell_t
{
    int editors;
    bool from_another_top_level; // else from the plug-in's own top-level, already active
    closing_t closing;
};

std::string cell_name (const cell_t& cell)
{
    static const char* const closings[] { "ClosedByEscape", "ClosedByDownAndReturn", "ClosedByAMouseChoice" };
    return std::string (cell.editors == 1 ? "OneEditor" : "TwoEditors")
           + (cell.from_another_top_level ? "FromAnotherTopLevel" : "FromTheSameTopLevel") + closings[static_cast<int> (cell.closing)];
}

void PrintTo (const cell_t& cell, std::ostream* out)
{
    *out << cell_name (cell);
}

std::vector<cell_t> cells()
{
    std::vector<cell_t> all;
    for (const int editors : { 1, 2 })
        for (const bool from_another : { true, false })
            for (const auto closing : { closing_t::escape, closing_t::down_return, closing_t::mouse_choice })
                all.push_back ({ editors, from_another, closing });
    return all;
}

/** The mapped top-level windows that no window manager handles (a menu's, say). */
std::vector<std::pair<Window, juce::Rectangle<int>>> UnmanagedTopLevels (Display* d)
{
    std::vector<std::pair<Window, juce::Rectangle<int>>> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    x_errors::Trap trap (d);
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.override_redirect && attributes.c_class == InputOutput)
            found.push_back ({ children[i], { attributes.x, attributes.y, attributes.width, attributes.height } });
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

/** One editor in a GTK-like top-level of its own. */
struct hosted_editor_t
{
    std::unique_ptr<TakeFocusWindow> top_level;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<View> view;

    juce::Point<int> At (juce::Point<int> inView) const { return top_level->OnScreen (inView); }
};

class HostToolkitFocusTest : public HostEditor, public ::testing::WithParamInterface<cell_t>
{
protected:
    void SetUp() override
    {
        HostEditor::SetUp();
        WriteSettings ({ { "scaling", 1 } });
        ASSERT_NE (module.factory, nullptr) << dlerror();
        ASSERT_NE (x.display, nullptr);
        // The host's main window, right of the editors.
        main_window = std::make_unique<TakeFocusWindow> (juce::Rectangle<int> { 1200, 100, 400, 300 }, "host main window");
        ASSERT_TRUE (main_window->Managed()) << "no window manager managed the host's window";
        for (int i = 0; i < GetParam().editors; ++i)
        {
            auto& e = editors.emplace_back();
            // A plug-in's window stays above the main window it belongs to, as a DAW makes it.
            e.top_level = std::make_unique<TakeFocusWindow> (juce::Rectangle<int> { 20 + 520 * i, 60, 432, 540 }, "plug-in window",
                                                             main_window->TopLevel());
            ASSERT_TRUE (e.top_level->Managed());
            e.instance = std::make_unique<Instance> (module);
            ASSERT_TRUE (e.instance->Valid());
            e.view = std::make_unique<View> (*e.instance, loop, x, juce::Point<int> { 20 + 520 * i, 700 });
            ASSERT_TRUE (e.view->Attached());
            e.top_level->Adopt (e.view->HostWindow());
        }
        loop.Run (800);
        for (auto& e : editors)
        {
            ClickAt (e.At (settings_tile), loop);
            loop.Run (800);
        }
    }

    void TearDown() override
    {
        FakePointerMotion (away);
        for (auto& e : editors)
            e.view.reset();
        loop.Run (100);
        editors.clear();
        main_window.reset();
    }

    /** Waits for the focus to settle on a window: the toolkit moves it a while after an offer. */
    bool FocusSettlesOn (Window window)
    {
        loop.Run (3000, [&] { return FocusedWindow() == window; });
        loop.Run (100);
        return FocusedWindow() == window;
    }

    /** Whether this top-level's focus child holds the input focus and gets a Space pressed now. */
    ::testing::AssertionResult GetsSpace (TakeFocusWindow& window)
    {
        if (! FocusSettlesOn (window.FocusChild()))
            return ::testing::AssertionFailure() << "the input focus is on window " << FocusedWindow() << ", not on the focus child "
                                                 << window.FocusChild() << " of top-level " << window.TopLevel();
        window.TakeKeyPresses();
        PressKey (XK_space, loop);
        loop.Run (100);
        const auto keys = window.TakeKeyPresses();
        if (keys != std::vector<KeySym> { XK_space })
            return ::testing::AssertionFailure() << "the focus child got " << keys.size() << " key presses, not one Space";
        return ::testing::AssertionSuccess();
    }

    Vst3Module module;
    XConnection x;
    RunLoop loop;
    std::unique_ptr<TakeFocusWindow> main_window;
    std::vector<hosted_editor_t> editors;
};

TEST_P (HostToolkitFocusTest, AClosedMenuGivesTheKeysToTheHostsFocusChildAndLeavesThePageAsItWas)
{
    const auto cell = GetParam();
    auto& target = editors.back();

    // Where the click into the drop-down comes from: another top-level (the host's main
    // window, or the other editor's), or the plug-in's own one, already active.
    if (cell.from_another_top_level)
    {
        if (cell.editors == 1)
            ClickAt (main_window->OnScreen ({ 200, 150 }), loop);
        else
            ClickAt (editors.front().At (page_heading), loop);
        auto& from = cell.editors == 1 ? *main_window : *editors.front().top_level;
        ASSERT_TRUE (FocusSettlesOn (from.FocusChild())) << "the click did not activate the other top-level";
    }
    else
    {
        ClickAt (target.At (page_heading), loop);
        ASSERT_TRUE (FocusSettlesOn (target.top_level->FocusChild())) << "the click did not activate the plug-in's window";
    }

    const auto page = juce::Rectangle<int>::leftTopRightBottom (target.At ({}).x, target.At ({}).y, target.At ({ 432, 540 }).x,
                                                                target.At ({ 432, 540 }).y);
    const auto before = x_windows::Capture (page);
    const int quality = ReadSettingsKey (home, "quality");
    const auto others = UnmanagedTopLevels (x.display);

    // The drop-down takes the keys for its menu.
    ClickAt (target.At (quality_box), loop);
    loop.Run (600);
    auto menus = UnmanagedTopLevels (x.display);
    std::erase_if (menus, [&] (const auto& w) { return std::find (others.begin(), others.end(), w) != others.end(); });
    ASSERT_EQ (menus.size(), 1u) << "no menu opened";
    const auto menu = menus.front().second;
    ASSERT_NE (FocusedWindow(), target.top_level->FocusChild()) << "the menu has no keys";

    switch (cell.closing)
    {
        case closing_t::escape: PressKey (XK_Escape, loop); break;
        case closing_t::down_return:
            PressKey (XK_Down, loop);
            loop.Run (200);
            PressKey (XK_Return, loop);
            break;
        case closing_t::mouse_choice:
            // The last entry, "meh [zero-latency]".
            ClickAt ({ menu.getCentreX(), menu.getY() + menu.getHeight() * 5 / 6 }, loop);
            break;
    }
    const int expected = cell.closing == closing_t::escape ? quality : 2;
    loop.Run (1000, [&] { return ReadSettingsKey (home, "quality") == expected; });
    EXPECT_EQ (ReadSettingsKey (home, "quality"), expected);
    loop.Run (200);
    auto left = UnmanagedTopLevels (x.display);
    EXPECT_TRUE (std::find (left.begin(), left.end(), menus.front()) == left.end()) << "the menu's window is still shown";

    // The page shows again where the menu was (below the box, whose text may have changed).
    const auto uncovered = menu.withTop (std::max (menu.getY(), target.At ({ 0, quality_box_bottom }).y)).getIntersection (page);
    const auto after = x_windows::Capture (uncovered);
    const auto expected_look = before.getClippedImage (uncovered - page.getPosition());
    // A few pixels along edges drawn again alone may be a step apart; a menu's are far apart.
    const int apart = PixelsApart (after, expected_look, 4);
    EXPECT_EQ (apart, 0) << "the menu's picture stayed on the page (see the screenshots " << cell_name (cell) << "*.png)";
    if (apart != 0)
    {
        SaveScreenshot (expected_look, cell_name (cell) + "Before");
        SaveScreenshot (after, cell_name (cell) + "After");
    }

    EXPECT_TRUE (GetsSpace (*target.top_level)) << "after the menu closed";
    EXPECT_EQ (ActiveWindow(), target.top_level->TopLevel()) << "the plug-in's window is no longer the active one";
}

INSTANTIATE_TEST_SUITE_P (EveryWayToCloseAMenu, HostToolkitFocusTest, ::testing::ValuesIn (cells()),
                          [] (const ::testing::TestParamInfo<cell_t>& info) { return cell_name (info.param); });
} // namespace
