/*
 * Tests the film-strip knob: the frame it paints for a value, how a strip is cut into 81 frames,
 * the plain fill used when there are none, its colour, the hover value text, Shift snapping from
 * keys or mouse events, float bounds and when frames need copies. KnobRig owns a knob and records
 * every hover callback, and NumberedStrip builds strips in which a pixel's red channel gives the
 * frame index. A test gives the knob a range and value, picks a strip entry with SetResolution,
 * places it with SetFloatBounds and paints it through the widget_test helpers.
 */
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/SetBoundsContaining.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using widget_test::MouseEventOn;

/** A 9 x 9 film strip whose frame n is filled with red n (green 100, blue 50); whatever lies
    beyond the 9 x 9 frames is pure green. */
juce::Image NumberedStrip (int size)
{
    // The leftover band is green, so a pixel outside every frame can never be mistaken for one.
    auto strip = widget_test::Filled (size, size, juce::Colour (0, 255, 0));
    // The frame edge is size / 9 truncated: 900 and 905 both give 100, and 905 leaves 5 spare
    // pixels in each direction.
    const auto frame = size / 9;
    for (int n = 0; n < ImgKnob::frame_count; ++n)
        strip.clear ({ (n % 9) * frame, (n / 9) * frame, frame, frame }, juce::Colour ((juce::uint8) n, 100, 50));
    return strip;
}

struct KnobRig
{
    // Members are initialised in declaration order, so hover exists before the knob takes its
    // address.
    explicit KnobRig (const std::string& name, std::unordered_map<int, juce::Image> strips)
        : knob (std::make_unique<ImgKnob> (name, false, std::move (strips), &hover))
    {
    }

    std::vector<std::pair<std::string, bool>> hovers;
    // Each call appends (name, entered), so tests can compare the whole sequence of hovers.
    ImgKnob::HoverFunction hover = [this] (const std::string& name, bool entered) { hovers.emplace_back (name, entered); };
    std::unique_ptr<ImgKnob> knob;
};

TEST (ImgKnob, ShowsTheFrameOfTheValueLinearly)
{
    struct frame_case_t
    {
        double minimum, maximum, skew, value;
        int frame;
    };
    KnobRig rig ("chorus.mix", { { 0, NumberedStrip (900) } });
    auto& knob = *rig.knob;
    // Resolution 0 selects the strip stored under key 0.
    knob.SetResolution (0, 1.0f);
    knob.SetFloatBounds ({ 0.0f, 0.0f, 100.0f, 100.0f });

    // The frame is the value's linear fraction of the range times 80, truncated: 1.25 of 0..100
    // gives 1, 99.9 gives 79.92 and so 79, and 0 in -24..24 is halfway, giving 40.
    for (const auto& c : { frame_case_t { 0, 100, 1, 0, 0 },
                           frame_case_t { 0, 100, 1, 100, 80 },
                           frame_case_t { 0, 100, 1, 99.9, 79 },
                           frame_case_t { 0, 100, 1, 1.25, 1 },
                           frame_case_t { 0, 100, 1, 50, 40 },
                           frame_case_t { 0, 100, 0.3, 50, 40 }, // skew changes the drag, not the picture
                           frame_case_t { 0, 1, 1, 0.5, 40 },
                           frame_case_t { -24, 24, 1, 0, 40 } })
    {
        knob.setNormalisableRange ({ c.minimum, c.maximum, 0.0, c.skew });
        knob.setValue (c.value, juce::dontSendNotification);
        // The centre of the 100 x 100 frame carries the frame index in red.
        const auto pixel = widget_test::PaintOverBlack (knob).getPixelAt (50, 50);
        EXPECT_EQ (pixel.getRed(), c.frame) << c.value << " of " << c.minimum << ".." << c.maximum;
        EXPECT_EQ (pixel.getGreen(), 100);
    }
}

