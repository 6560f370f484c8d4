#pragma once

#include "dsp/AudioFrame.h"

#include <cstddef>

namespace quillarbor
{
/** One running ensemble-chorus model at one sample rate. */
class Ensemble
{
public:
    Ensemble (int model, size_t sampleRate) : model_id (model), sample_rate (sampleRate) {}

    audioframe_any_t<float> Process (const audioframe_any_t<float>& in, float) noexcept { return in; }
    void Reset() noexcept {}

    int model_id;
    size_t sample_rate;
    float tone_blend = 0.0f;
    float grit = 0.0f;
};
} // namespace quillarbor
