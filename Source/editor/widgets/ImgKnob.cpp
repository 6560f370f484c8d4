/*
 * Cuts each resolution's film strip into a 9 x 9 grid of frames, and paint stretches the current
 * value's frame from the current resolution's list onto the design rectangle. SetResolution picks
 * the list, and SetFloatBounds sets both the component bounds and the rectangle that paint fills.
 * Shift is tracked from mouse events and from modifier changes, and that state decides whether
 * snapValue rounds drag values. Hover changes are reported by the knob's name through the editor's
 * function.
 */
#include "editor/widgets/ImgKnob.h"

#include "editor/EditorTables.h"
#include "editor/Fonts.h"
#include "editor/widgets/SetBoundsContaining.h"
#include "processor/resources/ResolutionRecord.h"

#include <fmt/format.h>

#include <cmath>

ImgKnob::ImgKnob (const std::string& name, bool copyFrames, std::unordered_map<int, juce::Image> strips,
                  const HoverFunction* hoverFunction)
    : juce::Slider(),
      colour (juce::Colour (knob_table.at (name).colour).brighter (0.2f)),
      film_strips (std::move (strips)),
      hover (hoverFunction)
{
    setName (name);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setPopupDisplayEnabled (false, false, this, 2000);
    setBufferedToImage (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setOpaque (false);
    setPaintingIsUnclipped (true);
    BuildFrames (copyFrames);
}

ImgKnob::~ImgKnob() = default;

// Example: asked for, at scale 1.5, gives true; at 2.000001 the scale is within 1e-5 of 2, so the
// frames stay views.
bool frames_need_copies (bool copyFrames, float displayScale) noexcept
{
    const auto near = [displayScale] (float v) { return std::abs (displayScale - v) <= 1e-5f; };
    return copyFrames && ! near (1.0f) && ! near (2.0f);
}

void ImgKnob::BuildFrames (bool copyFrames)
{
    // The display scale is read once here, so the choice to copy applies to every strip cut in
    // this call.
    const auto copying = frames_need_copies (copyFrames, primary_display_scale());
    for (const auto& [resolution, strip] : film_strips)
    {
        auto& list = frames[resolution];
        // Clearing makes a repeated BuildFrames replace the old frames rather than append 81 more.
        list.clear();
        // A missing or empty strip leaves an empty list, and paint then fills the knob with its
        // out-of-range colour.
        if (strip.isNull() || strip.getHeight() == 0)
            continue;

        list.reserve (frame_count);
        // A remainder at the right or bottom edge is never shown.
        const auto fw = strip.getWidth() / 9;
        // Example: a strip 1000 pixels wide gives frames 111 wide, and the last pixel column is
        // unused.
        const auto fh = strip.getHeight() / 9;
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i)
            {
                // The clipped image refers to the strip's pixels, and createCopy gives the frame
                // pixels of its own.
                auto frame = strip.getClippedImage ({ i * fw, j * fh, fw, fh });
                list.push_back (copying ? frame.createCopy() : frame);
            }
    }
}

const std::vector<juce::Image>* ImgKnob::GetFrames (int resolution) const
{
    const auto found = frames.find (resolution);
    return found != frames.end() ? &found->second : nullptr;
}

int ImgKnob::FrameIndex() const
{
    // Linear in the value: the frames were rendered evenly over the range, skew or not.
    const auto span = (float) (getMaximum() - getMinimum());
    // Example: range 0..100 at value 50 gives 0.5 * 80 = 40, and the maximum gives 80, the last
    // frame. Values below the minimum go negative and are caught by paint.
    const auto proportion = (float) ((getValue() - getMinimum()) / (double) span);
    return (int) (proportion * 80.0f);
}

