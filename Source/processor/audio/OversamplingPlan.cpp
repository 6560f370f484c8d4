/*
 * Turns a host rate and quality into a list of half-band 2x stages, builds JUCE's oversampler from
 * them, reports its rounded latency through the processor and returns the processing rate. The
 * overload taking lanes runs the plain setup first, then plans the lanes with the same stage list.
 */
#include "processor/audio/OversamplingPlan.h"

#include "processor/Processor.h"

#include <cmath>

int oversampling_stage_count (uint64_t hostRate, int quality) noexcept
{
    // Pass-through qualities: no stages, so the processing rate equals the host rate.
    if (quality == 2 || quality == 99)
        return 0;
    uint64_t target = quality == 0 ? 88200 : quality == 1 ? 176400 : hostRate;
    int n = 0;
    // Halves the target until it no longer exceeds the host rate, capped at two stages. For
    // example, quality 1 at 44100 Hz goes 176400 to 88200 to 44100, giving 2 stages, while at
    // 96000 Hz it gives 1.
    while (target > hostRate && n < 2)
    {
        target /= 2;
        ++n;
    }
    return n;
}

std::vector<quillarbor::half_band_stage_t> oversampling_stages (uint64_t hostRate, int quality)
{
    std::vector<quillarbor::half_band_stage_t> stages;
    const int n = oversampling_stage_count (hostRate, quality);
    for (int j = 0; j < n; ++j)
    {
        // The first stage gets half the widths (0.05 up, 0.06 down), and each later stage gets 10
        // dB less attenuation.
        const float w = j == 0 ? 0.5f : 1.0f;
        const auto attenuationStep = 10.0f * static_cast<float> (j);
        stages.push_back ({ 0.1f * w, -90.0f + attenuationStep, 0.12f * w, -75.0f + attenuationStep });
    }
    return stages;
}

uint64_t setup_oversampling (uint64_t hostRate, int blockSize, int quality,
                             quillarbor::Processor& processor,
                             juce::dsp::Oversampling<float>& oversampler,
                             quillarbor::HalfBandOversampler& lanes)
{
    const auto processingRate = setup_oversampling (hostRate, blockSize, quality, processor, oversampler);
    lanes.Plan (oversampling_stages (hostRate, quality), static_cast<size_t> (juce::jmax (blockSize, 1)));
    return processingRate;
}

uint64_t setup_oversampling (uint64_t hostRate, int blockSize, int quality,
                             quillarbor::Processor& processor,
                             juce::dsp::Oversampling<float>& oversampler)
{
    oversampler.clearOversamplingStages();
    const auto stages = oversampling_stages (hostRate, quality);
    // A dummy stage keeps the oversampler usable with factor 1 and zero latency.
    if (stages.empty())
        oversampler.addDummyOversamplingStage();
    for (const auto& stage : stages)
        oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                          stage.width_up, stage.attenuation_up_db,
                                          stage.width_down, stage.attenuation_down_db);
    const int n = static_cast<int> (stages.size());

    oversampler.reset();
    oversampler.initProcessing (static_cast<size_t> (juce::jmax (blockSize, 1)));

    // Halves away from zero; the host is told only when the figure changes.
    processor.ReportLatency (static_cast<int> (std::lround (oversampler.getLatencyInSamples())));
    // Each stage doubles the rate, so 44100 with two stages gives 176400.
    return hostRate << n;
}
