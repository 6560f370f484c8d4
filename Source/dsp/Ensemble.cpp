/*
 * Runs one ensemble model on a stereo signal. SetModel builds the model from its recipe (delay
 * lines, one modulator per line, three biquad chains, a noise level and three gains) and picks a
 * per-frame kernel and a block kernel by id. Each frame, the modulators move the read heads, noise
 * scaled by grit joins the input, the input feeds the lines, and chain A shapes the wet pair.
 * Chains B and C each filter a copy of A's output, and tone_blend crossfades B to C under a gain
 * interpolated from three points. The block kernel either calls the frame kernel per frame or,
 * with QUILLARBOR_SIMD, runs the lines four lanes wide in chunks of 64 frames and writes its state
 * back at the end.
 */
#include "dsp/Ensemble.h"

#include "dsp/EnsembleRecipes.h"
#include "dsp/FilterDesign.h"
#include "dsp/ModulatorLanes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillarbor
{
namespace
{
// A kind outside the switch returns the default section, whose b0 = a0 = 1 and zero feedback pass
// the signal unchanged.
Biquad Design (const SectionRecipe& recipe, size_t sampleRate) noexcept
{
    Biquad section;
    switch (recipe.kind)
    {
        case SectionKind::low_pass: design_low_pass (section, recipe.frequency, recipe.q, sampleRate); break;
        case SectionKind::high_pass: design_high_pass (section, recipe.frequency, recipe.q, sampleRate); break;
        case SectionKind::low_shelf: design_low_shelf (section, recipe.frequency, recipe.q, recipe.gain_db, sampleRate); break;
        case SectionKind::high_shelf: design_high_shelf (section, recipe.frequency, recipe.q, recipe.gain_db, sampleRate); break;
        case SectionKind::peak: design_peak (section, recipe.frequency, recipe.q, recipe.gain_db, sampleRate); break;
    }
    return section;
}

// Only the first `count` recipes are designed, so count must not exceed N.
template <std::size_t N>
void AppendChain (std::vector<Biquad>& chain, const std::array<SectionRecipe, N>& sections, std::size_t count, size_t sampleRate)
{
    chain.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
        chain.push_back (Design (sections[i], sampleRate));
}
} // namespace

Ensemble::Ensemble (EnsembleModel id, size_t sampleRate) : sample_rate (sampleRate)
{
    // sample_rate is set first because the delay lengths and modulator increments depend on it.
    SetModel (id);

    // Start a quarter of a second into the modulation.
    const size_t steps = sample_rate / 4;
    // At 48000 Hz that is 12000 Skip calls per modulator, which move only the phases of
    // switched-on terms.
    for (auto& modulator : modulators)
        for (size_t n = 0; n < steps; ++n)
            modulator.Skip();
}

// Delegates to the move assignment; members start from their default initialisation.
Ensemble::Ensemble (Ensemble&& other) noexcept
{
    *this = std::move (other);
}

Ensemble& Ensemble::operator= (Ensemble&& other) noexcept
{
    // Without this check the clearing below would empty this object's own vectors.
    if (this == &other)
        return *this;
    sample_rate = other.sample_rate;
    kernel_path = other.kernel_path;
    line_count = other.line_count;
    grit = other.grit;
    tone_blend = other.tone_blend;
    model = other.model;
    delay_lines = std::move (other.delay_lines);
    modulators = std::move (other.modulators);
    chain_a = std::move (other.chain_a);
    chain_b = std::move (other.chain_b);
    chain_c = std::move (other.chain_c);
    noise_level = other.noise_level;
    level_base = other.level_base;
    gain_blend_1 = other.gain_blend_1;
    gain_blend_half = other.gain_blend_half;
    gain_blend_0 = other.gain_blend_0;
    kernel = other.kernel;
    block_kernel = other.block_kernel;

    // The source's kernels would index its now empty vectors.
    other.delay_lines.clear();
    other.modulators.clear();
    other.chain_a.clear();
    other.chain_b.clear();
    other.chain_c.clear();
    // With no lines and the Silence kernels, a moved-from ensemble outputs zeros and touches no
    // state.
    other.line_count = 0;
    other.kernel = &Ensemble::Silence;
    other.block_kernel = &Ensemble::ProcessFrames<&Ensemble::Silence>;
    return *this;
}

void Ensemble::SetModel (EnsembleModel id)
{
    // The same model keeps its lines, filter history and modulator phases.
    if (id == model)
        return;

    // Everything is cleared first, so an id without a recipe leaves no lines; the noise level and
    // gains then keep their previous values.
    line_count = 0;
    model = id;
    delay_lines.clear();
    modulators.clear();
    chain_a.clear();
    chain_b.clear();
    chain_c.clear();

    if (const auto* recipe = ensemble_recipe (id))
    {
        delay_lines.reserve (recipe->line_count);
        // DelayLine is move-only; each temporary is moved into the vector.
        for (std::size_t i = 0; i < recipe->line_count; ++i)
            delay_lines.push_back (DelayLine (recipe->line_ms[i], sample_rate));

        modulators.reserve (recipe->line_count);
        for (std::size_t i = 0; i < recipe->line_count; ++i)
        {
            const auto& m = recipe->modulators[i];
            modulators.emplace_back (m.sine_rate, m.sine_depth, m.sine_phase, m.triangle_rate, m.triangle_depth,
                                     m.triangle_phase, sample_rate, m.clip, m.clip_limit);
        }

        noise_level = recipe->noise_level;
        AppendChain (chain_a, recipe->chain_a, recipe->chain_a_count, sample_rate);
        AppendChain (chain_b, recipe->chain_b, recipe->chain_b_count, sample_rate);
        AppendChain (chain_c, recipe->chain_c, recipe->chain_c_count, sample_rate);

        level_base = recipe->level_base;
        // The three gains are the output gains at tone blend 1, 0.5 and 0, read back in
        // ProcessModel and the block kernel.
        const auto gains = ensemble_gains (level_base, recipe->level_a_db, recipe->level_b_db, recipe->level_c_db);
        gain_blend_1 = gains.at_blend_1;
        gain_blend_half = gains.at_blend_half;
        gain_blend_0 = gains.at_blend_0;
    }

    // line_count follows the lines actually built, so it is 0 when no recipe exists.
    line_count = static_cast<unsigned int> (delay_lines.size());

    // Entry k is the kernel for model k, so the tables need ensemble_model_count entries in id
    // order; the casts below index them directly.
    static constexpr std::array<Kernel, ensemble_model_count> kernels {
        &Ensemble::ProcessModel<0>, &Ensemble::ProcessModel<1>, &Ensemble::ProcessModel<2>,
        &Ensemble::ProcessModel<3>, &Ensemble::ProcessModel<4>, &Ensemble::ProcessModel<5>,
        &Ensemble::ProcessModel<6>, &Ensemble::ProcessModel<7>, &Ensemble::ProcessModel<8>,
    };
    static constexpr std::array<BlockKernel, ensemble_model_count> block_kernels {
        &Ensemble::ProcessModelBlock<0>, &Ensemble::ProcessModelBlock<1>, &Ensemble::ProcessModelBlock<2>,
        &Ensemble::ProcessModelBlock<3>, &Ensemble::ProcessModelBlock<4>, &Ensemble::ProcessModelBlock<5>,
        &Ensemble::ProcessModelBlock<6>, &Ensemble::ProcessModelBlock<7>, &Ensemble::ProcessModelBlock<8>,
    };
    // none passes the input through, a model with a recipe gets its compiled kernels, and any
    // other id outputs silence.
    if (id == EnsembleModel::none)
    {
        kernel = &Ensemble::PassThrough;
        block_kernel = &Ensemble::ProcessFrames<&Ensemble::PassThrough>;
    }
    else if (ensemble_recipe (id) != nullptr)
    {
        kernel = kernels[static_cast<std::size_t> (id)];
        block_kernel = block_kernels[static_cast<std::size_t> (id)];
    }
    else
    {
        kernel = &Ensemble::Silence;
        block_kernel = &Ensemble::ProcessFrames<&Ensemble::Silence>;
    }
}

namespace
{
/** What each of the model's delay lines is fed from the input pair. */
template <int id>
inline void LineInputs (float l, float r, float* in) noexcept
{
    // Models 0 to 2 feed two lines from the left and two from the right; 3 adds a third line fed
    // the mid; 5 and 6 feed a sum and two cross-weighted mixes; 4, 7 and 8 feed one line per side.
    // The number of inputs written must match the recipe's line count.
    if constexpr (id == 0 || id == 1 || id == 2)
    {
        in[0] = l;
        in[1] = l;
        in[2] = r;
        in[3] = r;
    }
    else if constexpr (id == 3)
    {
        in[0] = l;
        in[1] = r;
        in[2] = (l + r) * 0.5f;
    }
    else if constexpr (id == 5 || id == 6)
    {
        in[0] = l + r;
        in[1] = 1.2f * l + 0.8f * r;
        in[2] = 1.2f * r + 0.8f * l;
    }
    else
    {
        static_assert (id == 4 || id == 7 || id == 8);
        in[0] = l;
        in[1] = r;
    }
}

/** The wet pair from what the lines returned (d) and the input pair. */
template <int id>
inline void WetPair (const float* d, float l, float r, float& wl, float& wr) noexcept
{
    if constexpr (id == 0 || id == 1 || id == 2)
    {
        wl = d[0] + d[1];
        wr = d[2] + d[3];
    }
    else if constexpr (id == 3)
    {
        // Model 3 moves 0.2 of each side toward the other and adds the mid line with opposite
        // signs: d = {1, 0, 0} gives wl = 0.8, wr = 0.2.
        wl = d[0] + 0.2f * (d[1] - d[0]) + 0.5f * d[2];
        wr = d[1] + 0.2f * (d[0] - d[1]) - 0.5f * d[2];
    }
    else if constexpr (id == 4)
    {
        wl = 2.0f * d[0] + 0.3f * d[1];
        wr = 2.0f * d[1] + 0.3f * d[0];
    }
    else if constexpr (id == 5)
    {
        wl = d[0] + 0.6f * d[1] - 0.1f * d[2];
        wr = d[0] - 0.1f * d[1] + 0.6f * d[2];
    }
    else if constexpr (id == 6)
    {
        wl = 0.6f * d[0] + 0.55f * d[1] + 0.35f * d[2];
        wr = 0.5f * d[0] + 0.25f * d[1] + 0.75f * d[2];
    }
    else if constexpr (id == 7)
    {
        // Models 7 and 8 mix the dry pair into the wet one.
        wl = 0.8f * d[0] + 0.2f * l;
        wr = 0.8f * d[1] + 0.2f * r;
    }
    else
    {
        static_assert (id == 8);
        wl = d[0] + l;
        wr = d[1] + r;
    }
}

/** The wet pair from the input pair through the model's delay lines (each ticked once). */
template <int id>
inline void Route (DelayLine* lines, float l, float r, float& wl, float& wr) noexcept
{
    // count comes from the recipe at compile time; in and d are sized for the largest model and
    // only their first count entries are used.
    constexpr std::size_t count = ensemble_recipes[id].line_count;
    float in[EnsembleRecipe::max_lines];
    float d[EnsembleRecipe::max_lines];
    LineInputs<id> (l, r, in);
    // Tick reads before it writes, so each line returns its delayed sample before taking this one.
    for (std::size_t i = 0; i < count; ++i)
        d[i] = lines[i].Tick (in[i]);
    WetPair<id> (d, l, r, wl, wr);
}

// These repeat EnsModulator's test (depth in percent divided by 100, above 1e-5), so the NextKnown
// flags match each modulator's own depths and clip flag, as NextKnown requires.
template <int id, std::size_t i>
constexpr bool sine_on = ensemble_recipes[id].modulators[i].sine_depth / 100.0 > 1e-5;
template <int id, std::size_t i>
constexpr bool triangle_on = ensemble_recipes[id].modulators[i].triangle_depth / 100.0 > 1e-5;
template <int id, std::size_t i>
constexpr bool clipped = ensemble_recipes[id].modulators[i].clip;

// The comma fold advances line i with modulator i, in index order, once per frame.
template <int id, std::size_t... i>
inline void AdvanceLines (DelayLine* lines, EnsModulator* modulators, std::index_sequence<i...>) noexcept
{
    (lines[i].Advance (static_cast<float> (modulators[i].template NextKnown<sine_on<id, i>, triangle_on<id, i>, clipped<id, i>>())), ...);
}

// count is fixed at compile time; the chain must hold at least that many sections.
template <std::size_t count>
inline void RunFixedChain (Biquad* chain, float& left, float& right) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        chain[i].Process (left, right);
}
} // namespace

