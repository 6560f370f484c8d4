/*
 * Holds a compile-time table with one EnsembleRecipe per model, indexed by the model's integer id,
 * and declares the lookup and gain functions defined in EnsembleRecipes.cpp. Each recipe keeps its
 * delay lines, modulators and three filter chains in fixed-capacity arrays, and a count per array
 * says how many leading entries are in use. The recipe_detail helpers build ModulatorRecipe
 * values, so table rows can leave out the unused sine part and the clip pair. Callers fetch a
 * recipe through ensemble_recipe and pass its level fields to ensemble_gains.
 */
#pragma once

#include "dsp/EnsembleModel.h"

#include <array>
#include <cstddef>

/** The constant recipe of every ensemble model: delay lines, the modulator of each line,
    the three filter chains, the grit noise level and the output levels. The routing of
    the lines lives with the frame processing in Ensemble.cpp. */
namespace quillarbor
{
// One delay line's modulation: a sine part and a triangle part, each with rate, depth and starting
// phase, plus an optional clip of the triangle. Triangle leaves all three sine fields at zero.
struct ModulatorRecipe
{
    double sine_rate = 0.0;     // Hz
    double sine_depth = 0.0;    // percent
    // Models 0 and 1 put paired lines half a cycle apart, and model 3 spaces its three triangles a
    // third of a cycle apart.
    double sine_phase = 0.0;    // cycles
    double triangle_rate = 0.0; // Hz
    double triangle_depth = 0.0;
    double triangle_phase = 0.0;
    // The recipe_detail helpers set this only when a non-negative clip limit is given; clip_limit
    // then holds that limit, otherwise 0.
    bool clip = false;
    double clip_limit = 0.0;
};

// The filter shapes a SectionRecipe can name. Only shelf and peak sections use gain_db, matching
// the FilterDesign functions that take a gain.
enum class SectionKind
{
    low_pass,
    high_pass,
    low_shelf,
    high_shelf,
    peak,
};

// One filter section of a chain. Table entries that give only three values leave gain_db at 0,
// which is how the pass sections are written.
struct SectionRecipe
{
    SectionKind kind = SectionKind::low_pass;
    float frequency = 0.0f;
    float q = 0.0f;
    float gain_db = 0.0f;
};

// A plain aggregate, so table rows list values in field order from line_count through level_c_db.
// Each count must stay within its array's capacity, and entries past a count keep their default
// values.
struct EnsembleRecipe
{
    // These are the most any row uses: models 0 to 2 fill four lines, and models 6 and 7 put three
    // sections in chain_a.
    static constexpr std::size_t max_lines = 4;
    static constexpr std::size_t max_sections = 3;

