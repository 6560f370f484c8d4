#pragma once

#include "dsp/EnsembleModel.h"

#include <array>
#include <cstddef>

/** The constant recipe of every ensemble model: delay lines, the modulator of each line,
    the three filter chains, the grit noise level and the output levels. The routing of
    the lines lives with the frame processing in Ensemble.cpp. */
namespace quillarbor
{
struct ModulatorRecipe
{
    double sine_rate = 0.0;     // Hz
    double sine_depth = 0.0;    // percent
    double sine_phase = 0.0;    // cycles
    double triangle_rate = 0.0; // Hz
    double triangle_depth = 0.0;
    double triangle_phase = 0.0;
    bool clip = false;
    double clip_limit = 0.0;
};

enum class SectionKind
{
    low_pass,
    high_pass,
    low_shelf,
    high_shelf,
    peak,
};

struct SectionRecipe
{
    SectionKind kind = SectionKind::low_pass;
    float frequency = 0.0f;
    float q = 0.0f;
    float gain_db = 0.0f;
};

struct EnsembleRecipe
{
    static constexpr std::size_t max_lines = 4;
    static constexpr std::size_t max_sections = 3;

    std::size_t line_count = 0;
    std::array<float, max_lines> line_ms {};
    std::array<ModulatorRecipe, max_lines> modulators {};
    std::size_t chain_a_count = 0;
    std::array<SectionRecipe, max_sections> chain_a {};
    std::size_t chain_b_count = 0;
    std::array<SectionRecipe, max_sections> chain_b {};
    std::size_t chain_c_count = 0;
    std::array<SectionRecipe, max_sections> chain_c {};
    float noise_level = 0.0f;
    float level_base = 1.0f;
    float level_a_db = 0.0f; // at tone blend 1
    float level_b_db = 0.0f; // at tone blend 0.5
    float level_c_db = 0.0f; // at tone blend 0
};

/** The recipe of models 0 to 8; nullptr for any other id. */
const EnsembleRecipe* ensemble_recipe (EnsembleModel model) noexcept;

/** The three output gains of a recipe, at tone blend 1, 0.5 and 0. */
struct EnsembleGains
{
    float at_blend_1;
    float at_blend_half;
    float at_blend_0;
};
EnsembleGains ensemble_gains (float levelBase, float levelA, float levelB, float levelC) noexcept;
} // namespace quillarbor