template <int id>
audioframe_any_t<float> Ensemble::ProcessModel (const audioframe_any_t<float>& in, float noise) noexcept
{
    constexpr EnsembleRecipe recipe = ensemble_recipes[id];

    // Heads move before the lines are ticked, the order DelayLine expects.
    AdvanceLines<id> (delay_lines.data(), modulators.data(), std::make_index_sequence<recipe.line_count>());

    float l = in.left;
    float r = in.right;
    // At grit 1e-5 or less no noise is added; otherwise the same noise sample goes to both sides.
    if (grit > 1e-5f)
    {
        const float x = noise * noise_level * grit;
        l += x;
        r += x;
    }

    float wl, wr;
    Route<id> (delay_lines.data(), l, r, wl, wr);

    RunFixedChain<recipe.chain_a_count> (chain_a.data(), wl, wr);
    // B filters a copy of chain A's output while C filters the original, so both start from the
    // same signal.
    float bl = wl, br = wr;
    RunFixedChain<recipe.chain_b_count> (chain_b.data(), bl, br);
    RunFixedChain<recipe.chain_c_count> (chain_c.data(), wl, wr);

    const float o = tone_blend;
    // The gain runs linearly through three points: tone blend 0 gives gain_blend_0, 0.5 gives
    // gain_blend_half, 1 gives gain_blend_1; at 0.25 it lies halfway between the first two.
    const float gain = o < 0.5f ? gain_blend_0 + (gain_blend_half - gain_blend_0) * (o + o)
                                : gain_blend_1 + (gain_blend_half - gain_blend_1) * (2.0f - (o + o));
    // The output crossfades from chain B at blend 0 to chain C at blend 1.
    return { (bl + (wl - bl) * o) * gain, (br + (wr - br) * o) * gain };
}

