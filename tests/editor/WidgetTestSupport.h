#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace juce
{
// JUCE's Linux message loop step; the host's event loop calls it in real life.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace widget_test
{
/** Lets the message loop run until `done` or for at most `milliseconds`. */
inline bool PumpUntil (const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

/** A mouse event of the main pointer on `component` as JUCE would hand it over. */
inline juce::MouseEvent MouseEventOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                      int clicks, juce::Point<float> downAt, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, clicks,
                             dragged);
}

/** An opaque picture of one colour. */
inline juce::Image Filled (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** Paints `component` (not its window) over an opaque black picture of its size. */
inline juce::Image PaintOverBlack (juce::Component& component)
{
    auto image = Filled (juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), juce::Colours::black);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}
/** A real window on the display holding one widget, so the system pointer can hover it. */
class WidgetWindow
{
public:
    /** The widgets keep their bounds, which are taken inside the window. */
    explicit WidgetWindow (std::initializer_list<juce::Component*> widgets)
    {
        juce::Rectangle<int> area { 0, 0, 1, 1 };
        for (auto* widget : widgets)
        {
            area = area.getUnion (widget->getBounds());
            holder.addAndMakeVisible (widget);
        }
        holder.setSize (area.getRight() + 40, area.getBottom() + 40);
        holder.setOpaque (true);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&holder, true);
        window.setTopLeftPosition (100, 100);
        // Put on the display only now, at its full size: a window made there at once keeps the
        // size limits of its first, default size.
        window.addToDesktop();
        window.setVisible (true);
        PumpUntil ([this] { return holder.isShowing(); });
        // The window manager places the window afresh; wait until it stays put.
        auto last = holder.getScreenPosition();
        PumpUntil ([this, &last]
                   {
                       PumpUntil ([] { return false; }, 150);
                       const auto now = holder.getScreenPosition();
                       return std::exchange (last, now) == now;
                   });
    }
    ~WidgetWindow()
    {
        window.clearContentComponent();
        holder.removeAllChildren();
    }

    /** Moves the pointer to a point of `target` (its own coordinates) and waits until
        `arrived`. The system pointer is warped there (JUCE asks the system where it is when it
        tests for hovering) and the window's peer is told of the move, as the X event loop
        would tell it; a warp alone is not reliably reported by the X server. */
    bool MovePointerTo (juce::Component& target, juce::Point<int> local, const std::function<bool()>& arrived)
    {
        return MovePointer (target, local, arrived);
    }

    /** Moves the pointer off the widgets, onto the window's empty corner. */
    bool MovePointerAway (const std::function<bool()>& left) { return MovePointer (holder, { 3, 3 }, left); }

    // The pointer is shared by every program on the display (tests run side by side), so a
    // picture painted with the pointer on or off a widget counts only when the pointer is
    // still in place after painting; otherwise it is moved and painted again.

    /** `widget` painted over black while the pointer rests on it at `local`. */
    std::optional<juce::Image> PaintHovered (juce::Component& widget, juce::Point<int> local,
                                             const std::function<bool()>& hovered)
    {
        return PaintWithPointer (widget, [&] { return MovePointerTo (widget, local, hovered); }, hovered);
    }

    /** `widget` painted over black while the pointer rests off every widget. */
    std::optional<juce::Image> PaintUnhovered (juce::Component& widget, const std::function<bool()>& left)
    {
        return PaintWithPointer (widget, [&] { return MovePointerAway (left); }, left);
    }

private:
    static std::optional<juce::Image> PaintWithPointer (juce::Component& widget, const std::function<bool()>& move,
                                                        const std::function<bool()>& inPlace)
    {
        for (int attempt = 0; attempt < 10; ++attempt)
            if (move())
                if (auto image = PaintOverBlack (widget); inPlace())
                    return image;
        return std::nullopt;
    }

    bool MovePointer (juce::Component& target, juce::Point<int> local, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            const auto screen = target.localPointToGlobal (local);
            juce::Desktop::setMousePosition (screen);
            juce::Desktop::getMousePosition(); // a round trip: the warp is sent
            if (auto* peer = window.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        window.getLocalPoint (nullptr, screen).toFloat(), juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            if (PumpUntil (done, 200))
                return true;
        }
        return false;
    }

    struct Holder : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } holder;
    juce::DocumentWindow window { "widgets", juce::Colours::black, juce::DocumentWindow::closeButton, false };
};

} // namespace widget_test
