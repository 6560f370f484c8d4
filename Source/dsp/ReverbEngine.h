#pragma once

#include "dsp/AudioFrame.h"

#include <cstddef>
#include <cstdint>

namespace quillarbor
{
/** The reverb: pre-delay, tone filter, two room units and a plate tank. */
class ReverbEngine
{
public:
    explicit ReverbEngine (size_t rate) : sample_rate (rate) {}

    audioframe_any_t<float> Process (const audioframe_any_t<float>&, float, float, float, float, float) noexcept { return {}; }
    void Reset() noexcept {}

    size_t sample_rate;
    uint64_t tank_quiet_count = 0;
};
} // namespace quillarbor
