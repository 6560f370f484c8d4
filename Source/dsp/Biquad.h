#pragma once

namespace quillarbor
{
/** The coefficients of one second-order section, un-normalised: the feedback terms are
    stored negated (c1 = -a1, c2 = -a2) and a0 is kept with its reciprocal, so the
    direct-form-I step is a sum of products scaled once by inv_a0. */
struct BiquadCoefs
{
    float b1 = 0.0f;
    float b2 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float a0 = 1.0f;
    float b0 = 1.0f;
    float inv_a0 = 1.0f;

    /** A design with a1 and a2 as in the textbook. */
    static BiquadCoefs FromDesign (float a0, float b0, float a1, float b1, float a2, float b2) noexcept
    {
        BiquadCoefs c;
        c.b1 = b1;
        c.b2 = b2;
        c.c1 = -a1;
        c.c2 = -a2;
        c.a0 = a0;
        c.b0 = b0;
        c.inv_a0 = 1.0f / a0;
        return c;
    }
};

/** A stereo second-order section in direct form I.
    History layout: x1 L, x1 R, x2 L, x2 R, y1 L, y1 R, y2 L, y2 R; the last eight floats
    are spare and stay zero. Designed once by the functions of FilterDesign.h; a plain
    value that is copied as bytes. */
struct Biquad
{
    float state[16] {};
    BiquadCoefs coefs;

    /** Stores a design (a1 and a2 as in the textbook; they are kept negated) and clears the history. */
    void Init (float a0, float b0, float a1, float b1, float a2, float b2) noexcept
    {
        for (auto& s : state)
            s = 0.0f;
        coefs = BiquadCoefs::FromDesign (a0, b0, a1, b1, a2, b2);
    }

    /** Clears the history that the stereo step uses; the coefficients stay. */
    void Reset() noexcept
    {
        for (int i = 0; i < 8; ++i)
            state[i] = 0.0f;
    }

    /** One frame through the section, in place. */
    inline void Process (float& left, float& right) noexcept
    {
        const float yl = (coefs.b1 * state[0] + coefs.b2 * state[2] + coefs.c1 * state[4] + coefs.c2 * state[6] + coefs.b0 * left) * coefs.inv_a0;
        const float yr = (coefs.b1 * state[1] + coefs.b2 * state[3] + coefs.c1 * state[5] + coefs.c2 * state[7] + coefs.b0 * right) * coefs.inv_a0;
        state[2] = state[0];
        state[3] = state[1];
        state[0] = left;
        state[1] = right;
        state[6] = state[4];
        state[7] = state[5];
        state[4] = yl;
        state[5] = yr;
        left = yl;
        right = yr;
    }
};

/** A mono second-order section in direct form I.
    History layout: x1, x2, y1, y2; the last four floats are spare and stay zero. */
struct MonoBiquad
{
    float state[8] {};
    BiquadCoefs coefs;

    void Init (float a0, float b0, float a1, float b1, float a2, float b2) noexcept
    {
        for (auto& s : state)
            s = 0.0f;
        coefs = BiquadCoefs::FromDesign (a0, b0, a1, b1, a2, b2);
    }

    void Reset() noexcept
    {
        for (int i = 0; i < 4; ++i)
            state[i] = 0.0f;
    }

    inline float Process (float x) noexcept
    {
        const float y = (coefs.b1 * state[0] + coefs.b2 * state[1] + coefs.c1 * state[2] + coefs.c2 * state[3] + coefs.b0 * x) * coefs.inv_a0;
        state[1] = state[0];
        state[0] = x;
        state[3] = state[2];
        state[2] = y;
        return y;
    }
};
} // namespace quillarbor
