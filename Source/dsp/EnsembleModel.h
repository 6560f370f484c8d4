#pragma once

namespace quillarbor
{
/** The nine ensemble-chorus models; `none` holds no delay lines and passes frames through.
    Other values may be stored (an ensemble built with one outputs silence). */
enum class EnsembleModel : int
{
    m1978_a = 0,
    m1978_b = 1,
    m2019_x = 2,
    m1974_s = 3,
    m1979_y = 4,
    m1977_v = 5,
    m1978_l = 6,
    m1984_j = 7,
    m1982_c = 8,
    none = 9,
};

constexpr int ensemble_model_count = 9;

/** The display name of a model ("1978-A" ...); empty for `none` and invalid ids. */
const char* ensemble_model_name (EnsembleModel model) noexcept;
} // namespace quillarbor