    std::size_t line_count = 0;
    std::array<float, max_lines> line_ms {};
    std::array<ModulatorRecipe, max_lines> modulators {};
    // The three chains are separate section lists. A count of 0, as most models give chain_c,
    // leaves that chain empty.
    std::size_t chain_a_count = 0;
    std::array<SectionRecipe, max_sections> chain_a {};
    std::size_t chain_b_count = 0;
    std::array<SectionRecipe, max_sections> chain_b {};
    std::size_t chain_c_count = 0;
    std::array<SectionRecipe, max_sections> chain_c {};
    float noise_level = 0.0f;
    // Shared base of the three output gains; ensemble_gains adds a fixed offset per blend point
    // before scaling by the matching level.
    float level_base = 1.0f;
    // ensemble_gains compares each level field against -26.5 dB, so a lower dB value yields a
    // larger gain.
    float level_a_db = 0.0f; // at tone blend 1
    float level_b_db = 0.0f; // at tone blend 0.5
    float level_c_db = 0.0f; // at tone blend 0
};

/** Shorthands for the modulator rows: rates in Hz, depths in percent, phases in cycles;
    a negative clip limit means the triangle is not clipped. */
namespace recipe_detail
{
// The clip flag follows the sign of clipLimit. Triangle (0.149, 0.5, 0.0, 0.48) clips at 0.48.
// Triangle (0.182, 0.5, 0.0) takes the default -1 and stores clip false with limit 0. A limit of
// exactly 0 still turns clipping on.
constexpr ModulatorRecipe Triangle (double rate, double depth, double phase, double clipLimit = -1.0)
{
    return { 0.0, 0.0, 0.0, rate, depth, phase, clipLimit >= 0.0, clipLimit >= 0.0 ? clipLimit : 0.0 };
}

constexpr ModulatorRecipe SineTriangle (double sineRate, double sineDepth, double sinePhase,
                                        double triangleRate, double triangleDepth, double trianglePhase,
                                        double clipLimit = -1.0)
{
    return { sineRate, sineDepth, sinePhase, triangleRate, triangleDepth, trianglePhase, clipLimit >= 0.0, clipLimit >= 0.0 ? clipLimit : 0.0 };
}
} // namespace recipe_detail

/** Models 0 to 8, indexed by id. */
inline constexpr std::array<EnsembleRecipe, ensemble_model_count> ensemble_recipes {
    // 0 "1978-A"
    EnsembleRecipe { 4, { 6.0f, 6.0f, 6.0f, 6.0f },
                     { recipe_detail::Triangle (0.149, 0.5, 0.0, 0.48), recipe_detail::Triangle (0.149, 0.5, 0.5, 0.48),
                       recipe_detail::Triangle (0.182, 0.5, 0.0), recipe_detail::Triangle (0.182, 0.5, 0.5) },
                     2, { SectionRecipe { SectionKind::low_pass, 6500.0f, 0.3f }, { SectionKind::low_pass, 8500.0f, 0.5f } },
                     1, { SectionRecipe { SectionKind::high_pass, 350.0f, 0.2f } },
                     0, {},
                     0.0002f, 1.43f, -20.6f, -23.8f, -26.2f },
    // 1 "1978-B"
    EnsembleRecipe { 4, { 6.0f, 6.0f, 6.0f, 6.0f },
                     { recipe_detail::SineTriangle (4.66, 0.6, 0.0, 0.147, 0.5, 0.0), recipe_detail::Triangle (0.147, 0.5, 0.5),
                       recipe_detail::SineTriangle (5.98, 0.6, 0.0, 0.18, 0.5, 0.0), recipe_detail::Triangle (0.18, 0.5, 0.5) },
                     2, { SectionRecipe { SectionKind::low_pass, 5400.0f, 0.62f }, { SectionKind::low_pass, 10000.0f, 0.707f } },
                     1, { SectionRecipe { SectionKind::high_pass, 250.0f, 0.35f } },
                     0, {},
                     0.0002f, 0.65f, -24.3f, -25.1f, -24.7f },
    // 2 "2019-X"
    EnsembleRecipe { 4, { 10.275f, 10.12f, 10.286f, 10.22f },
                     { recipe_detail::SineTriangle (4.8, 0.9, 0.0, 0.15, 0.2, 0.0), recipe_detail::SineTriangle (4.7, 0.1, 0.0, 0.15, 0.16, 0.5),
                       recipe_detail::SineTriangle (4.7, 0.8, 0.0, 0.18, 0.2, 0.0), recipe_detail::SineTriangle (4.8, 0.1, 0.0, 0.18, 0.16, 0.5) },
                     1, { SectionRecipe { SectionKind::low_pass, 4500.0f, 0.62f } },
                     1, { SectionRecipe { SectionKind::high_pass, 260.0f, 0.35f } },
                     0, {},
                     0.0002f, 0.73f, -24.5f, -25.1f, -24.2f },
    // 3 "1974-S"
    EnsembleRecipe { 3, { 8.271f, 8.271f, 8.271f },
                     { recipe_detail::SineTriangle (0.21, 0.3, 0.0, 6.16, 1.5, 0.0, 0.45),
                       recipe_detail::SineTriangle (0.22, 0.3, 0.0, 6.16, 1.5, 1.0 / 3.0, 0.453),
                       recipe_detail::SineTriangle (0.13, 0.2, 0.0, 6.16, 1.5, 2.0 / 3.0, 0.448) },
                     1, { SectionRecipe { SectionKind::low_pass, 8000.0f, 0.76f } },
                     1, { SectionRecipe { SectionKind::high_pass, 140.0f, 0.4f } },
                     1, { SectionRecipe { SectionKind::high_shelf, 4250.0f, 0.5f, -3.0f } },
                     0.00015f, 0.67f, -28.6f, -27.4f, -25.4f },
    // 4 "1979-Y"
    EnsembleRecipe { 2, { 5.0f, 5.0f },
                     { recipe_detail::SineTriangle (2.0, 0.6, 0.0, 4.16, 1.7, 0.0), recipe_detail::SineTriangle (2.0, 0.5, 0.0, 4.16, 1.7, 0.45) },
                     1, { SectionRecipe { SectionKind::low_pass, 7000.0f, 0.4f } },
                     1, { SectionRecipe { SectionKind::high_pass, 160.0f, 0.1f } },
                     0, {},
                     0.0002f, 0.41f, -25.1f, -25.9f, -25.8f },
    // 5 "1977-V"
    EnsembleRecipe { 3, { 5.2f, 5.2f, 5.2f },
                     { recipe_detail::SineTriangle (0.4, 0.51, 0.0, 2.02, 0.51, 0.0), recipe_detail::SineTriangle (0.59, 0.5, 0.0, 1.7, 0.52, 1.0 / 12.0),
                       recipe_detail::SineTriangle (0.61, 0.49, 0.0, 2.04, 0.49, 11.0 / 12.0) },
                     2, { SectionRecipe { SectionKind::low_pass, 14000.0f, 0.3f }, { SectionKind::low_pass, 4800.0f, 1.2f } },
                     1, { SectionRecipe { SectionKind::high_pass, 380.0f, 0.4f } },
                     0, {},
                     0.00015f, 0.58f, -20.2f, -20.5f, -20.1f },
    // 6 "1978-L"
    EnsembleRecipe { 3, { 5.2f, 5.2f, 5.2f },
                     { recipe_detail::SineTriangle (0.6, 0.59, 0.0, 5.48, 0.41, 0.0, 0.44), recipe_detail::SineTriangle (0.6, 0.6, 0.34, 5.5, 0.41, 0.32, 0.465),
                       recipe_detail::SineTriangle (0.6, 0.59, 0.66, 5.52, 0.42, 0.68, 0.466) },
                     3, { SectionRecipe { SectionKind::high_shelf, 6400.0f, 0.6f, -15.0f }, { SectionKind::peak, 12000.0f, 1.0f, -6.0f }, { SectionKind::low_pass, 13000.0f, 0.8f } },
                     1, { SectionRecipe { SectionKind::low_shelf, 400.0f, 0.8f, -24.0f } },
                     0, {},
                     0.0002f, 0.82f, -22.5f, -26.0f, -32.0f },
    // 7 "1984-J"
    EnsembleRecipe { 2, { 6.0f, 6.0f },
                     { recipe_detail::Triangle (0.82, 3.0, 0.0, 0.1), recipe_detail::Triangle (0.82, 3.0, 0.5, 0.1) },
                     3, { SectionRecipe { SectionKind::low_pass, 9500.0f, 1.05f }, { SectionKind::low_pass, 11000.0f, 1.1f }, { SectionKind::peak, 9400.0f, 0.75f, -10.0f } },
                     1, { SectionRecipe { SectionKind::low_shelf, 130.0f, 2.0f, -8.0f } },
                     0, {},
                     0.0004f, 0.85f, -28.8f, -28.9f, -28.5f },
    // 8 "1982-C"
    EnsembleRecipe { 2, { 9.0f, 9.0f },
                     { recipe_detail::SineTriangle (0.27, 0.5, 0.0, 2.501, 0.7, 0.0), recipe_detail::SineTriangle (0.31, 0.5, 0.0, 2.5, 0.7, 0.0) },
                     1, { SectionRecipe { SectionKind::low_pass, 6900.0f, 0.9f } },
                     1, { SectionRecipe { SectionKind::high_pass, 100.0f, 0.9f } },
                     1, { SectionRecipe { SectionKind::peak, 4800.0f, 0.8f, -3.0f } },
                     0.0f, 0.51f, -27.1f, -24.6f, -22.3f },
};


/** The recipe of models 0 to 8; nullptr for any other id. */
const EnsembleRecipe* ensemble_recipe (EnsembleModel model) noexcept;

/** The three output gains of a recipe, at tone blend 1, 0.5 and 0. */
struct EnsembleGains
{
    // ensemble_gains fills these in the order levelA, levelB, levelC: at_blend_1 comes from
    // level_a_db with offset 0.45, at_blend_half from level_b_db with 0.675, and at_blend_0 from
    // level_c_db with 0.9.
    float at_blend_1;
    float at_blend_half;
    float at_blend_0;
};
// Takes a recipe's level_base and its three level dB fields; each gain is computed independently
// of the others.
EnsembleGains ensemble_gains (float levelBase, float levelA, float levelB, float levelC) noexcept;
} // namespace quillarbor
