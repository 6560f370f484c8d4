#pragma once

namespace quillarbor
{
/** One stereo frame, the unit the DSP objects take and return. */
template <typename Sample>
struct audioframe_any_t
{
    Sample left {};
    Sample right {};
};
} // namespace quillarbor
