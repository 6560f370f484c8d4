#pragma once

#include <juce_graphics/juce_graphics.h>

// Before the X headers, whose macros (None, Bool) break GoogleTest's.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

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

/** An id that no longer names a window: made and destroyed again. */
inline Window GoneWindow (Display* display)
{
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (display, window);
    XSync (display, False);
    return window;
}

/** What JUCE asks of the windows above its own. */
inline void QueryTree (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree (children);
}

/** A black RGB picture of an area's size (at least 1 x 1). */
inline juce::Image BlankPicture (juce::Rectangle<int> area)
{
    return juce::Image (juce::Image::RGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true,
                        juce::SoftwareImageType());
}

/** What the X server shows of an area of a window (0: the root, the whole screen), as an RGB
    picture. A black one and a failed test when it cannot be read: a picture that could not be
    taken must not pass for one that shows nothing. */
inline juce::Image CaptureXArea (Drawable drawable, juce::Rectangle<int> area)
{
    auto picture = BlankPicture (area);
    XConnection connection;
    if (connection.display == nullptr)
    {
        ADD_FAILURE() << "no X display to take a picture from";
        return picture;
    }
    XSync (connection.display, False);
    if (drawable == 0)
        drawable = DefaultRootWindow (connection.display);
    auto* image = XGetImage (connection.display, drawable, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                             (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        ADD_FAILURE() << "the X server gave no picture of " << area.toString() << " of window 0x" << std::hex << drawable;
        return picture;
    }
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                                    (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (image);
    return picture;
}
