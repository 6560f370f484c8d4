#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** What the X server shows and redraws, seen from outside the plug-in: a picture of an area
    of the screen, and the areas redrawn in a window and all windows inside it. */
namespace x_windows
{
/** The screen's pixels in an area (screen coordinates), as the user sees them. */
juce::Image Capture (juce::Rectangle<int> screenArea);

/** Counts the X server's reports of drawing into a window and every window inside it. */
class RedrawWatch
{
public:
    /** `window` is a native window handle (a JUCE peer's `getNativeHandle`). */
    explicit RedrawWatch (void* window);
    ~RedrawWatch();

    /** The areas redrawn since the last call, in screen coordinates. */
    std::vector<juce::Rectangle<int>> Take();

    bool Usable() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace x_windows
