// Before JUCE's header: its X11 part (Xlib and JUCE's table of Xlib's functions). Elsewhere
// than on X11 the define does nothing.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

struct XErrorTrap::State
{
    ::Display* display;
    unsigned long first_request;
    bool failed;
    XErrorHandler previous;
    State* outer; // a trap set while this one lived
};

namespace
{
XErrorTrap::State* innermost = nullptr;

int note_error (::Display* display, XErrorEvent* event)
{
    if (innermost == nullptr)
        return 0; // set again by a library that had saved it while a trap lived: no one to ask
    for (auto* trap = innermost; trap != nullptr; trap = trap->outer)
        if (trap->display == display && event->serial >= trap->first_request)
        {
            trap->failed = true;
            return 0;
        }
    // Not ours: the handler that was there before decides, as it would have without us.
    auto* outermost = innermost;
    while (outermost->outer != nullptr)
        outermost = outermost->outer;
    return outermost->previous != nullptr ? outermost->previous (display, event) : 0;
}
} // namespace

XErrorTrap::XErrorTrap (_XDisplay* display)
{
    auto& x = *juce::X11Symbols::getInstance();
    // The errors of requests made before are not ours: they reach the handler there now.
    x.xSync (display, False);
    state = std::make_unique<State> (State { display, NextRequest (display), false, nullptr, innermost });
    state->previous = x.xSetErrorHandler (note_error);
    innermost = state.get();
}

XErrorTrap::~XErrorTrap()
{
    auto& x = *juce::X11Symbols::getInstance();
    x.xSync (state->display, False);
    innermost = state->outer;
    x.xSetErrorHandler (state->previous);
}

bool XErrorTrap::Failed()
{
    juce::X11Symbols::getInstance()->xSync (state->display, False);
    return state->failed;
}

#else

struct XErrorTrap::State
{
};

XErrorTrap::XErrorTrap (_XDisplay*) {}
XErrorTrap::~XErrorTrap() = default;
bool XErrorTrap::Failed() { return false; }

#endif