TEST (ImgKnob, CutsEightyOneFramesAndDropsTheStripsRemainder)
{
    // 905 checks that pixels beyond nine whole frames are dropped instead of widening the frames.
    for (const auto size : { 900, 905 })
    {
        KnobRig rig ("chorus.tone", { { 2, NumberedStrip (size) } });
        // The strip was stored under key 2, so frames are looked up for that resolution.
        const auto* frames = rig.knob->GetFrames (2);
        ASSERT_NE (frames, nullptr);
        ASSERT_EQ (frames->size(), 81u) << size;
        for (size_t n = 0; n < frames->size(); ++n)
        {
            const auto& frame = (*frames)[n];
            ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 100, 100)) << size << " frame " << n;
            // Row by row, left to right; the corners of every frame are its own.
            for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (99, 99), juce::Point<int> (99, 0) })
                ASSERT_EQ (frame.getPixelAt (corner.x, corner.y).getRed(), (int) n) << size << " frame " << n;
        }
    }
}

TEST (ImgKnob, PaintsAPlainRectangleWithoutFrames)
{
    struct fallback_case_t
    {
        const char* what;
        std::unordered_map<int, juce::Image> strips;
        int resolution;
        juce::uint32 colour;
    };
    // The test uses 99 to mean that SetResolution is never called; a new knob also reports 99.
    const fallback_case_t cases[] = {
        { "no resolution applied yet", { { 0, NumberedStrip (900) } }, 99, 0xff800080 },
        { "no strip entry for the resolution", { { 0, NumberedStrip (900) } }, 1, 0xff800080 },
        { "a missing strip", { { 0, juce::Image() } }, 0, 0xffff0000 },
    };
    for (const auto& c : cases)
    {
        KnobRig rig ("reverb.mix", c.strips);
        auto& knob = *rig.knob;
        knob.setRange (0.0, 100.0);
        knob.setValue (30.0);
        if (c.resolution != 99)
            knob.SetResolution (c.resolution, 1.0f);
        // Half a pixel off the grid: the fill still covers the whole component.
        knob.SetFloatBounds ({ 10.5f, 20.0f, 60.0f, 60.0f });
        const auto painted = widget_test::PaintOverBlack (knob);
        // Bounds 10.5 to 70.5 cover 61 pixel columns, so local x 60 is the last column the fill
        // must reach.
        for (const auto& at : { juce::Point<int> (0, 0), juce::Point<int> (60, 59), juce::Point<int> (30, 30) })
            EXPECT_EQ (painted.getPixelAt (at.x, at.y).getARGB(), c.colour) << c.what;
    }
}

TEST (ImgKnob, ColourIsTheTablesBrightened)
{
    struct colour_case_t
    {
        const char* knob;
        juce::uint32 colour;
    };
    // 255 - (255 - c) / 1.2 per channel, truncated.
    for (const auto& [name, colour] : { colour_case_t { "chorus.mix", 0xff60ceec },
                                        colour_case_t { "chorus.grit", 0xff7d4b3e },
                                        colour_case_t { "chorus.tone", 0xffd7dadb },
                                        colour_case_t { "reverb.mix", 0xff90787e } })
    {
        // An empty strip map is enough, because the colour comes from the knob's name.
        KnobRig rig (name, {});
        EXPECT_EQ (rig.knob->GetColour().getARGB(), colour) << name;
    }
}

/** How the value text came out over a grey frame. */
struct text_pixels_t
{
    int black = 0;  // well below the grey frame: all channels under 90
    int white = 0;  // all channels above 215
    int tinted = 0; // blue clearly above red: the knob colour
};

// Counts pixels in three classes that are not exclusive; a single pixel may count as both black
// and tinted.
text_pixels_t Analyse (const juce::Image& image)
{
    text_pixels_t found;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const int r = p.getRed(), g = p.getGreen(), b = p.getBlue();
            found.black += std::max ({ r, g, b }) < 90;
            found.white += std::min ({ r, g, b }) > 215;
            found.tinted += b - r > 20;
        }
    return found;
}

