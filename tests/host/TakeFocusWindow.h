#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** A host's top-level window as GTK 2 and GTK 3 make one under a window manager: managed by
    it (framed and activated), following the focus protocol (WM_TAKE_FOCUS, input hint set),
    with an input-only focus child that gets the keys. When the window manager offers it the
    focus (WM_TAKE_FOCUS), the window moves the focus to its focus child a little later, as a
    toolkit's main loop does: a click that made the window manager offer it the focus reaches
    the windows inside first. Focused by hand (XSetInputFocus alone) it keeps the focus on
    itself, where no key counts. It runs on a thread with a display connection of its own. */
class TakeFocusWindow
{
public:
    using Window = unsigned long; // Xlib's, without Xlib's macros that break GoogleTest's headers
    using KeySym = unsigned long;

    /** Opens the window at a place of the screen (its frame may shift it), a transient window
        of `owner` if one is given, and waits until the window manager has managed it. */
    TakeFocusWindow (juce::Rectangle<int> area, const char* title, Window owner = 0);
    ~TakeFocusWindow();

    TakeFocusWindow (const TakeFocusWindow&) = delete;
    TakeFocusWindow& operator= (const TakeFocusWindow&) = delete;

    bool Managed() const noexcept;
    Window TopLevel() const noexcept;
    Window FocusChild() const noexcept;

    /** Moves a window (the host's holder of a plug-in view) into this one, at its top-left
        corner, and fits this one to its size. */
    void Adopt (Window child);

    /** Where a point of the top-level's inside is on the screen. */
    juce::Point<int> OnScreen (juce::Point<int> inside) const;

    /** The keys (key symbols) pressed in the focus child since the last call. */
    std::vector<KeySym> TakeKeyPresses();

    /** How often the window manager (or anyone else) offered the focus so far. */
    int Offers() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

/** The window that holds the display's input focus now (asked on a connection of its own). */
unsigned long FocusedWindow();

/** The window the window manager marks as the active one (_NET_ACTIVE_WINDOW); 0 for none. */
unsigned long ActiveWindow();
