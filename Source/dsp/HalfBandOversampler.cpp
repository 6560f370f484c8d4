/*
 * Upsamples and downsamples by factors of two through a chain of stages, each built from
 * first-order allpass sections whose coefficients come from JUCE's half-band polyphase design.
 * Plan flattens each stage's up and down filters with SetUpPath and sizes one buffer per stage. Up
 * runs the stages front to back, each filling its own buffer, and Down runs them back to front,
 * each reading its own buffer into the previous stage's. Allpass states and the one-sample down
 * delay persist across blocks until Reset or Plan. SIMD builds pick a kernel instantiation by
 * section count and kernel path; other builds run a scalar loop per channel.
 */
#include "dsp/HalfBandOversampler.h"

#include "dsp/SimdLanes.h"

#include <stdexcept>

namespace quillarbor
{
namespace
{
/** Where a kernel reads and writes: up to two channels, the second left alone when absent. */
struct lane_io_t
{
    // in[1] is null for a mono block; the kernels then feed channel 0 into both channel lanes and
    // discard the second lane's results.
    const float* in[2];
    // out[1] may be null or a real channel; the kernels write it only when stereo is true.
    float* out[2];
    bool stereo;
};

#if QUILLARBOR_SIMD
/** The states of a stage's allpass pairs in four lanes: the direct path of channel 0 and 1,
    then the delayed path of channel 0 and 1. Pair k holds direct section k and delayed
    section k; when the direct path has one section more, its last pair has no delayed one,
    and those lanes pass their input through unchanged. */
template <int Pairs, bool Partial>
struct lane_sections_t
{
    // Lanes 0 and 1 of a[k] hold direct section k's coefficient for both channels, and lanes 2 and
    // 3 hold delayed section k's (0 where there is none); s[k] holds the matching states.
    __m128 a[Pairs], s[Pairs];
    __m128 keep_delayed; ///< with Partial: the lanes of the last pair that run (the direct two)

    lane_sections_t (const float* c, int direct, int count, float (*state)[HalfBandOversampler::max_coefficients]) noexcept
    {
        // With SetUpPath's split, delayed is direct or direct - 1; for count 5 it is 2 against 3,
        // so pair 2 loads zero coefficient and state into its delayed lanes.
        const int delayed = count - direct;
        for (int k = 0; k < Pairs; ++k)
        {
            const float cd = k < delayed ? c[direct + k] : 0.0f;
            a[k] = _mm_setr_ps (c[k], c[k], cd, cd);
            const float s0 = k < delayed ? state[0][direct + k] : 0.0f;
            const float s1 = k < delayed ? state[1][direct + k] : 0.0f;
            s[k] = _mm_setr_ps (state[0][k], state[1][k], s0, s1);
        }
        const int32_t on = -1, off = Partial ? 0 : -1;
        keep_delayed = _mm_castsi128_ps (_mm_setr_epi32 (on, on, off, off));
    }

    // Only real sections are written back, and channel 1 only for stereo, so a mono block leaves
    // channel 1's states as they were.
    void Store (int direct, int count, float (*state)[HalfBandOversampler::max_coefficients], bool stereo) const noexcept
    {
        const int delayed = count - direct;
        for (int k = 0; k < Pairs; ++k)
        {
            alignas (16) float v[4];
            _mm_store_ps (v, s[k]);
            state[0][k] = v[0];
            if (stereo)
                state[1][k] = v[1];
            if (k < delayed)
            {
                state[0][direct + k] = v[2];
                if (stereo)
                    state[1][direct + k] = v[3];
            }
        }
    }