TEST (ImgKnob, HoveredKnobShowsItsValueInTwoColours)
{
    struct text_case_t
    {
        const char* knob;
        bool light_text; // white over a black copy (a dark knob colour)
    };
    for (const auto& [name, lightText] : { text_case_t { "chorus.mix", false }, text_case_t { "chorus.grit", true } })
    {
        // A uniform 128 grey frame, so any black, white or tinted pixel comes from the value text.
        KnobRig rig (name, { { 0, widget_test::Filled (900, 900, juce::Colour (0xff808080)) } });
        auto& knob = *rig.knob;
        knob.setRange (0.0, 100.0);
        knob.setValue (50.0);
        knob.SetResolution (0, 1.5f);
        knob.SetFloatBounds ({ 40.0f, 40.0f, 144.0f, 144.0f });

        // Grey is 128 in every channel, above 90, so a black count of zero means no text was
        // drawn.
        EXPECT_EQ (Analyse (widget_test::PaintOverBlack (knob)).black, 0) << name << ": text shown without hover";

        widget_test::WidgetWindow window ({ &knob });
        // The name by copy: clang 14 cannot capture a structured binding.
        const auto entered = [&, knobId = std::string (name)] { return ! rig.hovers.empty() && rig.hovers.back() == std::make_pair (knobId, true); };
        // The result is checked before it is dereferenced, so a hover that never registers fails
        // here rather than reading an empty image.
        const auto painted = window.PaintHovered (knob, { 20, 20 }, [&] { return entered() && knob.isMouseOverOrDragging(); });
        ASSERT_TRUE (painted) << name;

        const auto hovered = Analyse (*painted);
        EXPECT_GT (hovered.black, 10) << name;
        if (lightText)
        {
            EXPECT_GT (hovered.white, 10) << name;
            EXPECT_EQ (hovered.tinted, 0) << name;
        }
        else
        {
            // Black over a light copy in the knob's own hue, half a pixel to the lower left.
            EXPECT_EQ (hovered.white, 0) << name;
            EXPECT_GT (hovered.tinted, 10) << name;
        }

        // Moving away must report (name, false) and remove the text again.
        const auto left = window.PaintUnhovered (knob, [&] { return ! entered() && ! knob.isMouseOverOrDragging(); });
        ASSERT_TRUE (left) << name;
        EXPECT_EQ (rig.hovers.back(), std::make_pair (std::string (name), false));
        EXPECT_EQ (Analyse (*left).black, 0) << name;
    }
}

TEST (ImgKnob, ShiftSnapsToRoundValuesByRange)
{
    struct snap_case_t
    {
        double minimum, maximum;
        bool shift;
        double attempted, expected;
    };
    KnobRig rig ("chorus.mix", {});
    auto& knob = *rig.knob;
    // With a range of 100, Shift snaps to tens and 45 goes to 50; a range of 10 snaps to ones; the
    // 0..1 cases keep their value; -45 becoming -50 shows halves round away from zero, and
    // 100.000001 still snaps to tens.
    for (const auto& c : { snap_case_t { 0, 100, true, 44, 40 },
                           snap_case_t { 0, 100, true, 45, 50 },
                           snap_case_t { 0, 100, true, 94.9, 90 },
                           snap_case_t { 0, 100, false, 44, 44 },
                           snap_case_t { -100, 100, true, -45, -50 }, // halves away from zero
                           snap_case_t { 0, 100.000001, true, 44, 40 },
                           snap_case_t { 0, 10, true, 4.5, 5 },
                           snap_case_t { 0, 10, true, 4.4, 4 },
                           snap_case_t { 0, 10, false, 4.4, 4.4 },
                           snap_case_t { 0, 1, true, 0.46, 0.46 },
                           snap_case_t { 0, 1, true, 0.5, 0.5 } })
    {
        knob.setRange (c.minimum, c.maximum);
        // The modifier change alone sets the knob's snapping state, which snapValue then applies.
        knob.modifierKeysChanged (c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::absoluteDrag), c.expected)
            << c.attempted << " of " << c.minimum << ".." << c.maximum << " shift " << c.shift;
    }
}

