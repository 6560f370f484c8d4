#pragma once

namespace quillarbor
{
/** Index of an image set: 0, 1, 2 for the pack's three sizes; 99 for none applied yet. */
enum Resolution : int
{
    resolution_small = 0,
    resolution_medium = 1,
    resolution_large = 2,
    resolution_none = 99,
};

/** The primary display's size and scale and the image set chosen for it. */
struct ResolutionRecord
{
    Resolution chosen = resolution_none;
};
} // namespace quillarbor
