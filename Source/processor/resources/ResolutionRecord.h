#pragma once

#include <map>
#include <optional>

namespace quillarbor
{
class Assets;
class Errors;

/** Index of an image set: 0, 1, 2 for the pack's three sizes; 99 for none applied yet. */
enum Resolution : int
{
    resolution_small = 0,
    resolution_medium = 1,
    resolution_large = 2,
    resolution_none = 99,
};

/** What the resolution choice needs to know of the primary display. */
struct display_metrics_t
{
    float logical_width = 0.0f;
    float logical_height = 0.0f;
    float scale = 1.0f;
};

/** The size of a set's "ui" picture in pixels. */
struct ui_size_t
{
    float width = 0.0f;
    float height = 0.0f;
};

/** The primary display's size and scale and the image set chosen for it. Filled by the
    processor at construction and again by the editor when the "scaling" setting changes. */
struct ResolutionRecord
{
    float logical_width = 0.0f;
    float logical_height = 0.0f;
    float physical_width = 0.0f;
    float physical_height = 0.0f;
    float scale = 0.0f;
    int resolution = 0;
    std::map<int, ui_size_t> ui_sizes;

    /** Measures each set's "ui" picture and the primary display, then picks the set: the
        automatic choice for "scaling" 0, set 0, 1, 2 for "scaling" 1, 2, 3. */
    void ChooseResolution (const std::map<int, Assets>& imageSets, int scaling, Errors* errors);

    /** The same for given display metrics; `ChooseResolution` passes the primary display's.
        Without a display (a headless host) the sizes stay 0 and the scale is 1. */
    void ChooseResolutionFor (const std::map<int, Assets>& imageSets, int scaling, Errors* errors,
                              std::optional<display_metrics_t> display);

    /** The largest set whose "ui" picture is below three quarters of the display both ways. */
    int ChooseAutomatic() const;
};

} // namespace quillarbor

/** A display size snapped to a common screen size within 2 pixels, else rounded. */
float snap_screen_size (float size);

/** The primary display's metrics, or nothing when no display is marked as the main one. */
std::optional<quillarbor::display_metrics_t> primary_display_metrics();

/** The primary display's scale factor, 1 when there is no primary display. */
float primary_display_scale();
