#include "editor/display/ModelVisuals.h"

#include <cstddef>

using quillarbor::EnsembleModel;

const std::map<EnsembleModel, model_points_t> model_styles {
    // 1978-A: a square of four equal dots.
    { EnsembleModel::m1978_a, { { { -0.8f, -0.8f, 0.0f, 1.0f },
                                  { -0.8f, 0.8f, 0.0f, 1.0f },
                                  { 0.8f, -0.8f, 0.0f, 1.0f },
                                  { 0.8f, 0.8f, 0.0f, 1.0f } } } },
    // 1974-S: two small dots wide apart, two large ones meeting at the bottom.
    { EnsembleModel::m1974_s, { { { -1.0f, -0.95f, 0.3f, 1.0f },
                                  { 0.0f, 0.95f, 1.0f, 1.0f },
                                  { 1.0f, -0.95f, 0.3f, 1.0f },
                                  { 0.0f, 0.95f, 1.0f, 1.0f } } } },
};

const model_points_t& find_model_visuals (EnsembleModel model) noexcept
{
    const auto found = model_styles.find (model);
    return found != model_styles.end() ? found->second : model_styles.begin()->second;
}

float catmull_rom (float p0, float p1, float p2, float p3, float t) noexcept
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + 0.5f * (p2 - p0) * t
         + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) * t2
         + 0.5f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3;
}

model_points_t interpolate_points (const model_points_t& a, const model_points_t& b, float t) noexcept
{
    // Repeating the end points makes the curve start and end at rest: the dots ease in and out.
    model_points_t result;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        result[i].x = catmull_rom (a[i].x, a[i].x, b[i].x, b[i].x, t);
        result[i].y = catmull_rom (a[i].y, a[i].y, b[i].y, b[i].y, t);
        result[i].s = a[i].s + (b[i].s - a[i].s) * t;
        result[i].k = a[i].k + (b[i].k - a[i].k) * t;
    }
    return result;
}