audioframe_any_t<float> Ensemble::PassThrough (const audioframe_any_t<float>& in, float) noexcept
{
    return in;
}

audioframe_any_t<float> Ensemble::Silence (const audioframe_any_t<float>&, float) noexcept
{
    // An unknown id holds no lines: nothing advances and nothing is heard.
    return { 0.0f, 0.0f };
}

// The delay samples and filter histories are zeroed; modulator phases, heads and coefficients keep
// their values.
void Ensemble::Reset() noexcept
{
    for (auto& line : delay_lines)
        line.Reset();
    for (auto* chain : { &chain_a, &chain_b, &chain_c })
        for (auto& section : *chain)
            section.Reset();
}
} // namespace quillarbor

namespace quillarbor
{
template <Ensemble::Kernel frameKernel>
void Ensemble::ProcessFrames (const ensemble_frames_t& frames, int numFrames) noexcept
{
    for (int n = 0; n < numFrames; ++n)
    {
        // The frame's tone blend and grit go into the members the kernel reads; after the loop
        // they hold the last frame's values.
        tone_blend = frames.tone_blend[n];
        grit = frames.grit[n];
        const auto out = (this->*frameKernel) ({ frames.left[n], frames.right[n] }, frames.noise[n]);
        frames.out_left[n] = out.left;
        frames.out_right[n] = out.right;
    }
}

template <int id>
void Ensemble::ProcessModelBlock (const ensemble_frames_t& frames, int numFrames) noexcept
{
#if QUILLARBOR_SIMD
    constexpr EnsembleRecipe recipe = ensemble_recipes[id];
    constexpr int lines = static_cast<int> (recipe.line_count);
    constexpr int countA = static_cast<int> (recipe.chain_a_count);
    constexpr int countB = static_cast<int> (recipe.chain_b_count);
    constexpr int countC = static_cast<int> (recipe.chain_c_count);
    // Chains B and C both start from chain A's output: when they are equally long, their
    // sections run side by side, B in lanes 0-1 and C in lanes 2-3.
    constexpr bool pairedBC = countB == countC;
    // Whether either modulator of each pair has a sine term, so Next can leave the sine out when
    // neither does.
    constexpr bool sine01 = recipe.modulators[0].sine_depth / 100.0 > 1e-5 || (lines > 1 && recipe.modulators[1].sine_depth / 100.0 > 1e-5);
    constexpr bool sine23 = (lines > 2 && recipe.modulators[2].sine_depth / 100.0 > 1e-5) || (lines > 3 && recipe.modulators[3].sine_depth / 100.0 > 1e-5);
    // Every model reaching this path must have two to four lines and non-empty chains A and B.
    static_assert (lines >= 2 && lines <= 4 && countA >= 1 && countB >= 1);

    simd::modulator_pair mod01, mod23;
    // Modulators 0 and 1 always load as a pair; 2 and 3 load only for three or four lines, and a
    // missing fourth is passed as null.
    mod01.Load (modulators[0], &modulators[1]);
    if constexpr (lines > 2)
        mod23.Load (modulators[2], lines > 3 ? &modulators[3] : nullptr);
    simd::line_lanes<lines> heads;
    heads.Load (delay_lines.data());

    // c keeps at least one element, since a zero-length array is not allowed; it stays unused when
    // B and C are paired.
    simd::biquad_lanes a[countA], bc[countB], c[pairedBC ? 1 : (countC > 0 ? countC : 1)];
    for (int k = 0; k < countA; ++k)
    {
        simd::biquad_lane_layout layout;
        layout.PutStereo (0, chain_a[static_cast<std::size_t> (k)]);
        a[k] = layout.Load();
    }
    for (int k = 0; k < countB; ++k)
    {
        simd::biquad_lane_layout layout;
        layout.PutStereo (0, chain_b[static_cast<std::size_t> (k)]);
        if constexpr (pairedBC)
            layout.PutStereo (2, chain_c[static_cast<std::size_t> (k)]);
        bc[k] = layout.Load();
    }
    if constexpr (! pairedBC)
        for (int k = 0; k < countC; ++k)
        {
            simd::biquad_lane_layout layout;
            layout.PutStereo (0, chain_c[static_cast<std::size_t> (k)]);
            c[k] = layout.Load();
        }

    const float noiseLevel = noise_level;
    const float g0 = gain_blend_0, gHalf = gain_blend_half, g1 = gain_blend_1;

    const auto nextSpeeds = [&]() noexcept
    {
        // Speeds come out as doubles per pair and are narrowed to floats in lanes 0 to 3; lanes
        // past the line count are not used.
        const __m128d s01 = mod01.template Next<sine01>();
        if constexpr (lines > 2)
            return _mm_movelh_ps (_mm_cvtpd_ps (s01), _mm_cvtpd_ps (mod23.template Next<sine23>()));
        else
            return _mm_cvtpd_ps (s01);
    };

    // Everything after the reads of the lines, for frame n.
    const auto finishFrame = [&] (int n, __m128 reads) noexcept
    {
        float l = frames.left[n];
        float r = frames.right[n];
        const float frameGrit = frames.grit[n];
        if (frameGrit > 1e-5f)
        {
            const float x = frames.noise[n] * noiseLevel * frameGrit;
            l += x;
            r += x;
        }

        float in[EnsembleRecipe::max_lines];
        LineInputs<id> (l, r, in);
        // The writes follow this frame's reads, which were taken before finishFrame runs, keeping
        // Tick's read-then-write order.
        for (int i = 0; i < lines; ++i)
            heads.Write (i, in[i]);
        alignas (16) float d[4];
        _mm_store_ps (d, reads);
        float wl, wr;
        WetPair<id> (d, l, r, wl, wr);

        // The wet pair sits in lanes 0 and 1 for the stereo sections.
        __m128 wet = _mm_unpacklo_ps (_mm_set_ss (wl), _mm_set_ss (wr));
        for (int k = 0; k < countA; ++k)
            wet = a[k].Step (wet);
        float bl, br;
        if constexpr (pairedBC)
        {
            // Chain A's output is copied into lanes 2 and 3, so one pass of bc runs B and C
            // together.
            __m128 both = _mm_movelh_ps (wet, wet);
            for (int k = 0; k < countB; ++k)
                both = bc[k].Step (both);
            bl = simd::lane0 (both);
            br = simd::lane1 (both);
            wl = simd::lane2 (both);
            wr = simd::lane3 (both);
        }
        else
        {
            __m128 b = wet;
            for (int k = 0; k < countB; ++k)
                b = bc[k].Step (b);
            for (int k = 0; k < countC; ++k)
                wet = c[k].Step (wet);
            bl = simd::lane0 (b);
            br = simd::lane1 (b);
            wl = simd::lane0 (wet);
            wr = simd::lane1 (wet);
        }

        const float o = frames.tone_blend[n];
        // The same three-point gain and B-to-C crossfade as ProcessModel.
        const float gain = o < 0.5f ? g0 + (gHalf - g0) * (o + o) : g1 + (gHalf - g1) * (2.0f - (o + o));
        frames.out_left[n] = (bl + (wl - bl) * o) * gain;
        frames.out_right[n] = (br + (wr - br) * o) * gain;
    };

    // A chunk at a time: first the modulators, heads and reads of all its frames (they do not
    // depend on the signal), then the rest frame by frame. That order gives the same values
    // as long as no slot a chunk reads is one it writes, which holds while each read head
    // stays more than a chunk behind its write head; a chunk where it does not is run frame
    // by frame from the same starting state.
    constexpr int chunk = 64;
    alignas (16) float reads[chunk][4];
    // -1 marks the lanes that hold real lines, so unused lanes can never report a clash.
    alignas (16) int32_t usedLanes[4] {};
    for (int i = 0; i < lines; ++i)
        usedLanes[i] = -1;
    const __m128i used = _mm_load_si128 (reinterpret_cast<const __m128i*> (usedLanes));
    for (int first = 0; first < numFrames; first += chunk)
    {
        const int count = std::min (chunk, numFrames - first);
        // The start states are kept so a clashing chunk can be replayed from them.
        const auto startMod01 = mod01;
        const auto startMod23 = mod23;
        const auto startHeads = heads;

        alignas (16) int32_t writeAt[4] {};
        for (int i = 0; i < lines; ++i)
            writeAt[i] = static_cast<int32_t> (heads.write_index[i]);
        const __m128i written = _mm_load_si128 (reinterpret_cast<const __m128i*> (writeAt));
        const __m128i countV = _mm_set1_epi32 (count);
        // length - 2 is the last safe offset: at length - 1 the interpolation's next slot is the
        // chunk's first write.
        const __m128i lastSafe = _mm_sub_epi32 (heads.length, _mm_set1_epi32 (2));
        __m128i clash = _mm_setzero_si128();
        for (int k = 0; k < count; ++k)
        {
            _mm_store_ps (reads[k], heads.AdvanceAndRead (nextSpeeds()));
            // Where the read lies from the chunk's first write, going round the line.
            __m128i rel = _mm_sub_epi32 (heads.read_index, written);
            // A negative difference is wrapped by adding the length.
            rel = _mm_add_epi32 (rel, _mm_and_si128 (_mm_cmplt_epi32 (rel, _mm_setzero_si128()), heads.length));
            // The chunk writes slots written to written + count - 1: with length 960, write 100
            // and count 64, a read at 130 (offset 30) or at 99 (offset 959, its next slot being
            // 100) clashes, and one at 500 does not.
            clash = _mm_or_si128 (clash, _mm_or_si128 (_mm_cmplt_epi32 (rel, countV), _mm_cmpgt_epi32 (rel, lastSafe)));
        }

        // movemask is zero only when no used lane clashed.
        if (_mm_movemask_epi8 (_mm_and_si128 (clash, used)) == 0)
        {
            for (int k = 0; k < count; ++k)
                finishFrame (first + k, _mm_load_ps (reads[k]));
        }
        else
        {
            // The replay interleaves advance, read and write per frame, so each read sees the
            // earlier frames' writes.
            mod01 = startMod01;
            mod23 = startMod23;
            heads = startHeads;
            for (int k = 0; k < count; ++k)
                finishFrame (first + k, heads.AdvanceAndRead (nextSpeeds()));
        }
    }

    // Lane state goes back into the modulators, lines and sections, so the next call, block or per
    // frame, continues from it.
    mod01.Store (modulators[0], &modulators[1]);
    if constexpr (lines > 2)
        mod23.Store (modulators[2], lines > 3 ? &modulators[3] : nullptr);
    heads.Store (delay_lines.data());
    for (int k = 0; k < countA; ++k)
    {
        simd::biquad_lane_layout layout;
        layout.Store (a[k]);
        layout.TakeStereo (0, chain_a[static_cast<std::size_t> (k)]);
    }
    for (int k = 0; k < countB; ++k)
    {
        simd::biquad_lane_layout layout;
        layout.Store (bc[k]);
        layout.TakeStereo (0, chain_b[static_cast<std::size_t> (k)]);
        if constexpr (pairedBC)
            layout.TakeStereo (2, chain_c[static_cast<std::size_t> (k)]);
    }
    if constexpr (! pairedBC)
        for (int k = 0; k < countC; ++k)
        {
            simd::biquad_lane_layout layout;
            layout.Store (c[k]);
            layout.TakeStereo (0, chain_c[static_cast<std::size_t> (k)]);
        }

    // Like ProcessFrames, the members end with the last frame's tone blend and grit.
    tone_blend = frames.tone_blend[numFrames - 1];
    grit = frames.grit[numFrames - 1];
#else
    // Without SIMD the block kernel is the per-frame loop over ProcessModel.
    ProcessFrames<&Ensemble::ProcessModel<id>> (frames, numFrames);
#endif
}
} // namespace quillarbor
