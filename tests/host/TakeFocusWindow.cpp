/*
 * Stands in for a GTK host's top-level window under a window manager. The constructor builds the
 * top-level and an input-only focus child, waits until the window manager has managed it, and then
 * starts a thread that reads every event on the display connection. That thread counts
 * WM_TAKE_FOCUS offers and, toolkit_delay after an offer, moves the focus to the focus child; it
 * also records the keys pressed in the child. The public methods share the connection with the
 * thread under State's mutex, while FocusedWindow and ActiveWindow each open a connection of their
 * own for a single query.
 */
#include "TakeFocusWindow.h"

#include "XConnection.h"
#include "XErrors.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
/** How long the window's toolkit takes to move the focus to its focus child once offered it:
    longer than a click of the tests (a press 100 ms after the pointer's move, a release 50 ms
    later), so that the press always comes first, as it often does in a busy host. */
constexpr auto toolkit_delay = std::chrono::milliseconds (400);

// Asks for zero bytes of the property, because only its existence matters; a returned type of None
// means the window lacks it.
bool HasProperty (Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                           &left, &data)
                           == Success
                       && type != None;
    if (data != nullptr)
        XFree (data);
    return found;
}
} // namespace

struct TakeFocusWindow::State
{
    XConnection connection;
    Window top_level = 0;
    Window focus_child = 0;
    Atom protocols = None;
    Atom take_focus = None;
    bool managed = false;

    std::mutex mutex; // the connection is the thread's once it runs, but for these
    std::vector<KeySym> keys;
    int offers = 0;
    std::atomic<bool> stop { false };
    std::thread thread;

    void Run()
    {
        auto* d = connection.display;
        // A pending focus move: when it becomes due, and the X timestamp of the offer that caused
        // it.
        std::optional<std::pair<std::chrono::steady_clock::time_point, Time>> move;
        while (! stop)
        {
            pollfd descriptor { ConnectionNumber (d), POLLIN, 0 };
            // Waits at most 5 ms, so that stop is checked and a due move runs even when no events
            // arrive.
            poll (&descriptor, 1, 5);
            // The lock is held while reading events so that Adopt, OnScreen and the others never
            // use the connection at the same time.
            const std::lock_guard lock (mutex);
            while (XPending (d) > 0)
            {
                XEvent event;
                XNextEvent (d, &event);
                if (event.type == ClientMessage && event.xclient.window == top_level && event.xclient.message_type == protocols
                    && (Atom) event.xclient.data.l[0] == take_focus)
                {
                    ++offers;
                    // A later offer replaces one that is still pending, so only the latest offer
                    // counts: offers at 0 ms and 100 ms give a single move at 500 ms.
                    move.emplace (std::chrono::steady_clock::now() + toolkit_delay, (Time) event.xclient.data.l[1]);
                }
                else if (event.type == KeyPress && event.xkey.window == focus_child)
                    keys.push_back (XLookupKeysym (&event.xkey, 0));
            }
            if (move && std::chrono::steady_clock::now() >= move->first)
            {
                // As GTK does at the offer: the focus child, at the offer's time.
                x_errors::Trap trap (d);
                // Passes the offer's timestamp rather than CurrentTime; the server ignores the
                // request if that time is earlier than the display's last focus change. Errors are
                // trapped, for instance while the child is not viewable.
                XSetInputFocus (d, focus_child, RevertToParent, move->second);
                XSync (d, False);
                move.reset();
            }
        }
    }
};

