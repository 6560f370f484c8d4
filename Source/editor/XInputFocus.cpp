// Before JUCE's header: its X11 part (Xlib and JUCE's table of Xlib's functions). Elsewhere
// than on X11 the define does nothing.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/XInputFocus.h"

#include "editor/XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>

namespace x_input_focus
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

/** The window's parent, and the root it is under; 0 for the root itself, or a window gone. */
window_t parent_of (::Display* d, window_t window, window_t& root)
{
    ::Window found_root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (juce::X11Symbols::getInstance()->xQueryTree (d, window, &found_root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        juce::X11Symbols::getInstance()->xFree (children);
    root = found_root;
    return parent;
}

::Atom atom (::Display* d, const char* name)
{
    return juce::X11Symbols::getInstance()->xInternAtom (d, name, False);
}

/** Whether a window manager handles the window (WM_STATE) and it asks to be offered the focus
    (WM_TAKE_FOCUS among its WM_PROTOCOLS). */
bool takes_focus_offers (::Display* d, window_t window)
{
    auto& x = *juce::X11Symbols::getInstance();
    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    bool managed = x.xGetWindowProperty (d, window, atom (d, "WM_STATE"), 0, 0, False, AnyPropertyType, &type, &format, &items,
                                         &left, &data)
                       == Success
                   && type != None;
    if (data != nullptr)
        x.xFree (std::exchange (data, nullptr));
    if (! managed)
        return false;

    bool offers = false;
    if (x.xGetWindowProperty (d, window, atom (d, "WM_PROTOCOLS"), 0, 64, False, XA_ATOM, &type, &format, &items, &left, &data)
            == Success
        && type == XA_ATOM && format == 32 && data != nullptr)
    {
        const auto take_focus = atom (d, "WM_TAKE_FOCUS");
        const auto* protocols = reinterpret_cast<const unsigned long*> (data);
        offers = std::find (protocols, protocols + items, take_focus) != protocols + items;
    }
    if (data != nullptr)
        x.xFree (data);
    return offers;
}

/** Whether the window wants the focus set on it (its input hint, true when it gives none). */
bool takes_input (::Display* d, window_t window)
{
    auto& x = *juce::X11Symbols::getInstance();
    auto* hints = x.xGetWMHints (d, window);
    const bool input = hints == nullptr || (hints->flags & InputHint) == 0 || hints->input != False;
    if (hints != nullptr)
        x.xFree (hints);
    return input;
}

/** The server's time now, as toolkits read it: a property of `clock` changed by nothing, and
    the time of the change's notice. CurrentTime when no notice came. */
::Time server_time (::Display* d, window_t clock)
{
    auto& x = *juce::X11Symbols::getInstance();
    if (clock == 0)
        return CurrentTime;
    const auto property = atom (d, "_ZELTH_TIME");
    x.xChangeProperty (d, clock, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    x.xSync (d, False);
    ::Time time = CurrentTime;
    XEvent event;
    // Our notice is the last one; JUCE has no use for the others on an embedded window.
    while (x.xCheckTypedWindowEvent (d, clock, PropertyNotify, &event))
        if (event.xproperty.atom == property)
            time = event.xproperty.time;
    return time;
}
} // namespace

focus_t current()
{
    auto* d = display();
    if (d == nullptr)
        return {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window window = 0;
    int revert_to = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (d, &window, &revert_to);
    if (window == None || window == PointerRoot)
        return {};
    return { window, revert_to };
}

bool within (window_t window, window_t ancestor)
{
    auto* d = display();
    if (d == nullptr || window == 0 || ancestor == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XErrorTrap trap (d);
    window_t root = 0;
    for (auto w = window; w != 0; w = parent_of (d, w, root))
        if (w == ancestor)
            return true;
    return false;
}

bool embedded (window_t window)
{
    auto* d = display();
    if (d == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();
    XErrorTrap trap (d);
    window_t root = 0;
    const auto parent = parent_of (d, window, root);
    if (parent == 0 || parent == root)
        return false;

    const auto wm_state = x.xInternAtom (d, "WM_STATE", True);
    if (wm_state == None)
        return true; // no window manager has marked any window
    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const bool marked = x.xGetWindowProperty (d, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &items, &left, &data)
                            == Success
                        && type != None;
    if (data != nullptr)
        x.xFree (data);
    return ! marked && ! trap.Failed();
}

namespace
{
/** give, and hand_back when `offer` is set. */
bool put_focus (focus_t focus, window_t clock, bool offer)
{
    auto* d = display();
    if (d == nullptr || focus.window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();
    XErrorTrap trap (d);
    XWindowAttributes attributes {};
    if (x.xGetWindowAttributes (d, focus.window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    if (! offer || ! takes_focus_offers (d, focus.window))
    {
        // Now rather than at a user's event time: the request that this answers came after it.
        x.xSetInputFocus (d, focus.window, focus.revert_to, CurrentTime);
        return ! trap.Failed();
    }

    // As a window manager does (ICCCM 4.1.7): the focus set if the input hint asks for it, and
    // the offer, both at the server's time, which the toolkit's own request then uses.
    const auto time = server_time (d, clock);
    if (takes_input (d, focus.window))
        x.xSetInputFocus (d, focus.window, revert_to_parent, time);
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = focus.window;
    message.xclient.message_type = atom (d, "WM_PROTOCOLS");
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long) atom (d, "WM_TAKE_FOCUS");
    message.xclient.data.l[1] = (long) time;
    x.xSendEvent (d, focus.window, False, NoEventMask, &message);
    return ! trap.Failed();
}
} // namespace

bool give (focus_t focus)
{
    return put_focus (focus, 0, false);
}

bool hand_back (focus_t focus, window_t clock)
{
    return put_focus (focus, clock, true);
}
#else
focus_t current() { return {}; }
bool within (window_t, window_t) { return false; }
bool embedded (window_t) { return false; }
bool give (focus_t) { return false; }
bool hand_back (focus_t, window_t) { return false; }
#endif
} // namespace x_input_focus
