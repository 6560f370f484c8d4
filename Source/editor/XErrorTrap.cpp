// Before JUCE's header: its X11 part (Xlib and JUCE's table of Xlib's functions). Elsewhere
// than on X11 the define does nothing.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

#include <algorithm>
#include <mutex>
#include <vector>

struct XErrorTrap::State
{
    ::Display* display;
    unsigned long first_request;
    bool failed;
};

namespace
{
/** The traps that live, and the handler that was there before the first of them. Xlib calls
    its error handler on whichever thread reads an error, on any display connection of the
    process (a host's, another plug-in's): the handler sees the traps only under the lock, and a
    trap leaves the list before it is freed. Never destroyed: an error may come in while the
    process exits. */
struct traps_t
{
    std::mutex mutex;
    std::vector<XErrorTrap::State*> living;
    XErrorHandler previous = nullptr;
};

traps_t& traps()
{
    static auto* const all = new traps_t;
    return *all;
}

int note_error (::Display* display, XErrorEvent* event)
{
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard lock (traps().mutex);
        // The innermost trap on that display, with the request among its own.
        for (auto trap = traps().living.rbegin(); trap != traps().living.rend(); ++trap)
            if ((*trap)->display == display && event->serial >= (*trap)->first_request)
            {
                (*trap)->failed = true;
                return 0;
            }
        previous = traps().previous;
    }
    // Not ours: the handler that was there before decides, as it would have without us. Called
    // outside the lock: it may take its own, or end the process. Never this one again: it would
    // call itself until the stack ends.
    return previous != nullptr && previous != note_error ? previous (display, event) : 0;
}
} // namespace

XErrorTrap::XErrorTrap (_XDisplay* display)
{
    auto& x = *juce::X11Symbols::getInstance();
    // The errors of requests made before are not ours: they reach the handler there now.
    x.xSync (display, False);
    state = std::make_unique<State> (State { display, NextRequest (display), false });
    const std::lock_guard lock (traps().mutex);
    traps().living.push_back (state.get());
    // Under the lock: an error read meanwhile on another thread finds the handler before.
    // Another library may have saved ours while a trap lived and put it back after the last one
    // ended: then the handler before is still the one kept then, not ours.
    if (traps().living.size() == 1)
        if (const auto before = x.xSetErrorHandler (note_error); before != note_error)
            traps().previous = before;
}

XErrorTrap::~XErrorTrap()
{
    auto& x = *juce::X11Symbols::getInstance();
    x.xSync (state->display, False);
    const std::lock_guard lock (traps().mutex);
    std::erase (traps().living, state.get());
    if (traps().living.empty())
        x.xSetErrorHandler (traps().previous);
}

bool XErrorTrap::Failed()
{
    juce::X11Symbols::getInstance()->xSync (state->display, False);
    const std::lock_guard lock (traps().mutex);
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
