/*
 * Looks up a model's name and recipe by its integer id, with a fallback for ids outside the table.
 * It also turns a recipe's base level and three dB levels into three linear output gains.
 */
#include "dsp/EnsembleRecipes.h"

#include <cmath>

namespace quillarbor
{
namespace
{
const std::array<const char*, ensemble_model_count> names { "1978-A", "1978-B", "2019-X", "1974-S", "1979-Y", "1977-V", "1978-L", "1984-J", "1982-C" };

bool IsModel (EnsembleModel model) noexcept
{
    const int id = static_cast<int> (model);
    return id >= 0 && id < ensemble_model_count;
}

/** 10^(dB / 20), silence at -90 dB and below. */
float DbToGain (float db) noexcept
{
    return db > -90.0f ? std::exp (db * 0.115129255f) : 0.0f;
}

float OutputGain (float levelDb, float base, float offset) noexcept
{
    constexpr float reference_db = -26.5f;
    return ((DbToGain (reference_db - levelDb) - 1.0f) * 0.9f + 1.0f) * (base + offset);
}
} // namespace

const char* ensemble_model_name (EnsembleModel model) noexcept
{
    return IsModel (model) ? names[static_cast<std::size_t> (model)] : "";
}

const EnsembleRecipe* ensemble_recipe (EnsembleModel model) noexcept
{
    return IsModel (model) ? &ensemble_recipes[static_cast<std::size_t> (model)] : nullptr;
}

EnsembleGains ensemble_gains (float levelBase, float levelA, float levelB, float levelC) noexcept
{
    return { OutputGain (levelA, levelBase, 0.45f), OutputGain (levelB, levelBase, 0.675f), OutputGain (levelC, levelBase, 0.9f) };
}
} // namespace quillarbor
