#pragma once

/** The X input focus (the window that gets the keys), asked and set on JUCE's connection to
    the display. Every request's errors are trapped (a window may go at any time): they never
    reach the host. Elsewhere than on X11 there is no window and nothing is done. */
namespace x_input_focus
{
/** An X window's id; 0 for none. */
using window_t = unsigned long;

/** Where the keys go, and where they go when that window is hidden (XSetInputFocus's revert_to). */
struct focus_t
{
    window_t window = 0;
    int revert_to = 0;
};

/** The focus now; no window when it is on none, or on whichever window the pointer is in. */
focus_t current();

/** Whether `window` is `ancestor` itself or lies inside it. */
bool within (window_t window, window_t ancestor);

/** Whether `window` lies inside another program's window rather than being a top-level window of
    its own: its parent is not the root, and no window manager marked it as a client (WM_STATE). */
bool embedded (window_t window);

/** XSetInputFocus's revert_to that JUCE uses: to the window's parent. */
constexpr int revert_to_parent = 2;

/** Gives the focus to its window if that window still exists and is viewable; whether it did. */
bool give (focus_t focus);

/** Gives the keys back to a host's window as a window manager gives them, if that window still
    exists and is viewable; whether it did. A top-level that follows the focus protocol
    (WM_TAKE_FOCUS, as GTK's do) is offered the focus with the server's time, and its toolkit
    puts it where it takes keys (GTK's focus window inside): set on the top-level alone, the
    focus would stay there, where such a host ignores keys. Any other window gets the focus.
    `clock`: a window of ours whose property changes JUCE has asked for, to read the time. */
bool hand_back (focus_t focus, window_t clock);
} // namespace x_input_focus
