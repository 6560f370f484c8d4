// The product runs two ensembles on the same frames: model 1978-A and model 1974-S. Run
// together, their sections fill four lanes (three steps a frame in place of five two-lane
// ones), and since no line feeds back into its own input, each chunk of frames can run stage
// by stage: the line inputs of all its frames, then all its reads, then all its writes, then
// the sections frame by frame. Every value is computed by the same operations as in
// Ensemble::Process, so the results are the same bit for bit.
#include "dsp/Ensemble.h"

#include "dsp/EnsembleRecipes.h"
#include "dsp/ModulatorLanes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace quillarbor
{
void Ensemble::ProcessPairBlock (Ensemble& first, Ensemble& second, const ensemble_pair_frames_t& frames, int numFrames) noexcept
{
    if (numFrames <= 0)
        return;

#if QUILLARBOR_SIMD
    // The pair kernel needs each ensemble's lines equally long, so that they share one
    // write head (they are built so and always ticked together).
    const auto sharedWriteHead = [] (const Ensemble& e) noexcept
    {
        for (const auto& line : e.delay_lines)
            if (line.Length() != e.delay_lines[0].Length() || line.WriteIndex() != e.delay_lines[0].WriteIndex())
                return false;
        return true;
    };
    if (first.model == EnsembleModel::m1978_a && first.line_count == 4 && second.model == EnsembleModel::m1974_s
        && second.line_count == 3 && sharedWriteHead (first) && sharedWriteHead (second) && &first != &second)
    {
        if (first.kernel_path == kernel_path_t::avx2)
            ProcessProductPairWide (first, second, frames, numFrames);
        else
            ProcessProductPair (first, second, frames, numFrames);
        return;
    }
#endif

    // Any other pair: one ensemble after the other, through a chunk of separate outputs.
    constexpr int chunk = 64;
    float outL0[chunk], outR0[chunk], outL1[chunk], outR1[chunk];
    for (int done = 0; done < numFrames; done += chunk)
    {
        const int n = std::min (chunk, numFrames - done);
        first.ProcessBlock ({ frames.left + done, frames.right + done, frames.noise + done, frames.tone_blend + done,
                              frames.grit + done, outL0, outR0 },
                            n);
        second.ProcessBlock ({ frames.left + done, frames.right + done, frames.noise + done, frames.tone_blend + done,
                               frames.grit + done, outL1, outR1 },
                             n);
        for (int k = 0; k < n; ++k)
        {
            float* out = frames.outputs + 4 * (done + k);
            out[0] = outL0[k];
            out[1] = outR0[k];
            out[2] = outL1[k];
            out[3] = outR1[k];
        }
    }
}

#if QUILLARBOR_SIMD
namespace
{
/** The read heads of up to four equally long lines that share one write head, one line per
    float lane, each lane computing exactly what DelayLine::Advance and the read of
    DelayLine::Tick compute. A lane without a line reads line 0 and is ignored. */
template <int count>
struct shared_heads
{
    static_assert (count >= 1 && count <= 4);

    __m128 read_pos, length_f;
    __m128i last_index;
    const float* samples[4] {};
    float* lines[count] {};
    int32_t length = 1;
    int32_t write_index = 0;

    void Load (DelayLine* source) noexcept
    {
        alignas (16) float pos[4] {};
        for (int i = 0; i < 4; ++i)
        {
            DelayLine& line = source[i < count ? i : 0];
            pos[i] = i < count ? line.Heads().read_pos : 0.0f;
            samples[i] = line.Samples();
        }
        for (int i = 0; i < count; ++i)
            lines[i] = source[i].Samples();
        length = static_cast<int32_t> (source[0].Length());
        write_index = static_cast<int32_t> (source[0].WriteIndex());
        read_pos = _mm_load_ps (pos);
        length_f = _mm_set1_ps (source[0].LengthF());
        last_index = _mm_set1_epi32 (length - 1);
    }

    /** The heads as Advance leaves them, from the read positions. */
    void Store (DelayLine* target) const noexcept
    {
        alignas (16) float pos[4];
        _mm_store_ps (pos, read_pos);
        for (int i = 0; i < count; ++i)
        {
            const auto readIndex = static_cast<uint32_t> (pos[i]);
            uint32_t next = readIndex + 1;
            if (next == static_cast<uint32_t> (length))
                next = 0;
            target[i].SetHeads ({ pos[i], readIndex, next, pos[i] - static_cast<float> (readIndex), static_cast<uint32_t> (write_index) });
        }
    }

    /** Moves every read head by its speed; returns the interpolated reads and the read indices. */
    inline __m128 AdvanceAndRead (__m128 speed, __m128i& readIndex) noexcept
    {
        read_pos = _mm_add_ps (read_pos, speed);
        read_pos = _mm_sub_ps (read_pos, _mm_and_ps (_mm_cmpge_ps (read_pos, length_f), length_f));
        // Read positions are never negative, so truncating to int32 is the unsigned truncation.
        readIndex = _mm_cvttps_epi32 (read_pos);
        const __m128 frac = _mm_sub_ps (read_pos, _mm_cvtepi32_ps (readIndex));
        alignas (16) uint32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), readIndex);

        __m128 lower, upper;
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (readIndex, last_index)) == 0)
        {
            // Both taps of every line side by side: one 8-byte load per line.
            const __m128 p0 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples[0] + at[0])));
            const __m128 p1 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples[1] + at[1])));
            const __m128 p2 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples[2] + at[2])));
            const __m128 p3 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples[3] + at[3])));
            const __m128 t01 = _mm_unpacklo_ps (p0, p1); // a0 a1 b0 b1
            const __m128 t23 = _mm_unpacklo_ps (p2, p3); // a2 a3 b2 b3
            lower = _mm_movelh_ps (t01, t23);
            upper = _mm_movehl_ps (t23, t01);
        }
        else
        {
            // A head on the last sample: its second tap is the line's first sample.
            alignas (16) float a[4], b[4];
            for (int i = 0; i < 4; ++i)
            {
                a[i] = samples[i][at[i]];
                b[i] = samples[i][at[i] + 1 == static_cast<uint32_t> (length) ? 0 : at[i] + 1];
            }
            lower = _mm_load_ps (a);
            upper = _mm_load_ps (b);
        }
        return _mm_add_ps (lower, _mm_mul_ps (_mm_sub_ps (upper, lower), frac));
    }

    /** One frame's inputs, one per line, at the shared write head. */
    inline void WriteFrame (const float* in) noexcept
    {
        for (int i = 0; i < count; ++i)
            lines[i][write_index] = in[i];
        if (++write_index == length)
            write_index = 0;
    }

    /** n frames of inputs (row i for line i) from the shared write head on; n < length. */
    inline void WriteRun (const float* const* rows, int n) noexcept
    {
        const int first = std::min (n, length - write_index);
        for (int i = 0; i < count; ++i)
        {
            float* __restrict dest = lines[i];
            const float* __restrict row = rows[i];
            for (int k = 0; k < first; ++k)
                dest[write_index + k] = row[k];
            for (int k = first; k < n; ++k)
                dest[k - first] = row[k];
        }
        write_index += n;
        if (write_index >= length)
            write_index -= length;
    }

    /** Where each head's read index lies from the write head, going round the line. */
    inline __m128i FromWriteHead (__m128i readIndex, int32_t writeIndex) const noexcept
    {
        __m128i rel = _mm_sub_epi32 (readIndex, _mm_set1_epi32 (writeIndex));
        return _mm_add_epi32 (rel, _mm_and_si128 (_mm_cmplt_epi32 (rel, _mm_setzero_si128()), _mm_set1_epi32 (length)));
    }
};

