#include "processor/audio/OversamplingPlan.h"

#include <cmath>

int oversampling_stage_count (uint64_t hostRate, int quality) noexcept
{
    if (quality == 2 || quality == 99)
        return 0;
    uint64_t target = quality == 0 ? 88200 : quality == 1 ? 176400 : hostRate;
    int n = 0;
    while (target > hostRate && n < 2)
    {
        target /= 2;
        ++n;
    }
    return n;
}

uint64_t setup_oversampling (uint64_t hostRate, int blockSize, int quality,
                             juce::AudioProcessor& processor,
                             juce::dsp::Oversampling<float>& oversampler)
{
    oversampler.clearOversamplingStages();
    const int n = oversampling_stage_count (hostRate, quality);
    if (n == 0)
        oversampler.addDummyOversamplingStage();
    for (int j = 0; j < n; ++j)
    {
        const float w = j == 0 ? 0.5f : 1.0f;
        const auto attenuationStep = 10.0f * static_cast<float> (j);
        oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                          0.1f * w, -90.0f + attenuationStep,
                                          0.12f * w, -75.0f + attenuationStep);
    }

    oversampler.reset();
    oversampler.initProcessing (static_cast<size_t> (juce::jmax (blockSize, 1)));

    // Halves away from zero; the host is told only when the figure changes.
    processor.setLatencySamples (static_cast<int> (std::lround (oversampler.getLatencyInSamples())));
    return hostRate << n;
}
