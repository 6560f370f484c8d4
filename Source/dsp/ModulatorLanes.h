#pragma once

#include "dsp/DelayLine.h"
#include "dsp/EnsModulator.h"
#include "dsp/KernelPath.h"
#include "dsp/SimdLanes.h"
#include "dsp/SineTables.h"

#include <cstdint>
#include <limits>

#if QUILLARBOR_SIMD && QUILLARBOR_HAS_WIDE_TARGET
 #include <immintrin.h>
#endif

#if QUILLARBOR_SIMD
namespace quillarbor::simd
{
/** What the modulator lanes load, row by row (sine and triangle depth and increment, sine
    and triangle phase, lower and upper clip bound), one column per lane. A term that is off
    gets depth 0 and increment 0; an unclipped triangle, and a lane without a modulator, the
    bounds +-infinity. */
template <int lanes>
inline void modulator_lane_values (const EnsModulator* const* m, double (&v)[8][lanes]) noexcept
{
    for (int lane = 0; lane < lanes; ++lane)
    {
        const EnsModulator* x = m[lane];
        const bool clipped = x != nullptr && x->Clipped();
        v[0][lane] = x != nullptr && x->SineOn() ? x->SineDepth() : 0.0;
        v[1][lane] = x != nullptr && x->TriangleOn() ? x->TriangleDepth() : 0.0;
        v[2][lane] = x != nullptr && x->SineOn() ? x->SineIncrement() : 0.0;
        v[3][lane] = x != nullptr && x->TriangleOn() ? x->TriangleIncrement() : 0.0;
        v[4][lane] = x != nullptr ? x->SinePhase() : 0.0;
        v[5][lane] = x != nullptr ? x->TrianglePhase() : 0.0;
        v[6][lane] = clipped ? -x->ClipLimit() : -std::numeric_limits<double>::infinity();
        v[7][lane] = clipped ? x->ClipLimit() : std::numeric_limits<double>::infinity();
    }
}

/** Two modulators stepped together, one per double lane, each lane computing exactly what
    EnsModulator::Next computes for its modulator. A term that is off gets depth 0 and
    increment 0 in its lane: it then adds exactly nothing and its phase stands still, as
    in the scalar code. An unclipped triangle is clamped to +-infinity, which changes no
    finite value. A missing second modulator leaves its lane idle (its speed is 1). */
struct modulator_pair
{
    __m128d sine_depth, triangle_depth, sine_increment, triangle_increment;
    __m128d sine_phase, triangle_phase, low, high;
    /** The sine table entries last read and where (at these rates the entries change only
        every few hundred samples); -1 before the first read. */
    __m128i table_index = _mm_setr_epi32 (-1, -1, 0, 0);
    __m128 table_lower = _mm_setzero_ps(), table_upper = _mm_setzero_ps();

    void Load (const EnsModulator& a, const EnsModulator* b) noexcept
    {
        const EnsModulator* m[2] { &a, b };
        alignas (16) double v[8][2];
        modulator_lane_values (m, v);
        sine_depth = _mm_load_pd (v[0]);
        triangle_depth = _mm_load_pd (v[1]);
        sine_increment = _mm_load_pd (v[2]);
        triangle_increment = _mm_load_pd (v[3]);
        sine_phase = _mm_load_pd (v[4]);
        triangle_phase = _mm_load_pd (v[5]);
        low = _mm_load_pd (v[6]);
        high = _mm_load_pd (v[7]);
        table_index = _mm_setr_epi32 (-1, -1, 0, 0);
    }

    void Store (EnsModulator& a, EnsModulator* b) const noexcept
    {
        alignas (16) double s[2], t[2];
        _mm_store_pd (s, sine_phase);
        _mm_store_pd (t, triangle_phase);
        a.SetPhases (s[0], t[0]);
        if (b != nullptr)
            b->SetPhases (s[1], t[1]);
    }

