#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

/** A display area of the editor whose picture comes from a bound display callback, with the
    piece of the background that covers it (and the screen's label in its top strip) laid over
    it. Clickable screens toggle their state, which the editor ties to a parameter. */
class Screen : public juce::Button
{
public:
    using HoverCallback = std::function<void (const std::string&, bool)>;
    /** Takes a snapshot (argument: mouse over); true when the picture changed. */
    using UpdateCallback = std::function<bool (bool)>;
    /** Draws the picture into the drawing area (argument: mouse over the screen). */
    using PaintCallback = std::function<void (juce::Graphics&, const juce::Rectangle<int>, bool)>;

    Screen (std::string name, std::string label, bool clickable, const HoverCallback& hover,
            UpdateCallback update, PaintCallback paint);
    ~Screen() override;

    /** Composes the overlay of every resolution of `uiImages` from its background image, the
        screen's rectangle in that image's pixels and the design units per image pixel. */
    void SetImages (const std::unordered_map<int, juce::Image>& uiImages,
                    const std::map<int, juce::Rectangle<float>>& rectangles,
                    const std::map<int, float>& unitsPerPixel);

    /** The piece of `background` under `rectangle` (edges rounded to whole pixels) with the
        label strip written into it. */
    juce::Image ComposeOverlay (const juce::Image& background, juce::Rectangle<float> rectangle,
                                float unitsPerPixel) const;

    /** Writes the label across the top of an overlay: a strip 48 design units high. */
    void DrawLabelStrip (juce::Graphics& g, float unitsPerPixel, juce::Rectangle<float> rectangle) const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintButton (juce::Graphics&, bool, bool) override;

    /** Asks the display whether its picture changed, with the button's over-or-down state as
        the mouse-over flag. */
    bool UpdateDisplay();

    const std::string& GetName() const noexcept { return name; }
    const std::string& GetLabel() const noexcept { return label; }
    bool IsClickable() const noexcept { return clickable; }

    /** The exact rectangle in editor pixels; the component's bounds are the integer rectangle
        that contains it. */
    void SetDesignRect (juce::Rectangle<float> rectangle) noexcept { design_rect = rectangle; }
    juce::Rectangle<float> GetDesignRect() const noexcept { return design_rect; }

    /** 99 until the editor applies a resolution. */
    void SetResolution (int resolution) noexcept { current_resolution = resolution; }
    int GetResolution() const noexcept { return current_resolution; }

    /** Off with "gfx_reduce": neither overlay nor inset, only the display's picture. */
    void SetOverlayEnabled (bool enabled) noexcept { overlay_enabled = enabled; }
    bool IsOverlayEnabled() const noexcept { return overlay_enabled; }

    const std::unordered_map<int, juce::Image>& GetOverlays() const noexcept { return overlays; }

    /** Milliseconds at the end of the last paint, 0 before the first. */
    int64_t GetLastPaintTime() const noexcept { return last_paint_time; }

    /** Whether a transform's determinant is 0.25, 0.5 or 1 (within 1e-5): the overlay then
        meets the pixel grid, so the picture may run to the screen's edges. */
    static bool IsWholeStep (const juce::AffineTransform& transform) noexcept;

private:
    std::unordered_map<int, juce::Image> overlays;
    int current_resolution = 99;
    std::string name;
    std::string label;
    bool clickable = false;
    juce::Rectangle<float> design_rect;
    HoverCallback hover_callback;
    UpdateCallback update_callback;
    PaintCallback paint_callback;
    bool overlay_enabled = true;
    int64_t last_paint_time = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Screen)
};
