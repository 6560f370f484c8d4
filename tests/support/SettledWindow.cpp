/*
 * Pumps the message loop in 10 ms steps and, over its own X connection, reads where and how large
 * the display shows the peer's window. It compares that size with the peer's and the component's
 * bounds, restarting the quiet clock whenever they disagree or the shown area or peer size
 * changes, so true needs agreement held for `quietMs`.
 */
#include "SettledWindow.h"

#include "MessageLoop.h"
#include "XConnection.h"

#include <optional>

namespace
{
/** Where the display shows a window and how large (screen coordinates); nothing until the
    window manager has mapped it. */
std::optional<juce::Rectangle<int>> AreaOn (Display* display, Window window)
{
    XWindowAttributes attributes;
    if (display == nullptr || XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's origin to the root gives its place in screen coordinates.
    if (XTranslateCoordinates (display, window, attributes.root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
}
} // namespace

bool WaitUntilWindowSettles (juce::Component& topLevel, int quietMs, int timeoutMs)
{
    XConnection connection;
    if (connection.display == nullptr)
    {
        ADD_FAILURE() << "no X display to see the window on";
        return false;
    }
    const auto start = juce::Time::getMillisecondCounter();
    auto quiet_since = start;
    std::optional<juce::Rectangle<int>> last_displayed;
    juce::Rectangle<int> last_size;
    for (;;)
    {
        Pump (10);
        const auto now = juce::Time::getMillisecondCounter();
        auto* peer = topLevel.getPeer();
        const auto displayed = peer != nullptr ? AreaOn (connection.display, (Window) (juce::pointer_sized_uint) peer->getNativeHandle())
                                               : std::nullopt;
        const auto size = peer != nullptr ? peer->getBounds().withZeroOrigin() : juce::Rectangle<int>();
        // Only sizes are compared; a window shown at (100, 50) sized 400 x 300 agrees with a peer
        // of 400 x 300 anywhere.
        const bool agreed = displayed.has_value() && displayed->withZeroOrigin() == size && topLevel.getLocalBounds() == size;
        if (! agreed || displayed != last_displayed || size != last_size)
            quiet_since = now;
        last_displayed = displayed;
        last_size = size;
        // Unsigned subtraction keeps elapsed time right across a counter wrap.
        if (agreed && now - quiet_since >= (juce::uint32) quietMs)
            return true;
        if (now - start >= (juce::uint32) timeoutMs)
            return false;
    }
}
