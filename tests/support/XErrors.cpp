#include "XErrors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

struct x_errors::Trap::State
{
    Display* display;
    unsigned long first_request;
    std::vector<int> codes;
};

namespace
{
std::atomic<int> stray { 0 };

/** Never destroyed: an error may arrive from another thread while the program exits. */
struct traps_t
{
    std::mutex mutex;
    std::vector<x_errors::Trap::State*> all;
};

traps_t& traps()
{
    static auto* const all = new traps_t;
    return *all;
}

/** Caught by a trap on the display that made the request, or else noted on stderr; never fatal. */
int NoteError (Display* display, XErrorEvent* event)
{
    {
        const std::lock_guard lock (traps().mutex);
        for (auto* trap : traps().all)
            if (trap->display == display && event->serial >= trap->first_request)
            {
                trap->codes.push_back (event->error_code);
                return 0;
            }
    }
    ++stray;
    char error[128] = {};
    char request[64] = {};
    XGetErrorText (display, event->error_code, error, sizeof (error));
    XGetErrorDatabaseText (display, "XRequest", std::to_string (event->request_code).c_str(), "an extension's request", request,
                           sizeof (request));
    std::fprintf (stderr, "X error noted and passed over, as hosts do: %s, request %d (%s), resource 0x%lx\n", error,
                  event->request_code, request, event->resourceid);
    return 0;
}

// Before main, before any display is opened: one handler holds for every connection of the
// process, a loaded plug-in's included.
[[maybe_unused]] const XErrorHandler xlib_default = XSetErrorHandler (NoteError);
} // namespace

namespace x_errors
{
int Stray()
{
    return stray.load();
}

Trap::Trap (_XDisplay* display) : state (std::make_unique<State> (State { display, NextRequest (display), {} }))
{
    const std::lock_guard lock (traps().mutex);
    traps().all.push_back (state.get());
}

Trap::~Trap()
{
    XSync (state->display, False); // the errors of this trap's requests come to it, not to the next handler
    const std::lock_guard lock (traps().mutex);
    std::erase (traps().all, state.get());
}

std::vector<int> Trap::Codes()
{
    XSync (state->display, False);
    const std::lock_guard lock (traps().mutex);
    return state->codes;
}
} // namespace x_errors