void ImgKnob::paint (juce::Graphics& g)
{
    const auto index = FrameIndex();
    const auto found = frames.find (current_resolution);
    if (found == frames.end())
    {
        g.setColour (juce::Colour (0xff800080));
        g.fillRect (getLocalBounds());
        return;
    }
    const auto& list = found->second;
    if (index < 0 || index >= (int) list.size())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.fillRect (getLocalBounds());
        return;
    }

    const auto& frame = list[(size_t) index];
    // design_rect is in parent coordinates, so it is moved into the knob's own coordinates. After
    // SetFloatBounds its offset there is under one pixel.
    const auto destination = design_rect.translated ((float) -getX(), (float) -getY());
    g.drawImageTransformed (frame,
                            juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                .getTransformToFit (frame.getBounds().toFloat(), destination),
                            false);

    if (! isMouseOverOrDragging (false))
        return;

    // The text is drawn twice, first offset by half a pixel in the outline colour and then at its
    // place. Bright knobs get black text on a light outline, and dark knobs get white on black.
    g.setFont (font_for_size (24.0f * ui_scale));
    // Example: a value of 42.37 shows as "42.4".
    const juce::String text (fmt::format ("{:.1f}", getValue()));
    const auto bright = colour.getBrightness() >= 0.5f;
    const auto first = bright ? colour.withLightness (0.8f) : juce::Colour (0xff000000);
    const auto second = bright ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
    const auto w = design_rect.getWidth();
    const auto h = design_rect.getHeight();
    g.setColour (first);
    g.drawText (text, juce::Rectangle<float> (-0.5f, 0.5f, w, h), juce::Justification::centred, false);
    g.setColour (second);
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, false);
}

void ImgKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    // Both flags start from Shift at entry, so FollowShiftOf reacts only to a later change.
    snap = mouse_shift = e.mods.isShiftDown();
    if (hover != nullptr && *hover)
        (*hover) (getName().toStdString(), true);
}

void ImgKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e); // closes the value popup, if any
    if (hover != nullptr && *hover)
        (*hover) (getName().toStdString(), false);
}

void ImgKnob::mouseDown (const juce::MouseEvent& e)
{
    // This runs before the Slider's handling, so snapValue within this same event already sees the
    // new Shift state.
    FollowShiftOf (e);
    juce::Slider::mouseDown (e);
}

void ImgKnob::mouseDrag (const juce::MouseEvent& e)
{
    FollowShiftOf (e);
    juce::Slider::mouseDrag (e);
}

void ImgKnob::FollowShiftOf (const juce::MouseEvent& e)
{
    // In a host the keys themselves go to the host, so a Shift pressed or released over the
    // knob may show only in the mouse events' modifiers.
    if (e.mods.isShiftDown() != mouse_shift)
        snap = mouse_shift = e.mods.isShiftDown();
}

void ImgKnob::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::Slider::modifierKeysChanged (modifiers);
    // Only snap follows here; mouse_shift still holds the last mouse event's state.
    snap = modifiers.isShiftDown();
}

double ImgKnob::snapValue (double attemptedValue, DragMode)
{
    if (! snap)
        return attemptedValue;
    const auto maximum = getMaximum();
    // Example: with a maximum of 100, an attempted 47 gives round(4.7) * 10 = 50, and with a
    // maximum of 24 an attempted 3.6 gives 4. Ranges up to 1 pass through unrounded.
    if (std::abs (maximum - 100.0) <= 1e-5)
        return std::round (attemptedValue * 0.1) * 10.0;
    if (maximum > 1.0)
        return std::round (attemptedValue);
    return attemptedValue;
}

void ImgKnob::SetFloatBounds (juce::Rectangle<float> rect)
{
    set_bounds_containing (*this, rect);
    design_rect = rect;
    const auto bounds = getBounds().toFloat();
    const auto near = [] (float a, float b) { return std::abs (a - b) <= 1e-5f; };
    // Example: rect (10.5, 20, 30, 30) gets bounds (10, 20, 31, 30). The frame leaves a partly
    // covered pixel column there, so the knob is not opaque.
    setOpaque (near (bounds.getX(), rect.getX()) && near (bounds.getY(), rect.getY())
               && near (bounds.getWidth(), rect.getWidth()) && near (bounds.getHeight(), rect.getHeight()));
}
