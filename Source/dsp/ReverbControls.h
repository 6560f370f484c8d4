#pragma once

#include "dsp/ReverbSize.h"

#include <cstddef>

namespace quillarbor
{
/** The reverb engine's five controls as the block entry derives them from the smoothed
    "reverb.mix" and "chorus.tone" (both 0..1). Raising the mix enlarges the room, raises
    the send and lowers the dry level at once; the engine's wet output is not scaled by it. */
struct reverb_controls_t
{
    float size;
    float send;
    float dry_gain;
    float tone_control;
    float intensity;
    float duck_amount;
};

inline reverb_controls_t reverb_controls_for (float mix, float tone) noexcept
{
    return {
        lerp3 (1.0f, 0.75f, 0.1f, lerp3 (0.3f, 0.6f, 0.9f, mix)),
        lerp3 (0.0f, 0.7f, 1.3f, mix),
        lerp3 (1.0f, 0.9f, 0.7f, mix),
        0.4f + (0.75f - 0.4f) * tone,
        0.4f + (0.9f - 0.4f) * mix,
        0.1f,
    };
}
/** How far the block entry moves its smoothed reverb values toward their targets every
    4 frames: about 15 ms both at 44.1 kHz and at 88.2 kHz. */
inline float reverb_smoothing_step (size_t rate) noexcept
{
    return rate < 88000 ? 0.006f : 0.003f;
}
} // namespace quillarbor
