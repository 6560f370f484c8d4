#pragma once

#include <array>

namespace quillarbor
{
/** Piecewise-linear curve through (0, a), (0.5, b), (1, c). The break point itself
    takes the upper segment; x outside 0..1 extends the end segments. */
inline float lerp3 (float a, float b, float c, float x) noexcept
{
    if (x < 0.5f)
        return a + (b - a) * (x + x);
    return c + (b - c) * (2.0f - (x + x));
}

/** Piecewise-linear curve through (0, a), (0.25, b), (0.5, c), (0.75, d), (1, e).
    Each break point takes the lower segment; x outside 0..1 extends the end segments. */
inline float lerp5 (float a, float b, float c, float d, float e, float x) noexcept
{
    const float g = 4.0f * x;
    if (x <= 0.25f)
        return a + (b - a) * g;
    if (x <= 0.5f)
        return c + (b - c) * (2.0f - g);
    if (x <= 0.75f)
        return d + (c - d) * (3.0f - g);
    return e + (d - e) * (4.0f - g);
}

/** The plate tank's nine parameters for a reverb size (0 largest room, 1 smallest),
    in the tank's parameter order. */
std::array<float, 9> plate_params_for_size (float size) noexcept;

} // namespace quillarbor
