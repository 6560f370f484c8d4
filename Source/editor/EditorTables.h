#pragma once

#include <map>
#include <string>

namespace quillarbor
{
/** Id of an editor tile; 99 is the logo clicked with Shift held (no tile carries it). */
enum TileLayer : int
{
    background = 0,
    logo = 2,
    settings = 3,
    help = 4,
    presets = 5,
    bypass = 7,
    upgrade = 8,
    clear_errors = 99
};
} // namespace quillarbor

/** A rectangle of the 864 x 1080 design, in design units. */
struct design_rect_t
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/** One knob: centre, radius (design units) and accent colour (ARGB). */
struct knob_def_t
{
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float radius = 0.0f;
    unsigned int colour = 0;

    /** The square the knob occupies. */
    design_rect_t Square() const noexcept
    {
        return { centre_x - radius, centre_y - radius, 2.0f * radius, 2.0f * radius };
    }
};

/** One tile: its own image name (empty for a hot spot over the background), rectangle and id. */
struct tile_def_t
{
    std::string image;
    design_rect_t rect;
    quillarbor::TileLayer id = quillarbor::background;
};

/** One screen (animated display area): its label and rectangle. */
struct screen_def_t
{
    std::string label;
    design_rect_t rect;
};

// Built once when the module loads, read-only afterwards and shared by every editor.
// Keyed by name in ascending byte order: editors create their widgets in that order.
extern const std::map<std::string, knob_def_t> knob_table;     // parameter id -> knob
extern const std::map<std::string, tile_def_t> tile_table;     // component name -> tile
extern const std::map<std::string, screen_def_t> screen_table; // screen name -> screen
extern const std::map<std::string, std::string> screen_links;  // screen name -> parameter id it toggles
