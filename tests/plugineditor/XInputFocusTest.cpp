// The plug-in's requests about the X input focus, seen from the X server: safe with windows
// that went or are hidden (their errors never reach the host's handler), and right about
// where a window lies.
#include "XErrors.h"

#include "editor/XErrorTrap.h"
#include "editor/XInputFocus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <unistd.h>

// After GoogleTest's headers, which the X headers' macros (None, Bool) break, and before any
// other X header, whose macros (KeyPress) break JUCE's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XConnection.h"

namespace
{
Display* JucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

/** A small window that no window manager handles, placed in a corner of the screen, mapped
    unless `shown` is false; a child of `parent` when one is given. */
Window PlainWindow (Display* display, Window parent = 0, bool shown = true)
{
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const auto window = XCreateWindow (display, parent != 0 ? parent : DefaultRootWindow (display), parent != 0 ? 0 : 1880,
                                       parent != 0 ? 0 : 1040, 8, 8, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect, &attributes);
    if (shown)
        XMapWindow (display, window);
    XSync (display, False);
    return window;
}

TEST (XInputFocus, AWindowThatWentOrIsHiddenIsNotGivenTheFocusAndNoErrorReachesTheHost)
{
    ASSERT_NE (JucesDisplay(), nullptr) << "JUCE has no X display";
    XConnection own;
    ASSERT_NE (own.display, nullptr);
    const auto holder = PlainWindow (own.display);
    XSetInputFocus (own.display, holder, RevertToParent, CurrentTime);
    XSync (own.display, False);
    const auto gone = GoneWindow (own.display);
    const auto hidden = PlainWindow (own.display, 0, false);
    const int stray = x_errors::Stray();

    for (const auto window : { gone, hidden })
    {
        EXPECT_FALSE (x_input_focus::give ({ window, RevertToParent })) << window;
        EXPECT_FALSE (x_input_focus::embedded (window)) << window;
    }
    EXPECT_FALSE (x_input_focus::within (gone, DefaultRootWindow (own.display)));
    XSync (JucesDisplay(), False);
    EXPECT_EQ (x_errors::Stray(), stray) << "an error of the plug-in's requests reached the host's handler";
    EXPECT_EQ (x_input_focus::current().window, holder) << "the focus moved";
}

TEST (XInputFocus, AViewableWindowGetsTheFocusAndAWindowInsideAnotherIsEmbedded)
{
    ASSERT_NE (JucesDisplay(), nullptr) << "JUCE has no X display";
    XConnection own;
    ASSERT_NE (own.display, nullptr);
    const auto outer = PlainWindow (own.display);
    const auto inner = PlainWindow (own.display, outer);

    EXPECT_TRUE (x_input_focus::embedded (inner));
    EXPECT_FALSE (x_input_focus::embedded (outer)) << "a top-level window";
    EXPECT_TRUE (x_input_focus::within (inner, outer));
    EXPECT_TRUE (x_input_focus::within (outer, outer));
    EXPECT_FALSE (x_input_focus::within (outer, inner));

    EXPECT_TRUE (x_input_focus::give ({ inner, RevertToParent }));
    EXPECT_EQ (x_input_focus::current().window, inner);
    EXPECT_EQ (x_input_focus::current().revert_to, RevertToParent);
    EXPECT_TRUE (x_input_focus::give ({ outer, RevertToNone }));
    EXPECT_EQ (x_input_focus::current().window, outer);
    EXPECT_EQ (x_input_focus::current().revert_to, RevertToNone);
    XSetInputFocus (own.display, PointerRoot, RevertToNone, CurrentTime);
}

TEST (XErrorTrap, CatchesItsDisplaysErrorsAndPassesTheOthersOn)
{
    auto* display = JucesDisplay();
    ASSERT_NE (display, nullptr) << "JUCE has no X display";
    XConnection own;
    ASSERT_NE (own.display, nullptr);
    const int stray = x_errors::Stray();
    {
        XErrorTrap trap (display);
        EXPECT_FALSE (trap.Failed());
        QueryTree (own.display, GoneWindow (own.display));
        XSync (own.display, False);
        EXPECT_EQ (x_errors::Stray(), stray + 1) << "another connection's error is the handler's before";
        EXPECT_FALSE (trap.Failed());
        QueryTree (display, GoneWindow (display));
        EXPECT_TRUE (trap.Failed());
    }
    EXPECT_EQ (x_errors::Stray(), stray + 1) << "the trap's own error reached the handler before";
    QueryTree (display, GoneWindow (display));
    XSync (display, False);
    EXPECT_EQ (x_errors::Stray(), stray + 2) << "the handler before is back";
}

TEST (XErrorTrap, AnotherThreadsErrorsReachTheHandlerBeforeWhileTrapsComeAndGo)
{
    // Xlib's error handler belongs to the whole process: another thread (a host's, another
    // plug-in's) reads the errors of its own connection while the message thread sets and ends
    // traps. Each of its errors must reach the handler that was there before, and the traps
    // still catch their own.
    auto* display = JucesDisplay();
    ASSERT_NE (display, nullptr) << "JUCE has no X display";
    const int stray = x_errors::Stray();
    std::atomic<bool> stop { false };
    std::atomic<int> made { 0 };
    std::thread other ([&]
                       {
                           XConnection own;
                           if (own.display == nullptr)
                               return;
                           const auto gone = GoneWindow (own.display);
                           while (! stop)
                           {
                               QueryTree (own.display, gone);
                               XSync (own.display, False);
                               ++made;
                           }
                       });

    const auto gone = GoneWindow (display);
    int cycles = 0, caught = 0;
    const auto start = std::chrono::steady_clock::now();
    while ((cycles < 400 || made < 200) && std::chrono::steady_clock::now() - start < std::chrono::seconds (20))
    {
        XErrorTrap outer (display);
        {
            XErrorTrap inner (display);
            if (cycles % 2 == 0)
                QueryTree (display, gone);
            caught += inner.Failed() ? 1 : 0;
        }
        EXPECT_FALSE (outer.Failed()) << "the inner trap's error reached the outer one";
        ++cycles;
    }
    stop = true;
    other.join();

    EXPECT_GE (made.load(), 200) << "the other thread made too few errors to count";
    EXPECT_EQ (caught, (cycles + 1) / 2) << "a trap missed its own error";
    EXPECT_EQ (x_errors::Stray(), stray + made.load()) << "an error of the other thread did not reach the handler before";
}

/** The handler the test puts in place before any trap: counts the errors that reach it. */
std::atomic<int> reached_before { 0 };

int CountError (Display*, XErrorEvent*)
{
    ++reached_before;
    return 0;
}

/** Another library's handler, which it sets for a while over whatever it finds. */
int LibrarysOwn (Display*, XErrorEvent*)
{
    return 0;
}

/** Another library saves the process's handler while a trap lives (so it saves the trap's)
    and puts it back once the last trap has ended; then a new trap starts and another
    connection makes an error. Ends this child process with 0 when that error reached the
    handler from before the first trap exactly once, the trap still caught its own, and the
    handler from before is in place again. */
[[noreturn]] void AfterAnotherLibraryPutTheTrapsHandlerBackAndExit()
{
    auto* display = JucesDisplay();
    XConnection own;
    if (display == nullptr || own.display == nullptr)
    {
        std::cerr << "no X display" << std::endl;
        std::_Exit (2);
    }
    const auto gone = GoneWindow (own.display);
    // A handler that calls itself may loop forever (a tail call) rather than overflow the stack.
    alarm (10);
    const auto process_handler = XSetErrorHandler (CountError);

    XErrorHandler library_saved = nullptr;
    {
        XErrorTrap first (display);
        library_saved = XSetErrorHandler (LibrarysOwn);
    }
    XSetErrorHandler (library_saved);

    bool caught_own = false;
    {
        XErrorTrap second (display);
        QueryTree (own.display, gone);
        XSync (own.display, False);
        QueryTree (display, GoneWindow (display));
        caught_own = second.Failed();
    }
    const int reached = reached_before.load();
    const auto left_in_place = XSetErrorHandler (process_handler);
    alarm (0);

    std::cerr << "errors that reached the handler before: " << reached << std::endl;
    if (! caught_own)
        std::cerr << "the trap missed its own error" << std::endl;
    if (left_in_place != CountError)
        std::cerr << "the handler before was not put back" << std::endl;
    // Without static destructors: main has not ended JUCE, whose singletons they would outlive.
    std::_Exit (reached == 1 && caught_own && left_in_place == CountError ? 0 : 1);
}

TEST (XErrorTrap, OthersErrorsStillReachTheHandlerBeforeOnceAnotherLibraryPutTheTrapsHandlerBack)
{
    // In a child process: a handler that calls itself would overflow the stack or never return.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (AfterAnotherLibraryPutTheTrapsHandlerBackAndExit(), ::testing::ExitedWithCode (0), "");
}

} // namespace