    /** One sample per lane through the sections: output = a x + s, then s = x - a output. */
    inline __m128 Step (__m128 x) noexcept
    {
        // Under Partial the last pair runs separately below, since its delayed lanes have no
        // section to run.
        for (int k = 0; k < (Partial ? Pairs - 1 : Pairs); ++k)
        {
            const __m128 y = _mm_add_ps (_mm_mul_ps (a[k], x), s[k]);
            s[k] = _mm_sub_ps (x, _mm_mul_ps (a[k], y));
            x = y;
        }
        if constexpr (! Partial)
            return x;
        constexpr int k = Pairs - 1;
        const __m128 y = _mm_add_ps (_mm_mul_ps (a[k], x), s[k]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (a[k], y));
        // Direct lanes take the new state and output; delayed lanes keep their state and hand x on
        // unchanged, as if the section were absent.
        s[k] = _mm_or_ps (_mm_and_ps (keep_delayed, next), _mm_andnot_ps (keep_delayed, s[k]));
        return _mm_or_ps (_mm_and_ps (keep_delayed, y), _mm_andnot_ps (keep_delayed, x));
    }
};

// Turns n input samples into 2n per channel: each input sample goes through both paths, the direct
// output becoming the even sample and the delayed one the odd sample.
template <int Pairs, bool Partial>
void up_lanes (const float* c, int direct, int count, float (*state)[HalfBandOversampler::max_coefficients],
               const lane_io_t& io, size_t n) noexcept
{
    lane_sections_t<Pairs, Partial> sections (c, direct, count, state);
    const float* in0 = io.in[0];
    const float* in1 = io.stereo ? io.in[1] : io.in[0];
    float* out0 = io.out[0];
    float* out1 = io.out[1];
    for (size_t i = 0; i < n; ++i)
    {
        // _mm_unpacklo_ps gives [x0, x1, 0, 0]; the movelh on the next line copies it to [x0, x1,
        // x0, x1], so each channel's direct and delayed lanes see the same sample.
        const __m128 pair = _mm_unpacklo_ps (_mm_load_ss (in0 + i), _mm_load_ss (in1 + i));
        const __m128 y = sections.Step (_mm_movelh_ps (pair, pair));
        // Channel 0 gets lanes 0 and 2 (direct, then delayed output), channel 1 lanes 1 and 3.
        _mm_storel_pi (reinterpret_cast<__m64*> (out0 + 2 * i), _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 1, 2, 0)));
        if (io.stereo)
            _mm_storel_pi (reinterpret_cast<__m64*> (out1 + 2 * i), _mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 0, 3, 1)));
    }
    sections.Store (direct, count, state, io.stereo);
}

// Turns 2n samples per channel into n: even samples run the direct path, odd samples the delayed
// path, and each output averages the current direct result with the previous delayed one.
template <int Pairs, bool Partial>
void down_lanes (const float* c, int direct, int count, float (*state)[HalfBandOversampler::max_coefficients],
                 float* delay, const lane_io_t& io, size_t n) noexcept
{
    lane_sections_t<Pairs, Partial> sections (c, direct, count, state);
    const float* in0 = io.in[0];
    const float* in1 = io.stereo ? io.in[1] : io.in[0];
    float* out0 = io.out[0];
    float* out1 = io.out[1];
    // Lanes 0 and 1 carry each channel's last delayed-path output, kept across blocks in delay;
    // lanes 2 and 3 feed only output lanes that are discarded.
    __m128 held = _mm_setr_ps (delay[0], delay[1], 0.0f, 0.0f);
    const __m128 half = _mm_set1_ps (0.5f);
    for (size_t i = 0; i < n; ++i)
    {
        // Lanes: even sample of channel 0 and 1 (direct path), odd sample of 0 and 1 (delayed).
        const __m128 ch0 = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (in0 + 2 * i)));
        const __m128 ch1 = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (in1 + 2 * i)));
        const __m128 y = sections.Step (_mm_unpacklo_ps (ch0, ch1));
        // For example a held 0.4 and a direct 0.2 give 0.3 in that channel's lane.
        const __m128 out = _mm_mul_ps (_mm_add_ps (held, y), half);
        // movehl moves the delayed outputs in lanes 2 and 3 into lanes 0 and 1 for the next
        // sample's average.
        held = _mm_movehl_ps (y, y);
        out0[i] = _mm_cvtss_f32 (out);
        if (io.stereo)
            out1[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    alignas (16) float kept[4];
    _mm_store_ps (kept, held);
    delay[0] = kept[0];
    if (io.stereo)
        delay[1] = kept[1];
    sections.Store (direct, count, state, io.stereo);
}

using up_kernel_t = void (*) (const float*, int, int, float (*)[HalfBandOversampler::max_coefficients], const lane_io_t&, size_t) noexcept;
using down_kernel_t = void (*) (const float*, int, int, float (*)[HalfBandOversampler::max_coefficients], float*, const lane_io_t&, size_t) noexcept;

