#pragma once

#include "dsp/EnsembleModel.h"

#include <array>
#include <map>

/** One dot of a model's picture: place in -1..1 across the dot area, size factor and intensity. */
struct model_point_t
{
    float x = 0.0f;
    float y = 0.0f;
    float s = 0.0f;
    float k = 0.0f;
};

/** A model's picture: four dots. Fixed size, so blending two pictures allocates nothing. */
using model_points_t = std::array<model_point_t, 4>;

/** The dot pictures of the models the product builds (1978-A and 1974-S). Built at load. */
extern const std::map<quillarbor::EnsembleModel, model_points_t> model_styles;

/** The picture of a model; a model without one of its own borrows 1978-A's. */
const model_points_t& find_model_visuals (quillarbor::EnsembleModel model) noexcept;

/** Blends two pictures at t (0..1): places along an eased curve, size and intensity linearly. */
model_points_t interpolate_points (const model_points_t& a, const model_points_t& b, float t) noexcept;

/** The uniform Catmull-Rom segment from p1 to p2 at t. */
float catmull_rom (float p0, float p1, float p2, float p3, float t) noexcept;
