#pragma once

#include "editor/EditorTables.h"

#include <juce_graphics/juce_graphics.h>

/** The colours and shapes every picture of the pack shares, so one change reaches them all. */
namespace palette
{
// Surfaces, darkest to lightest.
inline const juce::Colour backdrop_top { 0xff1a1c21 };
inline const juce::Colour backdrop_bottom { 0xff0d0e11 };
inline const juce::Colour header_top { 0xff1d1f24 };
inline const juce::Colour header_bottom { 0xff15171b };
inline const juce::Colour bezel { 0xff08090b };
inline const juce::Colour panel_top { 0xff1c1e23 };
inline const juce::Colour panel_bottom { 0xff141519 };
inline const juce::Colour well_top { 0xff262930 };
inline const juce::Colour well_bottom { 0xff1b1d22 };

// Lines: hairlines between surfaces and the edge light along their tops.
inline const juce::Colour hairline { 0xff2a2d34 };
inline const juce::Colour edge_light { 0xff34383f };
inline const juce::Colour groove { 0xff24272d };

// Texts and icons.
inline const juce::Colour ink { 0xffd6d9de };
inline const juce::Colour label_ink { 0xffc4c8cf };
inline const juce::Colour quiet_ink { 0xff6d737c };
inline const juce::Colour title_ink { 0xffeef0f3 };

// The chorus family's colour, which the display strip and the maker's mark echo.
inline const juce::Colour chorus_accent { 0xff41c5e9 };

// A knob turns from 7:30 (minimum) clockwise to 4:30 (maximum).
inline constexpr float start_angle = -0.75f * juce::MathConstants<float>::pi;
inline constexpr float end_angle = 0.75f * juce::MathConstants<float>::pi;

inline float knob_angle (float position) { return start_angle + (end_angle - start_angle) * position; }

/** A knob's accent as it lights a value arc: dark accents are lifted so they read on the
    dark panel while keeping their hue. */
inline juce::Colour lit_accent (const knob_def_t& knob)
{
    const juce::Colour accent { knob.colour };
    return accent.getBrightness() < 0.8f ? accent.withBrightness (0.86f).withMultipliedSaturation (1.15f) : accent;
}
/** The knob shows its value in its middle while hovered, in black on a light knob colour and in
    white on a dark one; the cap takes the colour that makes that text read. */
inline bool value_text_is_dark (const knob_def_t& knob)
{
    return juce::Colour (knob.colour).brighter (0.2f).getBrightness() >= 0.5f;
}

inline juce::Colour cap_colour (const knob_def_t& knob)
{
    return value_text_is_dark (knob) ? lit_accent (knob) : juce::Colour (knob.colour);
}
} // namespace palette