// With no display the constructor returns early, leaving top_level at 0, no thread, and Managed
// false.
TakeFocusWindow::TakeFocusWindow (juce::Rectangle<int> area, const char* title, Window owner) : state (std::make_unique<State>())
{
    auto* d = state->connection.display;
    if (d == nullptr)
        return;
    x_errors::Trap trap (d);
    state->protocols = XInternAtom (d, "WM_PROTOCOLS", False);
    state->take_focus = XInternAtom (d, "WM_TAKE_FOCUS", False);
    const auto delete_window = XInternAtom (d, "WM_DELETE_WINDOW", False);
    const auto wm_state = XInternAtom (d, "WM_STATE", False);

    XSetWindowAttributes attributes {};
    attributes.background_pixel = WhitePixel (d, DefaultScreen (d));
    attributes.event_mask = StructureNotifyMask | FocusChangeMask;
    state->top_level = XCreateWindow (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                                      (unsigned) area.getHeight(), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWEventMask, &attributes);
    XStoreName (d, state->top_level, title);
    Atom protocols[] { state->take_focus, delete_window };
    // Listing WM_TAKE_FOCUS together with an input hint of True is the focus model GTK top-levels
    // use.
    XSetWMProtocols (d, state->top_level, protocols, 2);
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints (d, state->top_level, &hints);
    XSizeHints size {};
    // USPosition and USSize ask the window manager to honour the given place and size.
    size.flags = USPosition | USSize;
    size.x = area.getX();
    size.y = area.getY();
    size.width = area.getWidth();
    size.height = area.getHeight();
    XSetWMNormalHints (d, state->top_level, &size);
    if (owner != 0)
        XSetTransientForHint (d, state->top_level, owner);

    // GTK's focus window: input-only, outside the visible area, taking the keys.
    XSetWindowAttributes focus_attributes {};
    focus_attributes.event_mask = KeyPressMask;
    // A 1 by 1 window at (-1, -1) lies wholly outside its parent's visible area, yet it can still
    // hold the focus and get keys.
    state->focus_child = XCreateWindow (d, state->top_level, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                        CWEventMask, &focus_attributes);
    // The child is mapped first so that it is viewable as soon as the top-level is.
    XMapWindow (d, state->focus_child);
    XMapWindow (d, state->top_level);
    XSync (d, False);

    const auto start = std::chrono::steady_clock::now();
    // The window manager sets WM_STATE once it manages the window, so this polls for that property
    // for up to 10 s.
    while (! state->managed && std::chrono::steady_clock::now() - start < std::chrono::seconds (10))
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        state->managed = HasProperty (d, state->top_level, wm_state);
    }
    // Any X error during setup also counts as unmanaged.
    state->managed = state->managed && trap.Codes().empty();
    // The thread starts only after setup; from here on the connection is used only under the
    // mutex.
    state->thread = std::thread ([s = state.get()] { s->Run(); });
}

TakeFocusWindow::~TakeFocusWindow()
{
    // The thread is not joinable when there was no display, since it was never started.
    if (state->thread.joinable())
    {
        state->stop = true;
        state->thread.join();
    }
    // Destroying the top-level also destroys its subwindows, including the focus child and any
    // adopted window.
    if (auto* d = state->connection.display; d != nullptr && state->top_level != 0)
    {
        XDestroyWindow (d, state->top_level);
        XSync (d, False);
    }
}

bool TakeFocusWindow::Managed() const noexcept
{
    return state->managed;
}

Window TakeFocusWindow::TopLevel() const noexcept
{
    return state->top_level;
}

Window TakeFocusWindow::FocusChild() const noexcept
{
    return state->focus_child;
}

void TakeFocusWindow::Adopt (Window child)
{
    const std::lock_guard lock (state->mutex);
    auto* d = state->connection.display;
    x_errors::Trap trap (d);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry (d, child, &root, &x, &y, &width, &height, &border, &depth);
    XReparentWindow (d, child, state->top_level, 0, 0);
    XResizeWindow (d, state->top_level, width, height);
    XSync (d, False);
    // Reports any trapped X error codes as a non-fatal test failure.
    EXPECT_EQ (trap.Codes(), std::vector<int>()) << "the view's holder could not be moved into the top-level";
}

juce::Point<int> TakeFocusWindow::OnScreen (juce::Point<int> inside) const
{
    const std::lock_guard lock (state->mutex);
    auto* d = state->connection.display;
    int x = 0, y = 0;
    Window child = 0;
    // Translating to the root window includes the offset added by the window manager's frame.
    XTranslateCoordinates (d, state->top_level, DefaultRootWindow (d), inside.x, inside.y, &x, &y, &child);
    return { x, y };
}

std::vector<KeySym> TakeFocusWindow::TakeKeyPresses()
{
    {
        const std::lock_guard lock (state->mutex);
        // XSync makes the server process every request sent so far; the 20 ms sleep then gives the
        // thread, which polls every 5 ms, time to read the resulting key events.
        XSync (state->connection.display, False);
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (20)); // the thread reads what came
    const std::lock_guard lock (state->mutex);
    return std::exchange (state->keys, {});
}

int TakeFocusWindow::Offers() const
{
    const std::lock_guard lock (state->mutex);
    return state->offers;
}

Window FocusedWindow()
{
    XConnection connection;
    Window focused = 0;
    int revert = 0;
    // Without a display this returns 0.
    if (connection.display != nullptr)
        XGetInputFocus (connection.display, &focused, &revert);
    return focused;
}

Window ActiveWindow()
{
    XConnection connection;
    auto* d = connection.display;
    if (d == nullptr)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    // Reads one 32-bit WINDOW item; Xlib hands format-32 data back as longs, hence the unsigned
    // long read.
    if (XGetWindowProperty (d, DefaultRootWindow (d), XInternAtom (d, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                            &type, &format, &items, &left, &data)
            == Success
        && data != nullptr && items == 1)
        active = (Window) *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return active;
}
