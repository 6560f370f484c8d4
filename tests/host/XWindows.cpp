/*
 * Captures areas of the screen and watches for redraws of a window and every window inside it,
 * from outside the plug-in. RedrawWatch walks the window tree once on construction, creates one
 * Damage object per drawable window while trapping X errors, and counts the watch complete only
 * when no error was raised. Take flushes the connection, drains every queued event, keeps only
 * damage notifications and moves each area into screen coordinates. The destructor destroys the
 * damage objects and syncs before the connection goes away with the state.
 */
#include "XWindows.h"

#include "XConnection.h"
#include "XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace x_windows
{
namespace
{
// Depth first, parent before children, so index 0 is always the window passed in. If XQueryTree
// fails, that window stays in the list but its children are not walked.
void CollectWindows (Display* display, Window window, std::vector<Window>& all)
{
    all.push_back (window);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        CollectWindows (display, children[i], all);
    if (children != nullptr)
        XFree (children);
}
} // namespace

juce::Image Capture (juce::Rectangle<int> area)
{
    return CaptureXArea (0, area); // the root window: the whole screen
}

struct RedrawWatch::State
{
    XConnection connection;
    int event_base = 0;
    int error_base = 0;
    std::vector<Window> windows;
    std::vector<Damage> damages;
    bool complete = false; // every window of the tree is watched
};

RedrawWatch::RedrawWatch (void* window) : state (std::make_unique<State>())
{
    auto* display = state->connection.display;
    // Without a display or the Damage extension no damages are created, so Usable reports false.
    if (display == nullptr || ! XDamageQueryExtension (display, &state->event_base, &state->error_base))
        return;
    // Errors raised while the tree is walked and the damages created are collected here; any code
    // left in it keeps complete false.
    x_errors::Trap trap (display);
    CollectWindows (display, (Window) (juce::pointer_sized_uint) window, state->windows);
    for (auto w : state->windows)
    {
        XWindowAttributes attributes;
        // Only InputOutput windows can be drawn into, so InputOnly windows get no damage object.
        if (XGetWindowAttributes (display, w, &attributes) != 0 && attributes.c_class == InputOutput)
            state->damages.push_back (XDamageCreate (display, w, XDamageReportRawRectangles));
    }
    state->complete = trap.Codes().empty();
}

RedrawWatch::~RedrawWatch()
{
    if (auto* display = state->connection.display)
    {
        for (auto d : state->damages)
            XDamageDestroy (display, d);
        XSync (display, False);
    }
}

bool RedrawWatch::Usable() const noexcept
{
    return state->complete && ! state->damages.empty();
}

std::vector<juce::Rectangle<int>> RedrawWatch::Take()
{
    std::vector<juce::Rectangle<int>> areas;
    auto* display = state->connection.display;
    if (display == nullptr)
        return areas;
    // Syncing first gets damage events for drawing already done into the queue before it is
    // drained.
    XSync (display, False);
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        // The Damage event type is offset by the event base reported by XDamageQueryExtension;
        // every other event is dropped.
        if (event.type != state->event_base + XDamageNotify)
            continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&> (event);
        // The area is in the drawable's own coordinates: move it to the screen's.
        int x = 0, y = 0;
        Window child = 0;
        // A drawable whose place on the screen cannot be translated is reported as a test failure
        // instead of being returned.
        if (XTranslateCoordinates (display, damage.drawable, DefaultRootWindow (display), damage.area.x, damage.area.y, &x, &y, &child) == 0)
            ADD_FAILURE() << "a redrawn window went before its place on the screen could be read";
        else
            areas.emplace_back (x, y, damage.area.width, damage.area.height);
    }
    return areas;
}
} // namespace x_windows