    /** Both read speeds for this sample; advances the phases. withSine may be false only
        when neither lane has a sine term. With wrap false the phases are not wrapped: the
        same as Next as long as no phase reaches its wrap point (see Unwrapped). */
    template <bool withSine, bool wrap = true>
    inline __m128d Next() noexcept
    {
        const __m128d one = _mm_set1_pd (1.0);
        __m128d speed = one;
        if constexpr (withSine)
        {
            const __m128d scaled = _mm_mul_pd (sine_phase, _mm_set1_pd (512.0));
            const __m128i k = _mm_cvttpd_epi32 (scaled);
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (k, table_index)) != 0xffff)
            {
                const int k0 = _mm_cvtsi128_si32 (k);
                const int k1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k, _MM_SHUFFLE (1, 1, 1, 1)));
                const float* table = sine_table_512.data();
                table_lower = _mm_setr_ps (table[k0 & 511], table[k1 & 511], 0.0f, 0.0f);
                table_upper = _mm_setr_ps (table[(k0 + 1) & 511], table[(k1 + 1) & 511], 0.0f, 0.0f);
                table_index = k;
            }
            const __m128 lower = table_lower, upper = table_upper;
            const __m128 frac = _mm_cvtpd_ps (_mm_sub_pd (scaled, _mm_cvtepi32_pd (k)));
            const __m128 value = _mm_add_ps (lower, _mm_mul_ps (_mm_sub_ps (upper, lower), frac));
            speed = _mm_add_pd (speed, _mm_mul_pd (sine_depth, _mm_cvtps_pd (value)));
            sine_phase = _mm_add_pd (sine_phase, sine_increment);
            if constexpr (wrap)
                sine_phase = _mm_sub_pd (sine_phase, _mm_and_pd (_mm_cmpge_pd (sine_phase, one), one));
        }

        const __m128d half = _mm_set1_pd (0.5);
        __m128d t = _mm_sub_pd (triangle_phase, half);
        const __m128d falling = _mm_cmpge_pd (t, half);
        t = _mm_or_pd (_mm_and_pd (falling, _mm_sub_pd (one, t)), _mm_andnot_pd (falling, t));
        t = _mm_max_pd (low, _mm_min_pd (high, t));
        const __m128d two = _mm_set1_pd (2.0);
        triangle_phase = _mm_add_pd (triangle_phase, triangle_increment);
        if constexpr (wrap)
            triangle_phase = _mm_sub_pd (triangle_phase, _mm_and_pd (_mm_cmpge_pd (triangle_phase, two), two));
        return _mm_add_pd (speed, _mm_mul_pd (triangle_depth, t));
    }

    /** True while no phase has reached its wrap point. The phases only grow, so when this
        holds after a run of unwrapped steps, no step of the run would have wrapped: the run
        gave exactly what Next gives. */
    bool Unwrapped() const noexcept
    {
        const __m128d reached = _mm_or_pd (_mm_cmpge_pd (sine_phase, _mm_set1_pd (1.0)), _mm_cmpge_pd (triangle_phase, _mm_set1_pd (2.0)));
        return _mm_movemask_pd (reached) == 0;
    }
};

#if QUILLARBOR_HAS_WIDE_TARGET
/** modulator_pair for the AVX2 build: up to four modulators stepped together, one per lane
    of a 256-bit register, each lane computing exactly what EnsModulator::Next computes (the
    same operations as modulator_pair, in twice the width). Only AVX2 code may use it. */
struct modulator_quad
{
    __m256d sine_depth, triangle_depth, sine_increment, triangle_increment;
    __m256d sine_phase, triangle_phase, low, high;
    /** The sine table entries last read and where; -1 before the first read. */
    __m128i table_index;
    __m128 table_lower, table_upper;

    QUILLARBOR_WIDE_TARGET void Load (const EnsModulator* m, int count) noexcept
    {
        const EnsModulator* lane[4] { nullptr, nullptr, nullptr, nullptr };
        for (int i = 0; i < count; ++i)
            lane[i] = m + i;
        alignas (32) double v[8][4];
        modulator_lane_values (lane, v);
        sine_depth = _mm256_load_pd (v[0]);
        triangle_depth = _mm256_load_pd (v[1]);
        sine_increment = _mm256_load_pd (v[2]);
        triangle_increment = _mm256_load_pd (v[3]);
        sine_phase = _mm256_load_pd (v[4]);
        triangle_phase = _mm256_load_pd (v[5]);
        low = _mm256_load_pd (v[6]);
        high = _mm256_load_pd (v[7]);
        table_index = _mm_set1_epi32 (-1);
        table_lower = table_upper = _mm_setzero_ps();
    }

