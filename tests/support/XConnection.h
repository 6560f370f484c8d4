#pragma once

#include <X11/Xlib.h>

/** A test's own connection to the X display its windows are on, closed when it goes. */
struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) {}
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

    Display* display;
};
