#pragma once

#include <array>
#include <cstdint>

/** What the image pack holds: the pictures the editor looks up by name, in three sizes.
    Sizes are in design units of the 864 x 1080 editor; each group draws them at its scale. */
namespace pack_contents
{
inline constexpr float design_width = 864.0f;
inline constexpr float design_height = 1080.0f;

struct group_t
{
    const char* prefix; // entry folder, which is also the loader's group prefix
    float scale;        // image pixels per design unit
};

inline constexpr std::array<group_t, 3> groups { { { "S", 0.5f }, { "M", 1.0f }, { "L", 1.5f } } };

struct knob_t
{
    const char* name; // the parameter id, which is also the name of the knob's film strip
    float centre_x, centre_y, radius;
    uint32_t colour;
};

// The editor's knob table: a strip holds 9 x 9 square frames of 2 x radius design units.
inline constexpr std::array<knob_t, 5> knobs { {
    { "chorus.grit", 768, 840, 48, 0xff642818 },
    { "chorus.mix", 408, 840, 72, 0xff41c5e9 },
    { "chorus.mode", 240, 840, 48, 0xff41c5e9 },
    { "chorus.tone", 96, 840, 48, 0xffd0d3d4 },
    { "reverb.mix", 600, 840, 72, 0xff7a5e65 },
} };

inline constexpr int frames_per_side = 9; // 81 frames, row by row

struct rect_t
{
    float x, y, w, h;
};

// Places on the background that the editor puts its widgets over.
inline constexpr rect_t logo { 480, 984, 384, 96 };
inline constexpr rect_t screen { 48, 144, 768, 576 };
inline constexpr rect_t presets_button { 24, 24, 48, 48 };
inline constexpr rect_t bypass_button { 96, 24, 48, 48 };
inline constexpr rect_t upgrade_button { 168, 24, 48, 48 };
inline constexpr rect_t settings_button { 720, 24, 48, 48 };
inline constexpr rect_t help_button { 792, 24, 48, 48 };
} // namespace pack_contents