// The same kernels built a second time for AVX2.
template <int Pairs, bool Partial>
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void up_lanes_wide (const float* c, int direct, int count, float (*state)[HalfBandOversampler::max_coefficients],
                                                            const lane_io_t& io, size_t n) noexcept
{
    up_lanes<Pairs, Partial> (c, direct, count, state, io, n);
}

template <int Pairs, bool Partial>
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void down_lanes_wide (const float* c, int direct, int count, float (*state)[HalfBandOversampler::max_coefficients],
                                                              float* delay, const lane_io_t& io, size_t n) noexcept
{
    down_lanes<Pairs, Partial> (c, direct, count, state, delay, io, n);
}

/** Indexed by [whether the direct path has one section more][pairs - 1]. */
constexpr up_kernel_t up_kernels_wide[2][8] {
    { up_lanes_wide<1, false>, up_lanes_wide<2, false>, up_lanes_wide<3, false>, up_lanes_wide<4, false>, up_lanes_wide<5, false>, up_lanes_wide<6, false>, up_lanes_wide<7, false>, up_lanes_wide<8, false> },
    { up_lanes_wide<1, true>, up_lanes_wide<2, true>, up_lanes_wide<3, true>, up_lanes_wide<4, true>, up_lanes_wide<5, true>, up_lanes_wide<6, true>, up_lanes_wide<7, true>, up_lanes_wide<8, true> },
};
constexpr down_kernel_t down_kernels_wide[2][8] {
    { down_lanes_wide<1, false>, down_lanes_wide<2, false>, down_lanes_wide<3, false>, down_lanes_wide<4, false>, down_lanes_wide<5, false>, down_lanes_wide<6, false>, down_lanes_wide<7, false>, down_lanes_wide<8, false> },
    { down_lanes_wide<1, true>, down_lanes_wide<2, true>, down_lanes_wide<3, true>, down_lanes_wide<4, true>, down_lanes_wide<5, true>, down_lanes_wide<6, true>, down_lanes_wide<7, true>, down_lanes_wide<8, true> },
};

/** Indexed by [whether the direct path has one section more][pairs - 1]. */
constexpr up_kernel_t up_kernels[2][8] {
    { up_lanes<1, false>, up_lanes<2, false>, up_lanes<3, false>, up_lanes<4, false>, up_lanes<5, false>, up_lanes<6, false>, up_lanes<7, false>, up_lanes<8, false> },
    { up_lanes<1, true>, up_lanes<2, true>, up_lanes<3, true>, up_lanes<4, true>, up_lanes<5, true>, up_lanes<6, true>, up_lanes<7, true>, up_lanes<8, true> },
};
constexpr down_kernel_t down_kernels[2][8] {
    { down_lanes<1, false>, down_lanes<2, false>, down_lanes<3, false>, down_lanes<4, false>, down_lanes<5, false>, down_lanes<6, false>, down_lanes<7, false>, down_lanes<8, false> },
    { down_lanes<1, true>, down_lanes<2, true>, down_lanes<3, true>, down_lanes<4, true>, down_lanes<5, true>, down_lanes<6, true>, down_lanes<7, true>, down_lanes<8, true> },
};
#else
/** JUCE's loop for one channel: the direct path's sections on `x`, or the delayed path's. */
inline float run_sections (const float* c, float* s, int from, int to, float x) noexcept
{
    // One state array per channel serves both paths: from and to select the direct slots [0,
    // direct) or the delayed slots [direct, count).
    for (int n = from; n < to; ++n)
    {
        const float y = c[n] * x + s[n];
        s[n] = x - c[n] * y;
        x = y;
    }
    return x;
}
#endif
} // namespace

