#include "processor/ZelthAudioProcessor.h"

#include "dsp/SimdLanes.h"
#include "dsp/Waveshaper.h"
#include "processor/audio/FrameAccessors.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using Frame = quillarbor::audioframe_any_t<float>;

/** juce::Random::nextFloat, step for step (a 48-bit linear congruential generator whose
    top 32 bits are scaled to [0, 1)), on a copy of the generator's seed so a whole chunk of
    noise is drawn without a call per sample; the processor's generator is given the seed
    back afterwards, so its sequence is exactly what one nextFloat call per frame gives. */
struct noise_source
{
    int64_t seed;

    static constexpr uint64_t multiplier = 0x5deece66dULL, increment = 11, mask = 0xffffffffffffULL;

    static float ToFloat (uint64_t s) noexcept
    {
        const auto bits = static_cast<uint32_t> (static_cast<int> (static_cast<int64_t> (s) >> 16));
        const float result = static_cast<float> (bits) / (static_cast<float> (std::numeric_limits<uint32_t>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    float NextFloat() noexcept
    {
        seed = static_cast<int64_t> (((static_cast<uint64_t> (seed) * multiplier) + increment) & mask);
        return ToFloat (static_cast<uint64_t> (seed));
    }

    /** n noise samples, (NextFloat() - 0.5) x 5 each. The generator's k-th next seed is
        seed x multiplier^k + an offset, modulo 2^48 (exact in integers), so four seeds come
        from the same one at once instead of each from the one before. */
    void Fill (float* noise, int n) noexcept
    {
        constexpr uint64_t m1 = multiplier, c1 = increment;
        constexpr uint64_t m2 = m1 * m1, c2 = c1 * m1 + c1;
        constexpr uint64_t m3 = m2 * m1, c3 = c2 * m1 + c1;
        constexpr uint64_t m4 = m3 * m1, c4 = c3 * m1 + c1;
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto s = static_cast<uint64_t> (seed);
            const uint64_t s4 = (s * m4 + c4) & mask;
            noise[i] = (ToFloat ((s * m1 + c1) & mask) - 0.5f) * 5.0f;
            noise[i + 1] = (ToFloat ((s * m2 + c2) & mask) - 0.5f) * 5.0f;
            noise[i + 2] = (ToFloat ((s * m3 + c3) & mask) - 0.5f) * 5.0f;
            noise[i + 3] = (ToFloat (s4) - 0.5f) * 5.0f;
            seed = static_cast<int64_t> (s4);
        }
        for (; i < n; ++i)
            noise[i] = (NextFloat() - 0.5f) * 5.0f;
    }
};

#if QUILLARBOR_SIMD
/** quillarbor::ws_lookup of four samples, one per lane, with the same operations. */
inline __m128 WaveshapeLanes (const float* table, __m128 u) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 p = _mm_mul_ps (_mm_andnot_ps (signBit, u), _mm_set1_ps (128.0f));
    const __m128 inTable = _mm_cmplt_ps (p, _mm_set1_ps (255.0f)); // false for NaN too
    const __m128i k = _mm_cvttps_epi32 (_mm_and_ps (inTable, p));
    alignas (16) int32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), k);
    // Entries k and k + 1 side by side (k is at most 254 here).
    const __m128 p0 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + at[0])));
    const __m128 p1 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + at[1])));
    const __m128 p2 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + at[2])));
    const __m128 p3 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + at[3])));
    const __m128 t01 = _mm_unpacklo_ps (p0, p1);
    const __m128 t23 = _mm_unpacklo_ps (p2, p3);
    const __m128 lower = _mm_movelh_ps (t01, t23);
    const __m128 upper = _mm_movehl_ps (t23, t01);
    const __m128 inside = _mm_add_ps (lower, _mm_mul_ps (_mm_sub_ps (upper, lower), _mm_sub_ps (p, _mm_cvtepi32_ps (k))));
    const __m128 y = _mm_or_ps (_mm_and_ps (inTable, inside), _mm_andnot_ps (inTable, _mm_set1_ps (table[255])));
    return _mm_xor_ps (y, _mm_and_ps (_mm_cmplt_ps (u, _mm_setzero_ps()), signBit));
}
#endif

/** A stretch between two smoothing steps: four frames but at a block's end, so the common
    case is one fixed-size store. */
inline void fill_stretch (float* to, int n, float value) noexcept
{
    if (n == 4)
        to[0] = to[1] = to[2] = to[3] = value;
    else
        std::fill (to, to + n, value);
}

inline void copy_stretch (const float* from, int n, float* to) noexcept
{
    if (n == 4)
        std::memcpy (to, from, 4 * sizeof (float));
    else
        std::copy (from, from + n, to);
}

/** The models the product runs, in the order of the processor's ensembles. */
constexpr std::array<quillarbor::EnsembleModel, 2> product_models { quillarbor::EnsembleModel::m1978_a, quillarbor::EnsembleModel::m1974_s };
} // namespace

