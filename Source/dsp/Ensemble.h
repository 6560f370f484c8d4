#pragma once

#include "dsp/AudioFrame.h"
#include "dsp/Biquad.h"
#include "dsp/DelayLine.h"
#include "dsp/EnsModulator.h"
#include "dsp/EnsembleModel.h"
#include "dsp/KernelPath.h"

#include <cstddef>
#include <vector>

namespace quillarbor
{
/** A block of frames for Ensemble::ProcessBlock: the input pair, one noise sample and the
    tone blend and grit of every frame, and where the output pair goes (may be the input). */
struct ensemble_frames_t
{
    const float* left;
    const float* right;
    const float* noise;
    const float* tone_blend;
    const float* grit;
    float* out_left;
    float* out_right;
};

/** A block of frames for Ensemble::ProcessPairBlock: the input pair, one noise sample and the
    tone blend and grit of every frame, and where the two ensembles' outputs go: four floats
    per frame (first left, first right, second left, second right). */
struct ensemble_pair_frames_t
{
    const float* left;
    const float* right;
    const float* noise;
    const float* tone_blend;
    const float* grit;
    float* outputs;
};

/** One running ensemble-chorus model at one sample rate: modulated delay lines routed from
    the input pair into a wet pair, chain A, then chain B (tone blend 0) and chain C (tone
    blend 1) cross-faded by the tone blend, with a per-blend output gain.
    Built complete for one rate and model; all memory is taken in the constructor. Movable,
    never copied; a new rate means a new ensemble. */
class Ensemble
{
public:
    Ensemble (EnsembleModel id, size_t sampleRate);

    /** Moving hands over the lines, modulators and chains; the emptied source outputs silence. */
    Ensemble (Ensemble&& other) noexcept;
    Ensemble& operator= (Ensemble&& other) noexcept;
    Ensemble (const Ensemble&) = delete;
    Ensemble& operator= (const Ensemble&) = delete;

    /** Loads a model's recipe (the constructor's job; a no-op for the current model). */
    void SetModel (EnsembleModel id);

    /** One frame plus one noise sample in, one processed frame out. */
    audioframe_any_t<float> Process (const audioframe_any_t<float>& in, float noise) noexcept
    {
        return (this->*kernel) (in, noise);
    }

    /** The same as calling Process once per frame, with tone_blend and grit set to each
        frame's values before it (they keep the last frame's afterwards), with exactly the
        same results; but run with the lines, modulators and sections several at a time. */
    void ProcessBlock (const ensemble_frames_t& frames, int numFrames) noexcept
    {
        if (numFrames > 0)
            (this->*block_kernel) (frames, numFrames);
    }

    /** For two distinct ensembles: the same as first.ProcessBlock and second.ProcessBlock
        over the same frames, with exactly the same results. For the product's pair (model 1978-A first, 1974-S second)
        both run in one pass: their filter sections side by side in four lanes and each
        chunk of frames stage by stage. */
    static void ProcessPairBlock (Ensemble& first, Ensemble& second, const ensemble_pair_frames_t& frames, int numFrames) noexcept;

    /** Clears delay buffers and filter histories; heads, phases and settings stay. */
    void Reset() noexcept;

    EnsembleModel Model() const noexcept { return model; }
    unsigned int LineCount() const noexcept { return line_count; }
    const std::vector<EnsModulator>& Modulators() const noexcept { return modulators; }
    float NoiseLevel() const noexcept { return noise_level; }
    float GainAtBlend1() const noexcept { return gain_blend_1; }
    float GainAtBlendHalf() const noexcept { return gain_blend_half; }
    float GainAtBlend0() const noexcept { return gain_blend_0; }

    size_t sample_rate;

    /** Which build of the pair kernel runs; chosen when the ensemble is built (at prepare).
        Both give the same bits. */
    kernel_path_t kernel_path = chosen_kernel_path();

private:
    unsigned int line_count = 0;

public:
    /** Noise amount added to the input; set before every frame by the block entry. */
    float grit = 0.05f;
    /** 0 selects chain B's output, 1 chain C's (after A); set to 1 - tone before every frame. */
    float tone_blend = 0.0f;

private:
    using Kernel = audioframe_any_t<float> (Ensemble::*) (const audioframe_any_t<float>&, float) noexcept;
    using BlockKernel = void (Ensemble::*) (const ensemble_frames_t&, int) noexcept;

    /** The frame processing of one model, with its line count, routing and chains fixed
        when compiling. */
    template <int id>
    audioframe_any_t<float> ProcessModel (const audioframe_any_t<float>& in, float noise) noexcept;
    audioframe_any_t<float> PassThrough (const audioframe_any_t<float>& in, float noise) noexcept;
    audioframe_any_t<float> Silence (const audioframe_any_t<float>& in, float noise) noexcept;
    template <int id>
    void ProcessModelBlock (const ensemble_frames_t& frames, int numFrames) noexcept;
    /** ProcessPairBlock for the product's pair (checked by the caller). */
    static void ProcessProductPair (Ensemble& first, Ensemble& second, const ensemble_pair_frames_t& frames, int numFrames) noexcept;
    /** The same, built for AVX2. */
    static void ProcessProductPairWide (Ensemble& first, Ensemble& second, const ensemble_pair_frames_t& frames, int numFrames) noexcept;
    /** Their body; the AVX2 one steps each model's modulators in one register. */
    template <bool wide>
    static void ProcessProductPairWith (Ensemble& first, Ensemble& second, const ensemble_pair_frames_t& frames, int numFrames) noexcept;
    /** The block form of any frame kernel, one frame at a time. */
    template <Kernel frameKernel>
    void ProcessFrames (const ensemble_frames_t& frames, int numFrames) noexcept;

    EnsembleModel model = EnsembleModel::none;
    std::vector<DelayLine> delay_lines;
    std::vector<EnsModulator> modulators;
    std::vector<Biquad> chain_a;
    std::vector<Biquad> chain_b;
    std::vector<Biquad> chain_c;
    float noise_level = 0.0f;
    float level_base = 1.0f;
    float gain_blend_1 = 1.0f;
    float gain_blend_half = 1.0f;
    float gain_blend_0 = 1.0f;
    Kernel kernel = &Ensemble::PassThrough;
    BlockKernel block_kernel = &Ensemble::ProcessFrames<&Ensemble::PassThrough>;
};
} // namespace quillarbor