/** A 0..100 knob of 144 x 144 pixels at 0, which a vertical drag moves by 1 % per pixel. */
void SetUpPercentDrag (ImgKnob& knob)
{
    knob.setRange (0.0, 100.0);
    knob.setValue (0.0);
    // 100 pixels of drag across the range of 100 gives 1 per pixel.
    knob.setMouseDragSensitivity (100);
    knob.SetFloatBounds ({ 0.0f, 0.0f, 144.0f, 144.0f });
}

TEST (ImgKnob, ShiftDuringADragSwitchesSnappingAtOnce)
{
    KnobRig rig ("chorus.mix", {});
    auto& knob = *rig.knob;
    SetUpPercentDrag (knob);

    const juce::ModifierKeys button (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> down { 72.0f, 100.0f };
    knob.mouseDown (MouseEventOn (knob, down, button, 1, down));

    struct drag_step_t
    {
        std::optional<bool> shift; // a modifier change before the move
        float up;                  // pixels above the press
        double value;
    };
    // 44 up gives 44; pressing Shift at the same spot snaps to 40 at once; 45 up snaps to 50;
    // releasing Shift at 46 gives 46 and pressing it again gives 50.
    for (const auto& step : { drag_step_t { std::nullopt, 44, 44 },
                              drag_step_t { true, 44, 40 },
                              drag_step_t { std::nullopt, 45, 50 },
                              drag_step_t { false, 46, 46 },
                              drag_step_t { true, 46, 50 } })
    {
        if (step.shift)
            knob.modifierKeysChanged (*step.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());
        knob.mouseDrag (MouseEventOn (knob, down.translated (0.0f, -step.up), button, 1, down, true));
        EXPECT_DOUBLE_EQ (knob.getValue(), step.value) << step.up << " up";
    }
    // Releasing the button ends the drag, so the knob is not left mid-gesture.
    knob.mouseUp (MouseEventOn (knob, down.translated (0.0f, -46.0f), {}, 1, down, true));
}

TEST (ImgKnob, ShiftThatOnlyTheMouseEventsCarrySwitchesSnapping)
{
    // In a host the Shift key itself goes to the host: the knob sees it in the mouse events.
    KnobRig rig ("chorus.mix", {});
    auto& knob = *rig.knob;
    SetUpPercentDrag (knob);

    const juce::ModifierKeys button (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shift_button (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const juce::Point<float> down { 72.0f, 100.0f };
    // Entering without Shift leaves snapping off, so only the modifiers on the press and the drags
    // can turn it on.
    knob.mouseEnter (MouseEventOn (knob, down, {}, 0, down));
    knob.mouseDown (MouseEventOn (knob, down, shift_button, 1, down));

    struct drag_step_t
    {
        bool shift;
        float up; // pixels above the press
        double value;
    };
    // Shift comes and goes with each drag event alone: 44 snaps to 40, the same 44 without Shift
    // stays 44, and 46 with Shift gives 50.
    for (const auto& step : { drag_step_t { true, 44, 40 }, drag_step_t { false, 44, 44 }, drag_step_t { true, 46, 50 } })
    {
        knob.mouseDrag (MouseEventOn (knob, down.translated (0.0f, -step.up), step.shift ? shift_button : button, 1, down, true));
        EXPECT_DOUBLE_EQ (knob.getValue(), step.value) << step.up << " up, shift " << step.shift;
    }
    knob.mouseUp (MouseEventOn (knob, down.translated (0.0f, -46.0f), {}, 1, down, true));
}

TEST (ImgKnob, LeavingKeepsTheSnapFlagAndEnteringSetsIt)
{
    KnobRig rig ("chorus.mode", {});
    auto& knob = *rig.knob;
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::Point<float> at { 5.0f, 5.0f };

    // The snapping flag follows the modifiers on entry; the exit below carries none yet leaves it
    // set.
    knob.mouseEnter (MouseEventOn (knob, at, shift, 0, at));
    EXPECT_TRUE (knob.IsSnapping());
    knob.mouseExit (MouseEventOn (knob, at, {}, 0, at));
    EXPECT_TRUE (knob.IsSnapping());
    knob.mouseEnter (MouseEventOn (knob, at, {}, 0, at));
    EXPECT_FALSE (knob.IsSnapping());

    // Every enter and exit is reported once, in order.
    EXPECT_EQ (rig.hovers, (std::vector<std::pair<std::string, bool>> {
                               { "chorus.mode", true }, { "chorus.mode", false }, { "chorus.mode", true } }));
}

TEST (ImgKnob, FloatBoundsTakeTheCoveringPixelsAndOpaqueOnlyWhenExact)
{
    struct bounds_case_t
    {
        juce::Rectangle<float> design;
        juce::Rectangle<int> bounds;
        bool opaque;
    };
    // Whole-pixel 336,768,144,144 keeps its bounds and is opaque; 38.4 to 115.2 widens to 38..116,
    // 78 wide; 0.5 to 10.5 needs 11 columns.
    for (const auto& c : { bounds_case_t { { 336.0f, 768.0f, 144.0f, 144.0f }, { 336, 768, 144, 144 }, true },
                           bounds_case_t { { 38.4f, 633.6f, 76.8f, 76.8f }, { 38, 633, 78, 78 }, false },
                           bounds_case_t { { 0.5f, 0.0f, 10.0f, 10.0f }, { 0, 0, 11, 10 }, false },
                           bounds_case_t { { 38.4f, 115.2f, 614.4f, 460.8f }, { 38, 115, 615, 461 }, false } })
    {
        KnobRig rig ("chorus.tone", {});
        rig.knob->SetFloatBounds (c.design);
        EXPECT_EQ (rig.knob->getBounds(), c.bounds) << c.design.toString();
        EXPECT_EQ (rig.knob->isOpaque(), c.opaque) << c.design.toString();
        EXPECT_EQ (rig.knob->GetDesignRect(), c.design);

        // A plain component gets the same bounds, so the knob follows the shared rule.
        juce::Component plain;
        set_bounds_containing (plain, c.design);
        EXPECT_EQ (plain.getBounds(), c.bounds) << c.design.toString();
    }
}

TEST (ImgKnob, FramesGetTheirOwnPixelsOnlyWhereTheDisplayResamples)
{
    struct copy_case_t
    {
        bool asked;
        float scale;
        bool copies;
    };
    // Copies are made only when asked and the scale is not whole; 1.000001 counts as whole, so a
    // tolerance applies.
    for (const auto& c : { copy_case_t { true, 1.0f, false },
                           copy_case_t { true, 2.0f, false },
                           copy_case_t { true, 1.000001f, false },
                           copy_case_t { true, 1.25f, true },
                           copy_case_t { true, 1.5f, true },
                           copy_case_t { false, 1.5f, false } })
        EXPECT_EQ (frames_need_copies (c.asked, c.scale), c.copies) << c.asked << " at " << c.scale;
}

TEST (ImgKnob, IsARotaryDragWithoutTextBox)
{
    KnobRig rig ("chorus.grit", {});
    EXPECT_EQ (rig.knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (rig.knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (rig.knob->getName(), "chorus.grit");
    // 99 before any SetResolution is the value the fallback test treats as no resolution applied.
    EXPECT_EQ (rig.knob->GetResolution(), 99);
    EXPECT_FALSE (rig.knob->isOpaque());
}
} // namespace
