// A test program is the host of what it shows: an X error that is not its own (a window the
// window manager destroyed while JUCE walked up the window tree from its own window) is noted
// and passed over, as hosts do, instead of ending the program.
#include "XErrors.h"

#include <gtest/gtest.h>

// Last: the X headers' macros (None, Bool) break GoogleTest's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XConnection.h"

namespace
{
/** The display connection JUCE's windows use. */
Display* JucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

TEST (XErrors, AStrayErrorOnJucesDisplayIsNotedAndTheProgramGoesOn)
{
    auto* display = JucesDisplay();
    ASSERT_NE (display, nullptr) << "JUCE has no X display";
    const auto gone = GoneWindow (display);
    const int before = x_errors::Stray();

    QueryTree (display, gone);
    XSync (display, False);

    EXPECT_EQ (x_errors::Stray(), before + 1);
}

TEST (XErrors, ATrapGivesATestTheErrorsOfItsOwnRequests)
{
    auto* display = JucesDisplay();
    ASSERT_NE (display, nullptr) << "JUCE has no X display";
    const auto gone = GoneWindow (display);
    const int before = x_errors::Stray();

    x_errors::Trap trap (display);
    QueryTree (display, gone);

    EXPECT_EQ (trap.Codes(), std::vector<int> { BadWindow });
    EXPECT_EQ (x_errors::Stray(), before);
}
} // namespace