// Flattens one direction of a stage into path, direct coefficients first; it throws before
// touching path when there are none or more than max_coefficients.
void HalfBandOversampler::SetUpPath (allpass_path_t& path, float width, float attenuationDb)
{
    // The coefficients as JUCE's stage gathers them: every first-order section of the direct
    // path, then those of the delayed path after its leading one-sample delay.
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (width, attenuationDb);
    juce::Array<float> gathered;
    for (int i = 0; i < structure.directPath.size(); ++i)
        gathered.add (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        gathered.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
    if (gathered.size() > max_coefficients || gathered.isEmpty())
        throw std::length_error ("half-band stage with more allpass sections than the lanes hold");

    path = {};
    path.count = gathered.size();
    // direct is half of count rounded up: count 7 gives 4 direct and 3 delayed, so the kernels run
    // with Pairs 4 and Partial true.
    path.direct = path.count - path.count / 2;
    for (int i = 0; i < path.count; ++i)
        path.coefficients[static_cast<size_t> (i)] = gathered[i];
}

void HalfBandOversampler::Plan (const std::vector<half_band_stage_t>& stagePlan, size_t maxBlock)
{
    // Cleared first so that a throw from SetUpPath leaves the oversampler unready; Up then returns
    // an empty block and Down does nothing.
    ready = false;
    kernel_path = chosen_kernel_path();
    stages.clear();
    factor = 1;
    // samples tracks the rate after each added stage: with maxBlock 512 and two planned stages the
    // buffers hold 1024 and 2048 samples.
    size_t samples = maxBlock;
    auto addStage = [&] (std::unique_ptr<stage_t> stage)
    {
        stage->buffer.setSize (max_channels, static_cast<int> (samples * stage->factor), false, false, true);
        samples *= stage->factor;
        factor *= stage->factor;
        stages.push_back (std::move (stage));
    };

    // An empty plan keeps one pass-through stage with factor 1, so a planned oversampler has a
    // front stage for Up and Down.
    if (stagePlan.empty())
        addStage (std::make_unique<stage_t>());
    for (const auto& planned : stagePlan)
    {
        auto stage = std::make_unique<stage_t>();
        stage->filtering = true;
        stage->factor = 2;
        SetUpPath (stage->up, planned.width_up, planned.attenuation_up_db);
        SetUpPath (stage->down, planned.width_down, planned.attenuation_down_db);
        addStage (std::move (stage));
    }
    ready = true;
    Reset();
}

void HalfBandOversampler::Reset() noexcept
{
    for (auto& stage : stages)
    {
        stage->buffer.clear();
        for (auto* path : { &stage->up, &stage->down })
            for (auto& channel : path->state)
                std::fill (std::begin (channel), std::end (channel), 0.0f);
        std::fill (std::begin (stage->delay_down), std::end (stage->delay_down), 0.0f);
    }
}

void HalfBandOversampler::SnapStates (allpass_path_t& path) noexcept
{
    // JUCE's snap to zero on Intel processors: anything within 1e-8 of zero, and NaN, becomes 0.
    for (auto& channel : path.state)
        for (int n = 0; n < path.count; ++n)
        {
            float& v = channel[n];
            // The negated range test sends NaN, which fails both comparisons, into the zero
            // branch.
            if (! (v < -1.0e-8f || v > 1.0e-8f))
                v = 0.0f;
        }
}

void HalfBandOversampler::StageUp (stage_t& stage, const juce::dsp::AudioBlock<const float>& input, kernel_path_t path) noexcept
{
    const size_t channels = std::min (input.getNumChannels(), static_cast<size_t> (max_channels));
    const size_t n = input.getNumSamples();
    if (! stage.filtering)
    {
        for (size_t c = 0; c < channels; ++c)
            stage.buffer.copyFrom (static_cast<int> (c), 0, input.getChannelPointer (c), static_cast<int> (n));
        return;
    }
    if (channels > 0)
    {
        auto& filter = stage.up;
#if QUILLARBOR_SIMD
        const lane_io_t io { { input.getChannelPointer (0), channels > 1 ? input.getChannelPointer (1) : nullptr },
                             { stage.buffer.getWritePointer (0), stage.buffer.getWritePointer (1) },
                             channels > 1 };
        const auto& kernels = path == kernel_path_t::avx2 ? up_kernels_wide : up_kernels;
        // count & 1 picks the Partial row and direct - 1 the pair count: count 6 gives direct 3
        // and kernels[0][2], while count 5 gives kernels[1][2].
        kernels[filter.count & 1][filter.direct - 1](filter.coefficients.data(), filter.direct, filter.count, filter.state, io, n);
#else
        for (size_t c = 0; c < channels; ++c)
        {
            const float* x = input.getChannelPointer (c);
            float* out = stage.buffer.getWritePointer (static_cast<int> (c));
            float* s = filter.state[c];
            for (size_t i = 0; i < n; ++i)
            {
                // Each input sample yields two output samples, the direct path's at 2i and the
                // delayed path's at 2i + 1, with one state array threaded through both.
                out[i << 1] = run_sections (filter.coefficients.data(), s, 0, filter.direct, x[i]);
                out[(i << 1) + 1] = run_sections (filter.coefficients.data(), s, filter.direct, filter.count, x[i]);
            }
        }
#endif
    }
    (void) path;
    SnapStates (stage.up);
}

void HalfBandOversampler::StageDown (stage_t& stage, juce::dsp::AudioBlock<float>& output, kernel_path_t path) noexcept
{
    const size_t channels = std::min (output.getNumChannels(), static_cast<size_t> (max_channels));
    const size_t n = output.getNumSamples();
    if (! stage.filtering)
    {
        // A pass-through stage copies its buffer straight to output, holding whatever Up put there
        // and the caller changed.
        output.copyFrom (stage.Processed (n));
        return;
    }
    if (channels > 0)
    {
        auto& filter = stage.down;
#if QUILLARBOR_SIMD
        const lane_io_t io { { stage.buffer.getReadPointer (0), stage.buffer.getReadPointer (1) },
                             { output.getChannelPointer (0), channels > 1 ? output.getChannelPointer (1) : nullptr },
                             channels > 1 };
        const auto& kernels = path == kernel_path_t::avx2 ? down_kernels_wide : down_kernels;
        kernels[filter.count & 1][filter.direct - 1](filter.coefficients.data(), filter.direct, filter.count, filter.state, stage.delay_down, io, n);
#else
        for (size_t c = 0; c < channels; ++c)
        {
            const float* x = stage.buffer.getReadPointer (static_cast<int> (c));
            float* out = output.getChannelPointer (c);
            float* s = filter.state[c];
            float delay = stage.delay_down[c];
            for (size_t i = 0; i < n; ++i)
            {
                const float direct = run_sections (filter.coefficients.data(), s, 0, filter.direct, x[i << 1]);
                const float delayed = run_sections (filter.coefficients.data(), s, filter.direct, filter.count, x[(i << 1) + 1]);
                // Averages this pair's direct result with the previous pair's delayed result held
                // in delay.
                out[i] = (delay + direct) * 0.5f;
                delay = delayed;
            }
            // Saved per channel so the next block's first output uses this block's last delayed
            // result.
            stage.delay_down[c] = delay;
        }
#endif
    }
    (void) path;
    SnapStates (stage.down);
}

// Runs each stage on the previous stage's output and returns the last stage's buffer, trimmed to
// the input length times the factor; Down reads it back from that buffer.
juce::dsp::AudioBlock<float> HalfBandOversampler::Up (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (! ready)
        return {};
    size_t n = input.getNumSamples();
    StageUp (*stages.front(), input, kernel_path);
    n *= stages.front()->factor;
    auto block = stages.front()->Processed (n);
    for (size_t i = 1; i < stages.size(); ++i)
    {
        StageUp (*stages[i], block, kernel_path);
        n *= stages[i]->factor;
        block = stages[i]->Processed (n);
    }
    return block;
}

// Walks the stages backward, each StageDown reading its own buffer into the previous stage's
// buffer, and the front stage into output. With three 2x stages and 64 output samples, stage 2
// writes 256 samples into stage 1's buffer, stage 1 writes 128 into stage 0's, and stage 0 writes
// 64.
void HalfBandOversampler::Down (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (! ready)
        return;
    size_t n = output.getNumSamples();
    // n becomes the sample count at the last stage's input rate, the length of the block that
    // stage writes.
    for (size_t i = 0; i + 1 < stages.size(); ++i)
        n *= stages[i]->factor;
    for (size_t i = stages.size() - 1; i > 0; --i)
    {
        auto block = stages[i - 1]->Processed (n);
        StageDown (*stages[i], block, kernel_path);
        n /= stages[i]->factor;
    }
    StageDown (*stages.front(), output, kernel_path);
}
} // namespace quillarbor
