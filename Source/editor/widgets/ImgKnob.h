#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

/** The knob of one continuous parameter: a slider drawn from a film strip of 81 frames (9 x 9,
    row by row) per image resolution, showing its value while hovered or dragged and snapping
    to round values while Shift is held. Named after its parameter id. */
class ImgKnob : public juce::Slider
{
public:
    using HoverFunction = std::function<void (const std::string&, bool)>;

    static constexpr int frame_count = 81;

    /** `strips` holds the film strip per resolution; `hover` points at the editor's hover
        function, which outlives the knob. `copyFrames` asks for frames of their own (rather
        than views into the strip) where the display scale would make JUCE resample them. */
    ImgKnob (const std::string& name, bool copyFrames, std::unordered_map<int, juce::Image> strips,
             const HoverFunction* hover);
    ~ImgKnob() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    /** Cuts the 81 frames of every strip. */
    void BuildFrames (bool copyFrames);

    /** Places the knob on the whole pixels covering `rect` and draws onto `rect` itself; the
        knob is opaque only when the two agree. */
    void SetFloatBounds (juce::Rectangle<float> rect);
    juce::Rectangle<float> GetDesignRect() const noexcept { return design_rect; }

    /** Switches to the frames of `resolution`, drawn at `uiScale` editor pixels per design unit. */
    void SetResolution (int resolution, float uiScale) noexcept
    {
        current_resolution = resolution;
        ui_scale = uiScale;
    }
    int GetResolution() const noexcept { return current_resolution; }
    float GetUiScale() const noexcept { return ui_scale; }

    /** The frames cut for a resolution (none when it had no strip entry). */
    const std::vector<juce::Image>* GetFrames (int resolution) const;
    /** The frame `paint` shows for the current value, -1 for none. */
    int FrameIndex() const;
    /** The table colour, brightened. */
    juce::Colour GetColour() const noexcept { return colour; }
    bool IsSnapping() const noexcept { return snap; }

private:
    /** Shift as the mouse events carry it: a change since the last one sets the snap flag. */
    void FollowShiftOf (const juce::MouseEvent& e);

    bool snap = false;
    bool mouse_shift = false; // Shift at the last mouse event
    juce::Colour colour;
    std::unordered_map<int, juce::Image> film_strips;
    std::unordered_map<int, std::vector<juce::Image>> frames;
    int current_resolution = 99;
    float ui_scale = 1.0f;
    const HoverFunction* hover = nullptr;
    juce::Rectangle<float> design_rect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgKnob)
};

/** Whether frames need their own pixels: asked for, and a display scale other than 1 or 2. */
bool frames_need_copies (bool copyFrames, float displayScale) noexcept;
