#include "dsp/Ensemble.h"

#include "dsp/EnsembleRecipes.h"
#include "dsp/FilterDesign.h"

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

inline void RunChain (std::vector<Biquad>& chain, float& left, float& right) noexcept
{
    for (auto& section : chain)
        section.Process (left, right);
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
}

void Ensemble::Route (float l, float r, float& wl, float& wr) noexcept
{
    auto& d = delay_lines;
    switch (model)
    {
        case EnsembleModel::m1978_a:
        case EnsembleModel::m1978_b:
        case EnsembleModel::m2019_x:
        {
            const float d0 = d[0].Tick (l), d1 = d[1].Tick (l), d2 = d[2].Tick (r), d3 = d[3].Tick (r);
            wl = d0 + d1;
            wr = d2 + d3;
            return;
        }
        case EnsembleModel::m1974_s:
        {
            const float d0 = d[0].Tick (l), d1 = d[1].Tick (r), d2 = d[2].Tick ((l + r) * 0.5f);
            wl = d0 + 0.2f * (d1 - d0) + 0.5f * d2;
            wr = d1 + 0.2f * (d0 - d1) - 0.5f * d2;
            return;
        }
        case EnsembleModel::m1979_y:
        {
            const float d0 = d[0].Tick (l), d1 = d[1].Tick (r);
            wl = 2.0f * d0 + 0.3f * d1;
            wr = 2.0f * d1 + 0.3f * d0;
            return;
        }
        case EnsembleModel::m1977_v:
        {
            const float d0 = d[0].Tick (l + r), d1 = d[1].Tick (1.2f * l + 0.8f * r), d2 = d[2].Tick (1.2f * r + 0.8f * l);
            wl = d0 + 0.6f * d1 - 0.1f * d2;
            wr = d0 - 0.1f * d1 + 0.6f * d2;
            return;
        }
        case EnsembleModel::m1978_l:
        {
            const float d0 = d[0].Tick (l + r), d1 = d[1].Tick (1.2f * l + 0.8f * r), d2 = d[2].Tick (1.2f * r + 0.8f * l);
            wl = 0.6f * d0 + 0.55f * d1 + 0.35f * d2;
            wr = 0.5f * d0 + 0.25f * d1 + 0.75f * d2;
            return;
        }
        case EnsembleModel::m1984_j:
        {
            const float d0 = d[0].Tick (l), d1 = d[1].Tick (r);
            wl = 0.8f * d0 + 0.2f * l;
            wr = 0.8f * d1 + 0.2f * r;
            return;
        }
        case EnsembleModel::m1982_c:
        {
            const float d0 = d[0].Tick (l), d1 = d[1].Tick (r);
            wl = d0 + l;
            wr = d1 + r;
            return;
        }
        case EnsembleModel::none:
        default:
            wl = 0.0f;
            wr = 0.0f;
            return;
    }
}

audioframe_any_t<float> Ensemble::Process (const audioframe_any_t<float>& in, float noise) noexcept
{
    if (model == EnsembleModel::none)
        return in;

    for (unsigned int i = 0; i < line_count; ++i)
        delay_lines[i].Advance (static_cast<float> (modulators[i].Next()));

    float l = in.left;
    float r = in.right;
    if (grit > 1e-5f)
    {
        const float x = noise * noise_level * grit;
        l += x;
        r += x;
    }

    if (ensemble_recipe (model) == nullptr)
        return { 0.0f, 0.0f };

    float wl, wr;
    Route (l, r, wl, wr);

    RunChain (chain_a, wl, wr);
    float bl = wl, br = wr;
    RunChain (chain_b, bl, br);
    RunChain (chain_c, wl, wr);

    const float o = tone_blend;
    const float gain = o < 0.5f ? gain_blend_0 + (gain_blend_half - gain_blend_0) * (o + o)
                                : gain_blend_1 + (gain_blend_half - gain_blend_1) * (2.0f - (o + o));
    return { (bl + (wl - bl) * o) * gain, (br + (wr - br) * o) * gain };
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