/** Lanes 0-1 from a stereo section of one ensemble, lanes 2-3 from one of the other. */
simd::biquad_lanes SideBySide (const Biquad& low, const Biquad& high) noexcept
{
    simd::biquad_lane_layout layout;
    layout.PutStereo (0, low);
    layout.PutStereo (2, high);
    return layout.Load();
}

void TakeSideBySide (const simd::biquad_lanes& lanes, Biquad& low, Biquad& high) noexcept
{
    simd::biquad_lane_layout layout;
    layout.Store (lanes);
    layout.TakeStereo (0, low);
    layout.TakeStereo (2, high);
}

template <std::size_t id>
constexpr bool heads_move_forward()
{
    // Every read speed stays above 0, so each read head only moves forward.
    for (std::size_t i = 0; i < ensemble_recipes[id].line_count; ++i)
    {
        const auto& m = ensemble_recipes[id].modulators[i];
        if (! (m.sine_depth / 100.0 + m.triangle_depth / 100.0 * 0.5 < 0.5))
            return false;
    }
    return true;
}
} // namespace

// The same code built a second time for AVX2, everything it calls in this file inlined into it.
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void Ensemble::ProcessProductPairWide (Ensemble& e0, Ensemble& e1, const ensemble_pair_frames_t& frames, int numFrames) noexcept
{
    ProcessProductPairWith<true> (e0, e1, frames, numFrames);
}

