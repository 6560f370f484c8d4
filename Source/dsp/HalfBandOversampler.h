#pragma once

#include "dsp/KernelPath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace quillarbor
{
/** The settings of one 2x half-band polyphase IIR stage, as juce::dsp::Oversampling takes them. */
struct half_band_stage_t
{
    float width_up = 0.0f;
    float attenuation_up_db = 0.0f;
    float width_down = 0.0f;
    float attenuation_down_db = 0.0f;
};

/** The audio of juce::dsp::Oversampling<float> with 2 channels, pass-through or half-band
    polyphase IIR stages and no integer-latency delay, computed bit for bit the same: the
    same coefficients, every operation in the same order, the same stage buffers handed out,
    the same snapping of the filter states to zero. The two channels and the two allpass
    paths of a stage run side by side in four SIMD lanes instead of one after the other.

    Planned (allocating) off the audio thread; Up, Down and Reset never allocate. */
class HalfBandOversampler
{
public:
    static constexpr int max_channels = 2;
    static constexpr int max_coefficients = 16;

    /** Builds the stages (none: one pass-through stage) for blocks of up to maxBlock samples,
        and clears them. */
    void Plan (const std::vector<half_band_stage_t>& stages, size_t maxBlock);

    /** Forgets the plan: Up then hands out an empty block, as an unprepared oversampler does. */
    void Unplan() noexcept { ready = false; }

    /** Clears every filter state and stage buffer. */
    void Reset() noexcept;

    /** The input at the oversampled rate: the last stage's buffer, all of its channels. */
    juce::dsp::AudioBlock<float> Up (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** The last Up block, after processing, back to the host rate into `output`. */
    void Down (juce::dsp::AudioBlock<float>& output) noexcept;

    size_t Factor() const noexcept { return ready ? factor : 1; }
    bool Ready() const noexcept { return ready; }

    /** Which build of the kernels runs; chosen by Plan (at prepare). Both give the same bits. */
    kernel_path_t kernel_path = chosen_kernel_path();

private:
    struct allpass_path_t
    {
        std::array<float, max_coefficients> coefficients {};
        int count = 0;  ///< all coefficients: the direct path's, then the delayed path's
        int direct = 0; ///< how many of them the direct path has
        float state[max_channels][max_coefficients] {};
    };

    struct stage_t
    {
        bool filtering = false; ///< false: the pass-through stage
        size_t factor = 1;
        allpass_path_t up, down;
        float delay_down[max_channels] {};
        juce::AudioBuffer<float> buffer;

        juce::dsp::AudioBlock<float> Processed (size_t numSamples) noexcept
        {
            return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples);
        }
    };

    static void SetUpPath (allpass_path_t& path, float width, float attenuationDb);
    static void SnapStates (allpass_path_t& path) noexcept;
    static void StageUp (stage_t& stage, const juce::dsp::AudioBlock<const float>& input, kernel_path_t path) noexcept;
    static void StageDown (stage_t& stage, juce::dsp::AudioBlock<float>& output, kernel_path_t path) noexcept;

    std::vector<std::unique_ptr<stage_t>> stages;
    size_t factor = 1;
    bool ready = false;
};
} // namespace quillarbor
