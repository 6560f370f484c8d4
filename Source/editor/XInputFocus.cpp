// Before JUCE's header: its X11 part (Xlib and JUCE's table of Xlib's functions). Elsewhere
// than on X11 the define does nothing.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/XInputFocus.h"

#include "editor/XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

bool give (focus_t focus)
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
    // Now rather than at a user's event time: the request that this answers came after it.
    x.xSetInputFocus (d, focus.window, focus.revert_to, CurrentTime);
    return ! trap.Failed();
}
#else
focus_t current() { return {}; }
bool within (window_t, window_t) { return false; }
bool embedded (window_t) { return false; }
bool give (focus_t) { return false; }
#endif
} // namespace x_input_focus