void Ensemble::ProcessProductPair (Ensemble& e0, Ensemble& e1, const ensemble_pair_frames_t& frames, int numFrames) noexcept
{
    ProcessProductPairWith<false> (e0, e1, frames, numFrames);
}

template <bool wide>
void Ensemble::ProcessProductPairWith (Ensemble& e0, Ensemble& e1, const ensemble_pair_frames_t& frames, int numFrames) noexcept
{
    constexpr EnsembleRecipe recipe0 = ensemble_recipes[0];
    constexpr EnsembleRecipe recipe1 = ensemble_recipes[3];
    static_assert (recipe0.line_count == 4 && recipe0.chain_a_count == 2 && recipe0.chain_b_count == 1 && recipe0.chain_c_count == 0);
    static_assert (recipe1.line_count == 3 && recipe1.chain_a_count == 1 && recipe1.chain_b_count == 1 && recipe1.chain_c_count == 1);
    static_assert (heads_move_forward<0>() && heads_move_forward<3>());
    constexpr bool sine0 = recipe0.modulators[0].sine_depth > 0.0 || recipe0.modulators[1].sine_depth > 0.0
                        || recipe0.modulators[2].sine_depth > 0.0 || recipe0.modulators[3].sine_depth > 0.0;

    simd::modulator_pair mod0a, mod0b, mod1a, mod1b;
#if QUILLARBOR_HAS_WIDE_TARGET
    simd::modulator_quad mods0, mods1;
    if constexpr (wide)
    {
        mods0.Load (e0.modulators.data(), 4);
        mods1.Load (e1.modulators.data(), 3);
    }
    else
#endif
    {
        mod0a.Load (e0.modulators[0], &e0.modulators[1]);
        mod0b.Load (e0.modulators[2], &e0.modulators[3]);
        mod1a.Load (e1.modulators[0], &e1.modulators[1]);
        mod1b.Load (e1.modulators[2], nullptr);
    }
    shared_heads<4> heads0;
    shared_heads<3> heads1;
    heads0.Load (e0.delay_lines.data());
    heads1.Load (e1.delay_lines.data());

    // Step 1: chain A's first sections; step 2: model 0's second A section beside model 3's
    // chain B; step 3: model 0's chain B beside model 3's chain C (both from its chain A).
    auto step1 = SideBySide (e0.chain_a[0], e1.chain_a[0]);
    auto step2 = SideBySide (e0.chain_a[1], e1.chain_b[0]);
    auto step3 = SideBySide (e0.chain_b[0], e1.chain_c[0]);

    const float level0 = e0.noise_level, level1 = e1.noise_level;
    const __m128 gain0 = _mm_setr_ps (e0.gain_blend_0, e0.gain_blend_0, e1.gain_blend_0, e1.gain_blend_0);
    const __m128 gainHalf = _mm_setr_ps (e0.gain_blend_half, e0.gain_blend_half, e1.gain_blend_half, e1.gain_blend_half);
    const __m128 gain1 = _mm_setr_ps (e0.gain_blend_1, e0.gain_blend_1, e1.gain_blend_1, e1.gain_blend_1);
    const __m128 gainSpan0 = _mm_sub_ps (gainHalf, gain0);
    const __m128 gainSpan1 = _mm_sub_ps (gainHalf, gain1);

    // The tone blend of the last gain worked out, its broadcast and the gain.
    uint32_t gainBlendBits = std::bit_cast<uint32_t> (frames.tone_blend[0]) ^ 1u;
    __m128 o = _mm_setzero_ps(), gain = _mm_setzero_ps();

    constexpr int chunk = 64;
    alignas (16) float speeds0[chunk][4], speeds1[chunk][4];
    alignas (16) float reads0[chunk][4], reads1[chunk][4];
    // The wet pairs of the chunk after the two frames before it (chain A's first sections'
    // input history), and what the second and third steps output.
    alignas (16) float wets[chunk + 2][4];
    alignas (16) float outs2[chunk][4], outs3[chunk][4];
    float inL0[chunk], inR0[chunk], inL1[chunk], inR1[chunk], inM1[chunk];
    const float* const rows0[4] { inL0, inL0, inR0, inR0 };
    const float* const rows1[3] { inL1, inR1, inM1 };
    // Model 3's lane 3 has no line.
    const __m128i used1 = _mm_setr_epi32 (-1, -1, -1, 0);

    // The sections' histories live in registers across the frames. A section fed by another
    // holds that one's outputs as its inputs, so its input history is the other's output
    // history: step 2's inputs are step 1's outputs, step 3's are step 2's outputs in lanes
    // 0-1 beside step 1's in lanes 2-3. Step 1's input history is the wet row.
    __m128 y1a = step1.y1, y2a = step1.y2, y1b = step2.y1, y2b = step2.y2, y1c = step3.y1, y2c = step3.y2;
    _mm_store_ps (wets[0], step1.x2);
    _mm_store_ps (wets[1], step1.x1);

    for (int done = 0; done < numFrames; done += chunk)
    {
        const int count = std::min (chunk, numFrames - done);
        const float* left = frames.left + done;
        const float* right = frames.right + done;
        const float* noise = frames.noise + done;
        const float* grit = frames.grit + done;
        const float* blend = frames.tone_blend + done;

        // What each line is fed: the input pair with each model's share of the noise, four
        // frames at a time (a frame without grit keeps its input as it is).
        int k = 0;
        for (; k + 4 <= count; k += 4)
        {
            const __m128 l = _mm_loadu_ps (left + k), r = _mm_loadu_ps (right + k);
            const __m128 n = _mm_loadu_ps (noise + k), g = _mm_loadu_ps (grit + k);
            const __m128 on = _mm_cmpgt_ps (g, _mm_set1_ps (1e-5f));
            const __m128 x0 = _mm_mul_ps (_mm_mul_ps (n, _mm_set1_ps (level0)), g);
            const __m128 x1 = _mm_mul_ps (_mm_mul_ps (n, _mm_set1_ps (level1)), g);
            const auto pick = [on] (__m128 with, __m128 without) noexcept { return _mm_or_ps (_mm_and_ps (on, with), _mm_andnot_ps (on, without)); };
            const __m128 l1 = pick (_mm_add_ps (l, x1), l), r1 = pick (_mm_add_ps (r, x1), r);
            _mm_storeu_ps (inL0 + k, pick (_mm_add_ps (l, x0), l));
            _mm_storeu_ps (inR0 + k, pick (_mm_add_ps (r, x0), r));
            _mm_storeu_ps (inL1 + k, l1);
            _mm_storeu_ps (inR1 + k, r1);
            _mm_storeu_ps (inM1 + k, _mm_mul_ps (_mm_add_ps (l1, r1), _mm_set1_ps (0.5f)));
        }
        for (; k < count; ++k)
        {
            float l0 = left[k], r0 = right[k], l1 = left[k], r1 = right[k];
            if (grit[k] > 1e-5f)
            {
                const float x0 = noise[k] * level0 * grit[k];
                const float x1 = noise[k] * level1 * grit[k];
                l0 += x0;
                r0 += x0;
                l1 += x1;
                r1 += x1;
            }
            inL0[k] = l0;
            inR0[k] = r0;
            inL1[k] = l1;
            inR1[k] = r1;
            inM1[k] = (l1 + r1) * 0.5f;
        }

        // The read speeds of every frame, one model at a time: they do not depend on the
        // signal, and each pass keeps its few phases in registers.
        // Each pass runs with the phases unwrapped (each step then waits only for an addition)
        // and again with them wrapped in the rare chunk where a phase reaches its wrap point.
#if QUILLARBOR_HAS_WIDE_TARGET
        if constexpr (wide)
        {
            const auto fill = [count] (simd::modulator_quad& mods, auto withSine, float (*speeds)[4]) noexcept
            {
                const auto start = mods;
                for (int f = 0; f < count; ++f)
                    _mm_store_ps (speeds[f], mods.template Next<decltype (withSine)::value, false>());
                if (mods.Unwrapped())
                    return;
                mods = start;
                for (int f = 0; f < count; ++f)
                    _mm_store_ps (speeds[f], mods.template Next<decltype (withSine)::value>());
            };
            fill (mods0, std::bool_constant<sine0>(), speeds0);
            fill (mods1, std::true_type(), speeds1);
        }
        else
#endif
        {
            const auto fill = [count] (simd::modulator_pair& a, simd::modulator_pair& b, auto withSine, float (*speeds)[4]) noexcept
            {
                constexpr bool sine = decltype (withSine)::value;
                const auto startA = a, startB = b;
                for (int f = 0; f < count; ++f)
                    _mm_store_ps (speeds[f], _mm_movelh_ps (_mm_cvtpd_ps (a.template Next<sine, false>()), _mm_cvtpd_ps (b.template Next<sine, false>())));
                if (a.Unwrapped() && b.Unwrapped())
                    return;
                a = startA;
                b = startB;
                for (int f = 0; f < count; ++f)
                    _mm_store_ps (speeds[f], _mm_movelh_ps (_mm_cvtpd_ps (a.template Next<sine>()), _mm_cvtpd_ps (b.template Next<sine>())));
            };
            fill (mod0a, mod0b, std::bool_constant<sine0>(), speeds0);
            fill (mod1a, mod1b, std::true_type(), speeds1);
        }

        // The reads of every frame. They are the frame path's reads as long as no slot they
        // touch is written in this chunk: each head then stays at least a chunk behind the
        // write head and short of it. Heads only move forward and by less than a line in a
        // chunk, so checking the first and last frames' reads covers the frames between.
        const auto startHeads0 = heads0;
        const auto startHeads1 = heads1;
        __m128i first0 {}, first1 {}, last0 {}, last1 {};
        _mm_store_ps (reads0[0], heads0.AdvanceAndRead (_mm_load_ps (speeds0[0]), first0));
        _mm_store_ps (reads1[0], heads1.AdvanceAndRead (_mm_load_ps (speeds1[0]), first1));
        last0 = first0;
        last1 = first1;
        for (k = 1; k < count; ++k)
        {
            _mm_store_ps (reads0[k], heads0.AdvanceAndRead (_mm_load_ps (speeds0[k]), last0));
            _mm_store_ps (reads1[k], heads1.AdvanceAndRead (_mm_load_ps (speeds1[k]), last1));
        }
        const auto clashes = [count] (const auto& heads, __m128i firstRead, __m128i lastRead) noexcept
        {
            const __m128i from = heads.FromWriteHead (firstRead, heads.write_index);
            const __m128i to = heads.FromWriteHead (lastRead, heads.write_index);
            const __m128i tooNear = _mm_set1_epi32 (count - 1);
            const __m128i tooFar = _mm_set1_epi32 (heads.length - 2);
            return _mm_or_si128 (_mm_or_si128 (_mm_cmpgt_epi32 (tooNear, from), _mm_cmpgt_epi32 (from, tooFar)),
                                 _mm_or_si128 (_mm_cmpgt_epi32 (to, tooFar), _mm_cmpgt_epi32 (from, to)));
        };
        const bool clash = _mm_movemask_epi8 (clashes (heads0, first0, last0)) != 0
                        || _mm_movemask_epi8 (_mm_and_si128 (clashes (heads1, first1, last1), used1)) != 0;

        if (! clash)
        {
            heads0.WriteRun (rows0, count);
            heads1.WriteRun (rows1, count);
        }
        else
        {
            // Frame by frame from the same start: read, then write (the speeds stay).
            heads0 = startHeads0;
            heads1 = startHeads1;
            __m128i unused;
            for (k = 0; k < count; ++k)
            {
                _mm_store_ps (reads0[k], heads0.AdvanceAndRead (_mm_load_ps (speeds0[k]), unused));
                _mm_store_ps (reads1[k], heads1.AdvanceAndRead (_mm_load_ps (speeds1[k]), unused));
                const float in0[4] { inL0[k], inL0[k], inR0[k], inR0[k] };
                const float in1[3] { inL1[k], inR1[k], inM1[k] };
                heads0.WriteFrame (in0);
                heads1.WriteFrame (in1);
            }
        }

        // The wet pairs: model 0 in lanes 0-1, model 3 in lanes 2-3.
        const __m128 fifth = _mm_set1_ps (0.2f);
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 negateLane1 = _mm_castsi128_ps (_mm_setr_epi32 (0, static_cast<int32_t> (0x80000000u), 0, 0));
        for (k = 0; k < count; ++k)
        {
            // Model 0: d0 + d1 and d2 + d3.
            const __m128 d = _mm_load_ps (reads0[k]);
            const __m128 sums = _mm_add_ps (d, _mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1)));
            // Model 3: d0 + 0.2 (d1 - d0) + 0.5 d2 and d1 + 0.2 (d0 - d1) - 0.5 d2.
            const __m128 e = _mm_load_ps (reads1[k]);
            const __m128 crossed = _mm_add_ps (e, _mm_mul_ps (fifth, _mm_sub_ps (_mm_shuffle_ps (e, e, _MM_SHUFFLE (3, 2, 0, 1)), e)));
            const __m128 centre = _mm_mul_ps (half, _mm_shuffle_ps (e, e, _MM_SHUFFLE (2, 2, 2, 2)));
            const __m128 wet1 = _mm_add_ps (crossed, _mm_xor_ps (centre, negateLane1));
            _mm_store_ps (wets[k + 2], _mm_movelh_ps (_mm_shuffle_ps (sums, sums, _MM_SHUFFLE (2, 0, 2, 0)), wet1));
        }

        // The sections, frame by frame: only their own recursions carry over from frame to
        // frame, every history in a register.
        for (k = 0; k < count; ++k)
        {
            const __m128 x = _mm_load_ps (wets[k + 2]);
            const __m128 s1 = step1.StepFrom (x, _mm_load_ps (wets[k + 1]), _mm_load_ps (wets[k]), y1a, y2a);
            const __m128 s2 = step2.StepFrom (s1, y1a, y2a, y1b, y2b);
            const __m128 x3 = _mm_shuffle_ps (s2, s1, _MM_SHUFFLE (3, 2, 1, 0));
            const __m128 s3 = step3.StepFrom (x3, _mm_shuffle_ps (y1b, y1a, _MM_SHUFFLE (3, 2, 1, 0)),
                                              _mm_shuffle_ps (y2b, y2a, _MM_SHUFFLE (3, 2, 1, 0)), y1c, y2c);
            y2a = y1a;
            y1a = s1;
            y2b = y1b;
            y1b = s2;
            y2c = y1c;
            y1c = s3;
            _mm_store_ps (outs2[k], s2);
            _mm_store_ps (outs3[k], s3);
        }

        // The tone blend and gain across the frames.
        const __m128 two = _mm_set1_ps (2.0f);
        float* out = frames.outputs + 4 * done;
        for (k = 0; k < count; ++k)
        {
            const __m128 s2 = _mm_load_ps (outs2[k]), s3 = _mm_load_ps (outs3[k]);
            const __m128 b = _mm_shuffle_ps (s3, s2, _MM_SHUFFLE (3, 2, 1, 0)); // chain B of each model
            const __m128 w = _mm_shuffle_ps (s2, s3, _MM_SHUFFLE (3, 2, 1, 0)); // chain A (model 0), chain C (model 3)

            // The tone blend moves every few frames: the gain follows it only then.
            const uint32_t blendBits = std::bit_cast<uint32_t> (blend[k]);
            if (blendBits != gainBlendBits)
            {
                gainBlendBits = blendBits;
                o = _mm_set1_ps (blend[k]);
                const __m128 oo = _mm_add_ps (o, o);
                const __m128 low = _mm_add_ps (gain0, _mm_mul_ps (gainSpan0, oo));
                const __m128 high = _mm_add_ps (gain1, _mm_mul_ps (gainSpan1, _mm_sub_ps (two, oo)));
                const __m128 below = _mm_cmplt_ps (o, half);
                gain = _mm_or_ps (_mm_and_ps (below, low), _mm_andnot_ps (below, high));
            }
            _mm_storeu_ps (out + 4 * k, _mm_mul_ps (_mm_add_ps (b, _mm_mul_ps (_mm_sub_ps (w, b), o)), gain));
        }

        // The last two wet pairs are the next chunk's history.
        _mm_store_ps (wets[0], _mm_load_ps (wets[count]));
        _mm_store_ps (wets[1], _mm_load_ps (wets[count + 1]));
    }

    // Back into the sections: each input history as the frames left it.
    step1.x1 = _mm_load_ps (wets[1]);
    step1.x2 = _mm_load_ps (wets[0]);
    step2.x1 = y1a;
    step2.x2 = y2a;
    step3.x1 = _mm_shuffle_ps (y1b, y1a, _MM_SHUFFLE (3, 2, 1, 0));
    step3.x2 = _mm_shuffle_ps (y2b, y2a, _MM_SHUFFLE (3, 2, 1, 0));
    step1.y1 = y1a;
    step1.y2 = y2a;
    step2.y1 = y1b;
    step2.y2 = y2b;
    step3.y1 = y1c;
    step3.y2 = y2c;

#if QUILLARBOR_HAS_WIDE_TARGET
    if constexpr (wide)
    {
        mods0.Store (e0.modulators.data(), 4);
        mods1.Store (e1.modulators.data(), 3);
    }
    else
#endif
    {
        mod0a.Store (e0.modulators[0], &e0.modulators[1]);
        mod0b.Store (e0.modulators[2], &e0.modulators[3]);
        mod1a.Store (e1.modulators[0], &e1.modulators[1]);
        mod1b.Store (e1.modulators[2], nullptr);
    }
    heads0.Store (e0.delay_lines.data());
    heads1.Store (e1.delay_lines.data());
    TakeSideBySide (step1, e0.chain_a[0], e1.chain_a[0]);
    TakeSideBySide (step2, e0.chain_a[1], e1.chain_b[0]);
    TakeSideBySide (step3, e0.chain_b[0], e1.chain_c[0]);

    e0.tone_blend = e1.tone_blend = frames.tone_blend[numFrames - 1];
    e0.grit = e1.grit = frames.grit[numFrames - 1];
}
#endif
} // namespace quillarbor
