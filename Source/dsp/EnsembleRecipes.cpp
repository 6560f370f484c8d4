#include "dsp/EnsembleRecipes.h"

#include <cmath>

namespace quillarbor
{
namespace
{
using K = SectionKind;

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

const std::array<EnsembleRecipe, ensemble_model_count> recipes {
    // 0 "1978-A"
    EnsembleRecipe { 4, { 6.0f, 6.0f, 6.0f, 6.0f },
                     { Triangle (0.149, 0.5, 0.0, 0.48), Triangle (0.149, 0.5, 0.5, 0.48),
                       Triangle (0.182, 0.5, 0.0), Triangle (0.182, 0.5, 0.5) },
                     2, { SectionRecipe { K::low_pass, 6500.0f, 0.3f }, { K::low_pass, 8500.0f, 0.5f } },
                     1, { SectionRecipe { K::high_pass, 350.0f, 0.2f } },
                     0, {},
                     0.0002f, 1.43f, -20.6f, -23.8f, -26.2f },
    // 1 "1978-B"
    EnsembleRecipe { 4, { 6.0f, 6.0f, 6.0f, 6.0f },
                     { SineTriangle (4.66, 0.6, 0.0, 0.147, 0.5, 0.0), Triangle (0.147, 0.5, 0.5),
                       SineTriangle (5.98, 0.6, 0.0, 0.18, 0.5, 0.0), Triangle (0.18, 0.5, 0.5) },
                     2, { SectionRecipe { K::low_pass, 5400.0f, 0.62f }, { K::low_pass, 10000.0f, 0.707f } },
                     1, { SectionRecipe { K::high_pass, 250.0f, 0.35f } },
                     0, {},
                     0.0002f, 0.65f, -24.3f, -25.1f, -24.7f },
    // 2 "2019-X"
    EnsembleRecipe { 4, { 10.275f, 10.12f, 10.286f, 10.22f },
                     { SineTriangle (4.8, 0.9, 0.0, 0.15, 0.2, 0.0), SineTriangle (4.7, 0.1, 0.0, 0.15, 0.16, 0.5),
                       SineTriangle (4.7, 0.8, 0.0, 0.18, 0.2, 0.0), SineTriangle (4.8, 0.1, 0.0, 0.18, 0.16, 0.5) },
                     1, { SectionRecipe { K::low_pass, 4500.0f, 0.62f } },
                     1, { SectionRecipe { K::high_pass, 260.0f, 0.35f } },
                     0, {},
                     0.0002f, 0.73f, -24.5f, -25.1f, -24.2f },
    // 3 "1974-S"
    EnsembleRecipe { 3, { 8.271f, 8.271f, 8.271f },
                     { SineTriangle (0.21, 0.3, 0.0, 6.16, 1.5, 0.0, 0.45),
                       SineTriangle (0.22, 0.3, 0.0, 6.16, 1.5, 1.0 / 3.0, 0.453),
                       SineTriangle (0.13, 0.2, 0.0, 6.16, 1.5, 2.0 / 3.0, 0.448) },
                     1, { SectionRecipe { K::low_pass, 8000.0f, 0.76f } },
                     1, { SectionRecipe { K::high_pass, 140.0f, 0.4f } },
                     1, { SectionRecipe { K::high_shelf, 4250.0f, 0.5f, -3.0f } },
                     0.00015f, 0.67f, -28.6f, -27.4f, -25.4f },
    // 4 "1979-Y"
    EnsembleRecipe { 2, { 5.0f, 5.0f },
                     { SineTriangle (2.0, 0.6, 0.0, 4.16, 1.7, 0.0), SineTriangle (2.0, 0.5, 0.0, 4.16, 1.7, 0.45) },
                     1, { SectionRecipe { K::low_pass, 7000.0f, 0.4f } },
                     1, { SectionRecipe { K::high_pass, 160.0f, 0.1f } },
                     0, {},
                     0.0002f, 0.41f, -25.1f, -25.9f, -25.8f },
    // 5 "1977-V"
    EnsembleRecipe { 3, { 5.2f, 5.2f, 5.2f },
                     { SineTriangle (0.4, 0.51, 0.0, 2.02, 0.51, 0.0), SineTriangle (0.59, 0.5, 0.0, 1.7, 0.52, 1.0 / 12.0),
                       SineTriangle (0.61, 0.49, 0.0, 2.04, 0.49, 11.0 / 12.0) },
                     2, { SectionRecipe { K::low_pass, 14000.0f, 0.3f }, { K::low_pass, 4800.0f, 1.2f } },
                     1, { SectionRecipe { K::high_pass, 380.0f, 0.4f } },
                     0, {},
                     0.00015f, 0.58f, -20.2f, -20.5f, -20.1f },
    // 6 "1978-L"
    EnsembleRecipe { 3, { 5.2f, 5.2f, 5.2f },
                     { SineTriangle (0.6, 0.59, 0.0, 5.48, 0.41, 0.0, 0.44), SineTriangle (0.6, 0.6, 0.34, 5.5, 0.41, 0.32, 0.465),
                       SineTriangle (0.6, 0.59, 0.66, 5.52, 0.42, 0.68, 0.466) },
                     3, { SectionRecipe { K::high_shelf, 6400.0f, 0.6f, -15.0f }, { K::peak, 12000.0f, 1.0f, -6.0f }, { K::low_pass, 13000.0f, 0.8f } },
                     1, { SectionRecipe { K::low_shelf, 400.0f, 0.8f, -24.0f } },
                     0, {},
                     0.0002f, 0.82f, -22.5f, -26.0f, -32.0f },
    // 7 "1984-J"
    EnsembleRecipe { 2, { 6.0f, 6.0f },
                     { Triangle (0.82, 3.0, 0.0, 0.1), Triangle (0.82, 3.0, 0.5, 0.1) },
                     3, { SectionRecipe { K::low_pass, 9500.0f, 1.05f }, { K::low_pass, 11000.0f, 1.1f }, { K::peak, 9400.0f, 0.75f, -10.0f } },
                     1, { SectionRecipe { K::low_shelf, 130.0f, 2.0f, -8.0f } },
                     0, {},
                     0.0004f, 0.85f, -28.8f, -28.9f, -28.5f },
    // 8 "1982-C"
    EnsembleRecipe { 2, { 9.0f, 9.0f },
                     { SineTriangle (0.27, 0.5, 0.0, 2.501, 0.7, 0.0), SineTriangle (0.31, 0.5, 0.0, 2.5, 0.7, 0.0) },
                     1, { SectionRecipe { K::low_pass, 6900.0f, 0.9f } },
                     1, { SectionRecipe { K::high_pass, 100.0f, 0.9f } },
                     1, { SectionRecipe { K::peak, 4800.0f, 0.8f, -3.0f } },
                     0.0f, 0.51f, -27.1f, -24.6f, -22.3f },
};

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
    return IsModel (model) ? &recipes[static_cast<std::size_t> (model)] : nullptr;
}

EnsembleGains ensemble_gains (float levelBase, float levelA, float levelB, float levelC) noexcept
{
    return { OutputGain (levelA, levelBase, 0.45f), OutputGain (levelB, levelBase, 0.675f), OutputGain (levelC, levelBase, 0.9f) };
}
} // namespace quillarbor
