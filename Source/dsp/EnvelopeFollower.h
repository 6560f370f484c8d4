#pragma once

#include <cmath>

namespace quillarbor
{
/** One-pole level follower with separate attack and release half-lives, driven by the
    mono sum of a frame. A non-finite level (a NaN or infinite sample) is skipped, so
    one bad sample cannot leave the envelope at infinity or NaN. */
struct EnvelopeFollower
{
    float sample_rate = 0.0f;
    float envelope = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float input_gain = 1.0f;

    /** Follows |(left + right) * input_gain| and returns the new envelope. */
    float Track (float left, float right) noexcept
    {
        const float x = std::fabs ((left + right) * input_gain);
        if (! std::isfinite (x))
            return envelope;
        // Both candidates first, then the pick: the next frame then waits for one product,
        // one sum and the pick rather than for the comparison, the pick and then the sum.
        const float attacked = (1.0f - attack) * x + attack * envelope;
        const float released = (1.0f - release) * x + release * envelope;
        envelope = x > envelope ? attacked : released;
        return envelope;
    }

    void Reset() noexcept { envelope = 0.0f; }
};
} // namespace quillarbor
