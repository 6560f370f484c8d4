#pragma once

#include "editor/EditorTables.h"

#include <array>

/** What the image pack holds: the pictures the editor looks up by name, in three sizes.
    Places come from the editor's own tables (knob_table, tile_table, screen_table); sizes are
    in design units of the 864 x 1080 editor and each group draws them at its scale. */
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

inline constexpr int frames_per_side = 9; // a film strip holds 9 x 9 frames, row by row

/** The table rectangle of a tile or screen; the tables always hold the names asked for here. */
inline design_rect_t tile_rect (const std::string& name) { return tile_table.at (name).rect; }
inline design_rect_t screen_rect() { return screen_table.at ("chorus.s").rect; }
} // namespace pack_contents