std::unique_ptr<float[]> ZelthAudioProcessor::BuildWaveshaperTable()
{
    const auto table = quillarbor::ws_lut_helper<256> ({ -0.0970294, 0.671367, -1.42699, 0.586862, 1.1986, 0.0111065 }, 1.02f, 0);
    auto owned = std::make_unique<float[]> (table.size());
    std::copy (table.begin(), table.end(), owned.get());
    return owned;
}

void ZelthAudioProcessor::BuildEnsembles (size_t sampleRate)
{
    ensembles.clear();
    for (const auto model : product_models)
        ensembles.push_back (quillarbor::Ensemble (model, sampleRate));
}

void ZelthAudioProcessor::ProcessEnsemble (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                           const smooth_params_t& targets, size_t sampleRate)
{
    if (kernel_path == quillarbor::kernel_path_t::avx2)
        ProcessEnsembleWide (block, numChannels, numSamples, targets, sampleRate);
    else
        ProcessEnsembleNarrow (block, numChannels, numSamples, targets, sampleRate);
}

// The same code built a second time for AVX2, everything it calls in this file inlined into
// it; the ensembles pick their own build.
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void ZelthAudioProcessor::ProcessEnsembleWide (
    juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples, const smooth_params_t& targets, size_t sampleRate) noexcept
{
    ProcessEnsembleNarrow (block, numChannels, numSamples, targets, sampleRate);
}

void ZelthAudioProcessor::ProcessEnsembleNarrow (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                                 const smooth_params_t& targets, size_t sampleRate) noexcept
{
    // Needs both ensembles; after a failed rebuild the block passes through untouched.
    if (ensembles.size() < product_models.size() || ws_table == nullptr)
        return;

    numSamples = std::min (numSamples, static_cast<int> (block.getNumSamples()));
    // A block without channels (an oversampler not yet prepared hands one out) has nothing to process.
    if (block.getNumChannels() == 0)
        return;

    // Slower smoothing at the oversampled rates, so the glide time stays similar.
    const float c = sampleRate < 88000 ? 0.001f : 0.0002f;
    const float* table = ws_table.get();
    auto& ensemble0 = ensembles[0];
    auto& ensemble1 = ensembles[1];

    quillarbor::with_frame_accessors (block, numChannels, [&] (const auto& read, const auto& write)
    {
        // A chunk of frames at a time, stage by stage: the smoothing, drive and noise of every
        // frame, then each ensemble over the frames that have a wet signal, then the mix. The
        // values are the same as when every frame runs all stages before the next one.
        constexpr int chunk = 128;
        float dryL[chunk], dryR[chunk], mix[chunk];
        // Wet frames only, packed: the ensembles advance only on them.
        float wetDryL[chunk], wetDryR[chunk], drivenL[chunk], drivenR[chunk];
        float noise[chunk], blend[chunk], grit[chunk], mode[chunk], mono[chunk];
        // Per wet frame: ensemble 0 left and right, ensemble 1 left and right.
        float wetPairs[chunk * 4];

        for (int first = 0; first < numSamples; first += chunk)
        {
            const int count = std::min (chunk, numSamples - first);
            quillarbor::read_frames (read, first, count, dryL, dryR);

            // The smoothing and the per-frame settings; the dry input of each wet frame is
            // packed beside them. The smoothed values move every fourth frame and stand still
            // between, so a stretch between two moves is all wet or all dry.
            int wetCount = 0;
            for (int k = 0; k < count;)
            {
                if (((first + k) & 3) == 0)
                {
                    smoothed.chorus_grit += (targets.chorus_grit - smoothed.chorus_grit) * c;
                    smoothed.chorus_mode += (targets.chorus_mode - smoothed.chorus_mode) * (c * 0.6f);
                    smoothed.chorus_mix += (targets.chorus_mix - smoothed.chorus_mix) * c;
                    smoothed.chorus_tone += (targets.chorus_tone - smoothed.chorus_tone) * c;
                    smoothed.inverted_mono += (targets.inverted_mono - smoothed.inverted_mono) * (c + c);
                }
                const int stretch = std::min (count - k, 4 - ((first + k) & 3));
                fill_stretch (mix + k, stretch, smoothed.chorus_mix);
                if (smoothed.chorus_mix > 1e-5f)
                {
                    const int j = wetCount;
                    fill_stretch (grit + j, stretch, smoothed.chorus_grit);
                    fill_stretch (blend + j, stretch, 1.0f - smoothed.chorus_tone);
                    fill_stretch (mode + j, stretch, std::clamp (smoothed.chorus_mode, 0.0f, 1.0f));
                    fill_stretch (mono + j, stretch, smoothed.inverted_mono);
                    copy_stretch (dryL + k, stretch, wetDryL + j);
                    copy_stretch (dryR + k, stretch, wetDryR + j);
                    wetCount += stretch;
                }
                k += stretch;
            }

            // One noise sample per wet frame.
            noise_source noiseSource { random.getSeed() };
            noiseSource.Fill (noise, wetCount);
            random.setSeed (noiseSource.seed);

            // The grit drive through the waveshaper table, four frames at a time.
            int j = 0;
#if QUILLARBOR_SIMD
            for (; j + 4 <= wetCount; j += 4)
            {
                const __m128 g = _mm_loadu_ps (grit + j);
                const __m128 xl = _mm_loadu_ps (wetDryL + j);
                const __m128 xr = _mm_loadu_ps (wetDryR + j);
                _mm_storeu_ps (drivenL + j, _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (WaveshapeLanes (table, _mm_mul_ps (_mm_set1_ps (1.1f), xl)), xl), g)));
                _mm_storeu_ps (drivenR + j, _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (WaveshapeLanes (table, _mm_mul_ps (_mm_set1_ps (1.1f), xr)), xr), g)));
            }
