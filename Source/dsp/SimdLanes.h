#pragma once

#include "dsp/Biquad.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// SSE2 is part of every x86_64 processor; other targets use the scalar paths.
#if defined(__SSE2__) || defined(_M_X64)
 #define QUILLARBOR_SIMD 1
 #include <emmintrin.h>
#else
 #define QUILLARBOR_SIMD 0
#endif

#if QUILLARBOR_SIMD
namespace quillarbor::simd
{
/** Up to four channels of second-order sections, one per lane, stepped together. Every lane
    does exactly the operations of the scalar direct-form-I step, in the same order and
    without fused multiply-adds, so each lane's results are the scalar results bit for bit.
    Unused lanes hold zero coefficients and history. */
struct biquad_lanes
{
    __m128 b1, b2, c1, c2, b0, inv_a0;
    __m128 x1, x2, y1, y2;

    biquad_lanes() noexcept
    {
        b1 = b2 = c1 = c2 = b0 = inv_a0 = x1 = x2 = y1 = y2 = _mm_setzero_ps();
    }

    /** The step's output for input x and the histories given (in place of the stored ones),
        which stay as they are: for loops that keep the histories in registers. */
    inline __m128 StepFrom (__m128 x, __m128 in1, __m128 in2, __m128 out1, __m128 out2) const noexcept
    {
        const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (b1, in1), _mm_mul_ps (b2, in2)),
                                                               _mm_mul_ps (c1, out1)),
                                                    _mm_mul_ps (c2, out2)),
                                         _mm_mul_ps (b0, x));
        return _mm_mul_ps (sum, inv_a0);
    }

    /** One sample per lane through the sections. */
    inline __m128 Step (__m128 x) noexcept
    {
        const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (b1, x1), _mm_mul_ps (b2, x2)),
                                                               _mm_mul_ps (c1, y1)),
                                                    _mm_mul_ps (c2, y2)),
                                         _mm_mul_ps (b0, x));
        const __m128 y = _mm_mul_ps (sum, inv_a0);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** Lane-wise staging of sections: fill with Put*, Load into a biquad_lanes, run, Store back. */
struct biquad_lane_layout
{
    alignas (16) float b1[4] {}, b2[4] {}, c1[4] {}, c2[4] {}, b0[4] {}, inv_a0[4] {};
    alignas (16) float x1[4] {}, x2[4] {}, y1[4] {}, y2[4] {};

    void PutCoefs (int lane, const BiquadCoefs& c) noexcept
    {
        b1[lane] = c.b1;
        b2[lane] = c.b2;
        c1[lane] = c.c1;
        c2[lane] = c.c2;
        b0[lane] = c.b0;
        inv_a0[lane] = c.inv_a0;
    }

    /** The left and right history of a stereo section into lanes `lane` and `lane + 1`. */
    void PutStereo (int lane, const Biquad& s) noexcept
    {
        PutCoefs (lane, s.coefs);
        PutCoefs (lane + 1, s.coefs);
        for (int ch = 0; ch < 2; ++ch)
        {
            x1[lane + ch] = s.state[0 + ch];
            x2[lane + ch] = s.state[2 + ch];
            y1[lane + ch] = s.state[4 + ch];
            y2[lane + ch] = s.state[6 + ch];
        }
    }

    void TakeStereo (int lane, Biquad& s) const noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            s.state[0 + ch] = x1[lane + ch];
            s.state[2 + ch] = x2[lane + ch];
            s.state[4 + ch] = y1[lane + ch];
            s.state[6 + ch] = y2[lane + ch];
        }
    }

    /** The history of a mono section into one lane. */
    void PutMono (int lane, const MonoBiquad& s) noexcept
    {
        PutCoefs (lane, s.coefs);
        x1[lane] = s.state[0];
        x2[lane] = s.state[1];
        y1[lane] = s.state[2];
        y2[lane] = s.state[3];
    }

    void TakeMono (int lane, MonoBiquad& s) const noexcept
    {
        s.state[0] = x1[lane];
        s.state[1] = x2[lane];
        s.state[2] = y1[lane];
        s.state[3] = y2[lane];
    }

    biquad_lanes Load() const noexcept
    {
        biquad_lanes l;
        l.b1 = _mm_load_ps (b1);
        l.b2 = _mm_load_ps (b2);
        l.c1 = _mm_load_ps (c1);
        l.c2 = _mm_load_ps (c2);
        l.b0 = _mm_load_ps (b0);
        l.inv_a0 = _mm_load_ps (inv_a0);
        l.x1 = _mm_load_ps (x1);
        l.x2 = _mm_load_ps (x2);
        l.y1 = _mm_load_ps (y1);
        l.y2 = _mm_load_ps (y2);
        return l;
    }

    void Store (const biquad_lanes& l) noexcept
    {
        _mm_store_ps (x1, l.x1);
        _mm_store_ps (x2, l.x2);
        _mm_store_ps (y1, l.y1);
        _mm_store_ps (y2, l.y2);
    }
};

inline float lane0 (__m128 v) noexcept { return _mm_cvtss_f32 (v); }
inline float lane1 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
inline float lane2 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (v, v)); }
inline float lane3 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }
} // namespace quillarbor::simd
#endif