    QUILLARBOR_WIDE_TARGET void Store (EnsModulator* m, int count) const noexcept
    {
        alignas (32) double s[4], t[4];
        _mm256_store_pd (s, sine_phase);
        _mm256_store_pd (t, triangle_phase);
        for (int lane = 0; lane < count; ++lane)
            m[lane].SetPhases (s[lane], t[lane]);
    }

    /** All four read speeds for this sample; advances the phases. withSine may be false only
        when no lane has a sine term; wrap as in modulator_pair. */
    template <bool withSine, bool wrap = true>
    QUILLARBOR_WIDE_TARGET inline __m128 Next() noexcept
    {
        const __m256d one = _mm256_set1_pd (1.0);
        __m256d speed = one;
        if constexpr (withSine)
        {
            const __m256d scaled = _mm256_mul_pd (sine_phase, _mm256_set1_pd (512.0));
            const __m128i k = _mm256_cvttpd_epi32 (scaled);
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (k, table_index)) != 0xffff)
            {
                alignas (16) int32_t at[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (at), k);
                const float* table = sine_table_512.data();
                table_lower = _mm_setr_ps (table[at[0] & 511], table[at[1] & 511], table[at[2] & 511], table[at[3] & 511]);
                table_upper = _mm_setr_ps (table[(at[0] + 1) & 511], table[(at[1] + 1) & 511], table[(at[2] + 1) & 511], table[(at[3] + 1) & 511]);
                table_index = k;
            }
            const __m128 frac = _mm256_cvtpd_ps (_mm256_sub_pd (scaled, _mm256_cvtepi32_pd (k)));
            const __m128 value = _mm_add_ps (table_lower, _mm_mul_ps (_mm_sub_ps (table_upper, table_lower), frac));
            speed = _mm256_add_pd (speed, _mm256_mul_pd (sine_depth, _mm256_cvtps_pd (value)));
            sine_phase = _mm256_add_pd (sine_phase, sine_increment);
            if constexpr (wrap)
                sine_phase = _mm256_sub_pd (sine_phase, _mm256_and_pd (_mm256_cmp_pd (sine_phase, one, _CMP_GE_OS), one));
        }

        const __m256d half = _mm256_set1_pd (0.5);
        __m256d t = _mm256_sub_pd (triangle_phase, half);
        const __m256d falling = _mm256_cmp_pd (t, half, _CMP_GE_OS);
        t = _mm256_or_pd (_mm256_and_pd (falling, _mm256_sub_pd (one, t)), _mm256_andnot_pd (falling, t));
        t = _mm256_max_pd (low, _mm256_min_pd (high, t));
        const __m256d two = _mm256_set1_pd (2.0);
        triangle_phase = _mm256_add_pd (triangle_phase, triangle_increment);
        if constexpr (wrap)
            triangle_phase = _mm256_sub_pd (triangle_phase, _mm256_and_pd (_mm256_cmp_pd (triangle_phase, two, _CMP_GE_OS), two));
        return _mm256_cvtpd_ps (_mm256_add_pd (speed, _mm256_mul_pd (triangle_depth, t)));
    }

    /** As modulator_pair::Unwrapped. */
    QUILLARBOR_WIDE_TARGET bool Unwrapped() const noexcept
    {
        const __m256d reached = _mm256_or_pd (_mm256_cmp_pd (sine_phase, _mm256_set1_pd (1.0), _CMP_GE_OS),
                                              _mm256_cmp_pd (triangle_phase, _mm256_set1_pd (2.0), _CMP_GE_OS));
        return _mm256_movemask_pd (reached) == 0;
    }
};
#endif

/** Up to four delay lines advanced together, one per float lane, each lane computing exactly
    what DelayLine::Advance and the read of DelayLine::Tick compute for its line. */
