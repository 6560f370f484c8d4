#include "dsp/Ensemble.h"

#include "dsp/EnsembleRecipes.h"
#include "dsp/FilterDesign.h"

#include <array>
#include <utility>

namespace quillarbor
{
namespace
{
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
    SetModel (id);

    // Start a quarter of a second into the modulation.
    const size_t steps = sample_rate / 4;
    for (auto& modulator : modulators)
        for (size_t n = 0; n < steps; ++n)
            modulator.Skip();
}

Ensemble::Ensemble (Ensemble&& other) noexcept
{
    *this = std::move (other);
}

Ensemble& Ensemble::operator= (Ensemble&& other) noexcept
{
    if (this == &other)
        return *this;
    sample_rate = other.sample_rate;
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

    // The source's kernels would index its now empty vectors.
    other.delay_lines.clear();
    other.modulators.clear();
    other.chain_a.clear();
    other.chain_b.clear();
    other.chain_c.clear();
    other.line_count = 0;
    other.kernel = &Ensemble::Silence;
    return *this;
}

void Ensemble::SetModel (EnsembleModel id)
{
    if (id == model)
        return;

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
        const auto gains = ensemble_gains (level_base, recipe->level_a_db, recipe->level_b_db, recipe->level_c_db);
        gain_blend_1 = gains.at_blend_1;
        gain_blend_half = gains.at_blend_half;
        gain_blend_0 = gains.at_blend_0;
    }

    line_count = static_cast<unsigned int> (delay_lines.size());

    static constexpr std::array<Kernel, ensemble_model_count> kernels {
        &Ensemble::ProcessModel<0>, &Ensemble::ProcessModel<1>, &Ensemble::ProcessModel<2>,
        &Ensemble::ProcessModel<3>, &Ensemble::ProcessModel<4>, &Ensemble::ProcessModel<5>,
        &Ensemble::ProcessModel<6>, &Ensemble::ProcessModel<7>, &Ensemble::ProcessModel<8>,
    };
    if (id == EnsembleModel::none)
        kernel = &Ensemble::PassThrough;
    else if (ensemble_recipe (id) != nullptr)
        kernel = kernels[static_cast<std::size_t> (id)];
    else
        kernel = &Ensemble::Silence;
}

namespace
{
/** The wet pair from the input pair through the model's delay lines (each ticked once). */
template <int id>
inline void Route (DelayLine* d, float l, float r, float& wl, float& wr) noexcept
{
    if constexpr (id == 0 || id == 1 || id == 2)
    {
        const float d0 = d[0].Tick (l), d1 = d[1].Tick (l), d2 = d[2].Tick (r), d3 = d[3].Tick (r);
        wl = d0 + d1;
        wr = d2 + d3;
    }
    else if constexpr (id == 3)
    {
        const float d0 = d[0].Tick (l), d1 = d[1].Tick (r), d2 = d[2].Tick ((l + r) * 0.5f);
        wl = d0 + 0.2f * (d1 - d0) + 0.5f * d2;
        wr = d1 + 0.2f * (d0 - d1) - 0.5f * d2;
    }
    else if constexpr (id == 4)
    {
        const float d0 = d[0].Tick (l), d1 = d[1].Tick (r);
        wl = 2.0f * d0 + 0.3f * d1;
        wr = 2.0f * d1 + 0.3f * d0;
    }
    else if constexpr (id == 5)
    {
        const float d0 = d[0].Tick (l + r), d1 = d[1].Tick (1.2f * l + 0.8f * r), d2 = d[2].Tick (1.2f * r + 0.8f * l);
        wl = d0 + 0.6f * d1 - 0.1f * d2;
        wr = d0 - 0.1f * d1 + 0.6f * d2;
    }
    else if constexpr (id == 6)
    {
        const float d0 = d[0].Tick (l + r), d1 = d[1].Tick (1.2f * l + 0.8f * r), d2 = d[2].Tick (1.2f * r + 0.8f * l);
        wl = 0.6f * d0 + 0.55f * d1 + 0.35f * d2;
        wr = 0.5f * d0 + 0.25f * d1 + 0.75f * d2;
    }
    else if constexpr (id == 7)
    {
        const float d0 = d[0].Tick (l), d1 = d[1].Tick (r);
        wl = 0.8f * d0 + 0.2f * l;
        wr = 0.8f * d1 + 0.2f * r;
    }
    else
    {
        static_assert (id == 8);
        const float d0 = d[0].Tick (l), d1 = d[1].Tick (r);
        wl = d0 + l;
        wr = d1 + r;
    }
}

template <int id, std::size_t i>
constexpr bool sine_on = ensemble_recipes[id].modulators[i].sine_depth / 100.0 > 1e-5;
template <int id, std::size_t i>
constexpr bool triangle_on = ensemble_recipes[id].modulators[i].triangle_depth / 100.0 > 1e-5;
template <int id, std::size_t i>
constexpr bool clipped = ensemble_recipes[id].modulators[i].clip;

template <int id, std::size_t... i>
inline void AdvanceLines (DelayLine* lines, EnsModulator* modulators, std::index_sequence<i...>) noexcept
{
    (lines[i].Advance (static_cast<float> (modulators[i].template NextKnown<sine_on<id, i>, triangle_on<id, i>, clipped<id, i>>())), ...);
}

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

    AdvanceLines<id> (delay_lines.data(), modulators.data(), std::make_index_sequence<recipe.line_count>());

    float l = in.left;
    float r = in.right;
    if (grit > 1e-5f)
    {
        const float x = noise * noise_level * grit;
        l += x;
        r += x;
    }

    float wl, wr;
    Route<id> (delay_lines.data(), l, r, wl, wr);

    RunFixedChain<recipe.chain_a_count> (chain_a.data(), wl, wr);
    float bl = wl, br = wr;
    RunFixedChain<recipe.chain_b_count> (chain_b.data(), bl, br);
    RunFixedChain<recipe.chain_c_count> (chain_c.data(), wl, wr);

    const float o = tone_blend;
    const float gain = o < 0.5f ? gain_blend_0 + (gain_blend_half - gain_blend_0) * (o + o)
                                : gain_blend_1 + (gain_blend_half - gain_blend_1) * (2.0f - (o + o));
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

void Ensemble::Reset() noexcept
{
    for (auto& line : delay_lines)
        line.Reset();
    for (auto* chain : { &chain_a, &chain_b, &chain_c })
        for (auto& section : *chain)
            section.Reset();
}
} // namespace quillarbor
