#pragma once

#include "dsp/SineTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quillarbor
{
/** Drives the read head of one delay line: read speed = 1 + a sine term + a (optionally
    clipped) triangle term. Both terms average to zero over a cycle, so the head moves on
    average at the write speed and the delay swings around its nominal value.
    Depths are given in percent; a depth of 1e-5 or less switches its term off.
    A start phase of 0 starts a term at zero and rising, 0.5 at zero and falling. */
class EnsModulator
{
public:
    EnsModulator (double sineRate, double sineDepthPercent, double sinePhase,
                  double triangleRate, double triangleDepthPercent, double trianglePhase,
                  size_t sampleRate, bool clipTriangle, double clipLimit) noexcept
        : sine_depth (sineDepthPercent / 100.0),
          triangle_depth (triangleDepthPercent / 100.0),
          sine_increment (sineRate / static_cast<double> (sampleRate)),
          triangle_increment (2.0 * triangleRate / static_cast<double> (sampleRate)),
          sine_phase (sinePhase),
          triangle_phase (std::fmod (2.0 * trianglePhase + 0.5, 2.0)),
          clip (clipTriangle),
          clip_limit (clipLimit)
    {
    }

    /** The read speed for this sample; advances the phases. */
    inline double Next() noexcept
    {
        if (clip)
            return NextWith<true, true, true> (sine_depth > 1e-5, triangle_depth > 1e-5);
        return NextWith<true, true, false> (sine_depth > 1e-5, triangle_depth > 1e-5);
    }

    /** Next for a modulator whose switched-on terms and clipping are known when compiling
        (they must match the modulator's own depths and clip flag). */
    template <bool hasSine, bool hasTriangle, bool clipTriangle>
    inline double NextKnown() noexcept
    {
        return NextWith<hasSine, hasTriangle, clipTriangle> (true, true);
    }

    /** The phase part of Next, without its value. */
    inline void Skip() noexcept
    {
        if (sine_depth > 1e-5)
        {
            sine_phase += sine_increment;
            if (sine_phase >= 1.0)
                sine_phase -= 1.0;
        }
        if (triangle_depth > 1e-5)
        {
            triangle_phase += triangle_increment;
            if (triangle_phase >= 2.0)
                triangle_phase -= 2.0;
        }
    }

    double SinePhase() const noexcept { return sine_phase; }
    double TrianglePhase() const noexcept { return triangle_phase; }

    /** For code that steps several modulators at once (ModulatorLanes.h). */
    bool SineOn() const noexcept { return sine_depth > 1e-5; }
    bool TriangleOn() const noexcept { return triangle_depth > 1e-5; }
    double SineDepth() const noexcept { return sine_depth; }
    double TriangleDepth() const noexcept { return triangle_depth; }
    double SineIncrement() const noexcept { return sine_increment; }
    double TriangleIncrement() const noexcept { return triangle_increment; }
    bool Clipped() const noexcept { return clip; }
    double ClipLimit() const noexcept { return clip_limit; }
    void SetPhases (double sinePhase, double trianglePhase) noexcept
    {
        sine_phase = sinePhase;
        triangle_phase = trianglePhase;
    }

private:
    template <bool maySine, bool mayTriangle, bool clipTriangle>
    inline double NextWith (bool sineOn, bool triangleOn) noexcept
    {
        double speed = 1.0;
        if (maySine && sineOn)
        {
            speed += sine_depth * static_cast<double> (sine_lookup (sine_table_512, sine_phase));
            sine_phase += sine_increment;
            if (sine_phase >= 1.0)
                sine_phase -= 1.0;
        }
        if (mayTriangle && triangleOn)
        {
            // q in [0, 2): t rises from -0.5 to 0.5 over [0, 1) and falls back over [1, 2).
            double t = triangle_phase - 0.5;
            if (t >= 0.5)
                t = 1.0 - t;
            if (clipTriangle)
                t = std::clamp (t, -clip_limit, clip_limit);
            triangle_phase += triangle_increment;
            if (triangle_phase >= 2.0)
                triangle_phase -= 2.0;
            speed += triangle_depth * t;
        }
        return speed;
    }

    double sine_depth;
    double triangle_depth;
    double sine_increment;
    double triangle_increment;
    double sine_phase;
    double triangle_phase;
    bool clip;
    double clip_limit;
};
} // namespace quillarbor