#endif
            for (; j < wetCount; ++j)
            {
                const float yl = quillarbor::ws_lookup (table, 1.1f * wetDryL[j]);
                const float yr = quillarbor::ws_lookup (table, 1.1f * wetDryR[j]);
                drivenL[j] = wetDryL[j] + (yl - wetDryL[j]) * grit[j];
                drivenR[j] = wetDryR[j] + (yr - wetDryR[j]) * grit[j];
            }

            quillarbor::Ensemble::ProcessPairBlock (ensemble0, ensemble1, { drivenL, drivenR, noise, blend, grit, wetPairs }, wetCount);

            // The mode cross-fade, the faulty output jack and the dry/wet mix: four frames at
            // a time while every frame is wet, else frame by frame.
            int k = 0;
#if QUILLARBOR_SIMD
            if (wetCount == count)
            {
                for (; k + 4 <= count; k += 4)
                {
                    __m128 e0L = _mm_loadu_ps (wetPairs + 4 * k), e0R = _mm_loadu_ps (wetPairs + 4 * k + 4);
                    __m128 e1L = _mm_loadu_ps (wetPairs + 4 * k + 8), e1R = _mm_loadu_ps (wetPairs + 4 * k + 12);
                    _MM_TRANSPOSE4_PS (e0L, e0R, e1L, e1R);
                    const __m128 w = _mm_loadu_ps (mode + k);
                    __m128 wetL = _mm_add_ps (e0L, _mm_mul_ps (_mm_sub_ps (e1L, e0L), w));
                    __m128 wetR = _mm_add_ps (e0R, _mm_mul_ps (_mm_sub_ps (e1R, e0R), w));

                    // The faulty output jack: both sides carry the difference signal.
                    const __m128 im = _mm_loadu_ps (mono + k);
                    const __m128 on = _mm_cmpgt_ps (im, _mm_set1_ps (1e-5f));
                    const __m128 d = _mm_mul_ps (_mm_sub_ps (wetL, wetR), _mm_set1_ps (0.93f));
                    const __m128 jackL = _mm_add_ps (wetL, _mm_mul_ps (_mm_sub_ps (d, wetL), im));
                    const __m128 jackR = _mm_add_ps (wetR, _mm_mul_ps (_mm_sub_ps (d, wetR), im));
                    wetL = _mm_or_ps (_mm_and_ps (on, jackL), _mm_andnot_ps (on, wetL));
                    wetR = _mm_or_ps (_mm_and_ps (on, jackR), _mm_andnot_ps (on, wetR));

                    const __m128 m = _mm_loadu_ps (mix + k);
                    const __m128 dl = _mm_loadu_ps (dryL + k), dr = _mm_loadu_ps (dryR + k);
                    alignas (16) float outL[4], outR[4];
                    _mm_store_ps (outL, _mm_add_ps (dl, _mm_mul_ps (_mm_sub_ps (wetL, dl), m)));
                    _mm_store_ps (outR, _mm_add_ps (dr, _mm_mul_ps (_mm_sub_ps (wetR, dr), m)));
                    for (int i = 0; i < 4; ++i)
                        write (first + k + i, { outL[i], outR[i] });
                }
            }
#endif
            j = k;
            for (; k < count; ++k)
            {
                const Frame dry { dryL[k], dryR[k] };
                Frame out = dry;
                if (mix[k] > 1e-5f)
                {
                    const float w = mode[j];
                    const float* e = wetPairs + 4 * j;
                    Frame wet { e[0] + (e[2] - e[0]) * w, e[1] + (e[3] - e[1]) * w };

                    // The faulty output jack: both sides carry the difference signal.
                    const float im = mono[j];
                    if (im > 1e-5f)
                    {
                        const float d = (wet.left - wet.right) * 0.93f;
                        wet.left = wet.left + (d - wet.left) * im;
                        wet.right = wet.right + (d - wet.right) * im;
                    }

                    out.left = dry.left + (wet.left - dry.left) * mix[k];
                    out.right = dry.right + (wet.right - dry.right) * mix[k];
                    ++j;
                }
                write (first + k, out);
            }
        }
    });
}
