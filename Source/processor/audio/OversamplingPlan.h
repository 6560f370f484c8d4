#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/HalfBandOversampler.h"

#include <cstdint>
#include <vector>

namespace quillarbor
{
class Processor;
}

/** Builds the oversampler's stages for the host rate and effective quality (0: reach
    88.2 kHz, 1: reach 176.4 kHz, 2 or 99: none; at most two 2x stages), makes it ready for
    the block size, reports the latency through the processor and returns the processing rate. */
uint64_t setup_oversampling (uint64_t hostRate, int blockSize, int quality,
                             quillarbor::Processor& processor,
                             juce::dsp::Oversampling<float>& oversampler);

/** As above, and plans `lanes` with the same stages: it computes the oversampler's audio
    bit for bit, while `oversampler` keeps the plan's factor and latency. */
uint64_t setup_oversampling (uint64_t hostRate, int blockSize, int quality,
                             quillarbor::Processor& processor,
                             juce::dsp::Oversampling<float>& oversampler,
                             quillarbor::HalfBandOversampler& lanes);

/** The 2x stages of the plan, in order (none for a pass-through plan). */
std::vector<quillarbor::half_band_stage_t> oversampling_stages (uint64_t hostRate, int quality);

/** The number of 2x stages the plan uses for a host rate and effective quality. */
int oversampling_stage_count (uint64_t hostRate, int quality) noexcept;