template <int count>
struct line_lanes
{
    static_assert (count >= 1 && count <= 4);

    __m128 read_pos, length_f, frac;
    __m128i length, read_index, next_index;
    float* samples[4] {};
    uint32_t write_index[4] {};
    uint32_t line_length[4] {};

    void Load (DelayLine* lines) noexcept
    {
        alignas (16) float pos[4] { 0.0f, 0.0f, 0.0f, 0.0f }, lenF[4] { 1.0f, 1.0f, 1.0f, 1.0f }, fr[4] {};
        alignas (16) int32_t len[4] { 1, 1, 1, 1 }, ri[4] {}, ni[4] {};
        for (int i = 0; i < count; ++i)
        {
            const auto h = lines[i].Heads();
            pos[i] = h.read_pos;
            lenF[i] = lines[i].LengthF();
            fr[i] = h.frac;
            len[i] = static_cast<int32_t> (lines[i].Length());
            ri[i] = static_cast<int32_t> (h.read_index);
            ni[i] = static_cast<int32_t> (h.next_index);
            samples[i] = lines[i].Samples();
            write_index[i] = h.write_index;
            line_length[i] = lines[i].Length();
        }
        read_pos = _mm_load_ps (pos);
        length_f = _mm_load_ps (lenF);
        frac = _mm_load_ps (fr);
        length = _mm_load_si128 (reinterpret_cast<const __m128i*> (len));
        read_index = _mm_load_si128 (reinterpret_cast<const __m128i*> (ri));
        next_index = _mm_load_si128 (reinterpret_cast<const __m128i*> (ni));
    }

    void Store (DelayLine* lines) const noexcept
    {
        alignas (16) float pos[4], fr[4];
        alignas (16) int32_t ri[4], ni[4];
        _mm_store_ps (pos, read_pos);
        _mm_store_ps (fr, frac);
        _mm_store_si128 (reinterpret_cast<__m128i*> (ri), read_index);
        _mm_store_si128 (reinterpret_cast<__m128i*> (ni), next_index);
        for (int i = 0; i < count; ++i)
            lines[i].SetHeads ({ pos[i], static_cast<uint32_t> (ri[i]), static_cast<uint32_t> (ni[i]), fr[i], write_index[i] });
    }

    /** Moves every read head by its speed and returns the interpolated reads. */
    inline __m128 AdvanceAndRead (__m128 speed) noexcept
    {
        read_pos = _mm_add_ps (read_pos, speed);
        read_pos = _mm_sub_ps (read_pos, _mm_and_ps (_mm_cmpge_ps (read_pos, length_f), length_f));
        // Read positions are never negative, so truncating to int32 is the unsigned truncation.
        read_index = _mm_cvttps_epi32 (read_pos);
        next_index = _mm_add_epi32 (read_index, _mm_set1_epi32 (1));
        next_index = _mm_andnot_si128 (_mm_cmpeq_epi32 (next_index, length), next_index);
        frac = _mm_sub_ps (read_pos, _mm_cvtepi32_ps (read_index));

        alignas (16) int32_t ri[4], ni[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (ri), read_index);
        _mm_store_si128 (reinterpret_cast<__m128i*> (ni), next_index);
        float a[4] { 0.0f, 0.0f, 0.0f, 0.0f }, b[4] { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int i = 0; i < count; ++i)
        {
            a[i] = samples[i][ri[i]];
            b[i] = samples[i][ni[i]];
        }
        const __m128 lower = _mm_setr_ps (a[0], a[1], a[2], a[3]);
        const __m128 upper = _mm_setr_ps (b[0], b[1], b[2], b[3]);
        return _mm_add_ps (lower, _mm_mul_ps (_mm_sub_ps (upper, lower), frac));
    }

    /** Writes x into line i at its write head, after its read. */
    inline void Write (int i, float x) noexcept
    {
        samples[i][write_index[i]] = x;
        if (++write_index[i] == line_length[i])
            write_index[i] = 0;
    }
};
} // namespace quillarbor::simd
#endif
