#include "dsp/ReverbSize.h"

#include "dsp/ReverbEngine.h"

namespace quillarbor
{
namespace
{
/** The tank's parameters at size 0, 0.5 and 1, one row per parameter in the tank's order. */
struct plate_curve_t
{
    float at_0;
    float at_half;
    float at_1;
};

constexpr std::array<plate_curve_t, PlateTank::param_count> plate_curves { {
    { 0.85f, 0.75f, 0.5f },   // input diffusion 1
    { 0.8f, 0.625f, 0.3f },   // input diffusion 2
    { 0.81f, 0.15f, 0.05f },  // decay
    { 0.83f, 0.7f, 0.6f },    // decay diffusion 1 (modulated all-passes)
    { 0.71f, 0.5f, 0.4f },    // decay diffusion 2 (decay all-passes)
    { 0.63f, 0.4f, 0.5f },    // damping
    { 0.4f, 0.5f, 0.8f },     // modulation rate, Hz
    { 1.2f, 0.5f, 0.1f },     // modulation excursion, ms
    { 0.64f, 0.8f, 0.7f },    // output gain
} };
} // namespace

std::array<float, 9> plate_params_for_size (float size) noexcept
{
    std::array<float, 9> params {};
    for (size_t i = 0; i < params.size(); ++i)
        params[i] = lerp3 (plate_curves[i].at_0, plate_curves[i].at_half, plate_curves[i].at_1, size);
    return params;
}

void ReverbEngine::SetSize (float size) noexcept
{
    SetRoomUnitSize (size);
    tank.target = plate_params_for_size (size);
}

void ReverbEngine::SetRoomUnitSize (float size) noexcept
{
    const float room = lerp5 (0.96f, 0.92f, 0.88f, 0.56f, 0.16f, size);
    const float damp = lerp3 (0.32f, 0.4275f, 0.455f, size);

    juce::Reverb::Parameters left;
    left.roomSize = room;
    left.damping = damp + 0.01f;
    left.wetLevel = 1.0f;
    left.dryLevel = 0.0f;
    left.width = 1.0f;
    left.freezeMode = 0.0f;
    reverb_a.setParameters (left);

    juce::Reverb::Parameters right = left;
    right.roomSize = room + 0.001f;
    right.damping = damp;
    reverb_b.setParameters (right);
}
} // namespace quillarbor
