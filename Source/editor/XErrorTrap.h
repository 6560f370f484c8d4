#pragma once

#include <memory>

struct _XDisplay; // Xlib's Display, without Xlib's macros

/** Keeps the X errors of this plug-in's own requests away from the host. Inside a host, the
    host's error handler sees every error of the process, and a default one ends it: while a
    trap lives, the errors of the requests made on its display are caught here instead, and
    any other error still goes to the handler that was there before. Traps are set and ended
    on the message thread; Xlib calls the handler on whichever thread reads an error, on any
    display connection of the process, and it is safe there. */
class XErrorTrap
{
public:
    /** Sets the trap for the requests made on `display` from now on. */
    explicit XErrorTrap (_XDisplay* display);
    ~XErrorTrap();

    XErrorTrap (const XErrorTrap&) = delete;
    XErrorTrap& operator= (const XErrorTrap&) = delete;

    /** Whether one of the requests made so far failed, once the server has answered them all. */
    bool Failed();

    struct State;

private:
    std::unique_ptr<State> state;
};
