#pragma once

#include "dsp/Ensemble.h"
#include "dsp/KernelPath.h"
#include "dsp/ReverbEngine.h"
#include "dsp/SmoothParams.h"
#include "processor/Processor.h"

#include <atomic>
#include <memory>
#include <vector>

/** The product's processor: seven parameters, two chorus ensembles and the reverb. */
class ZelthAudioProcessor : public quillarbor::Processor
{
public:
    /** The animated display's last snapshot of what it shows. It lives here, not in the
        editor, so it persists while editors come and go; the editor binds its members as the
        display's callbacks (screen_graphics_table). Message thread only. */
    struct Graphics
    {
        float chorus_mix = 0.0f;  // "chorus.mix" x 0.01
        float reverb_mix = 0.0f;  // "reverb.mix" x 0.01
        float chorus_mode = 0.0f; // "chorus.mode" as is
        float chorus_tone = 0.0f; // "chorus.tone" x 0.01
        bool inverted_mono = false;
        bool mouse_over = false;
        int error_code = 0;
        bool bypassed = false;

        /** Takes a snapshot of the processor's live values; stores it and returns true only
            when it differs from the stored one. */
        bool Update (ZelthAudioProcessor* processor, bool mouseOver);

        /** Equal codes and flags, and every float within 1e-5. */
        bool Matches (const Graphics& other) const noexcept;

        /** Draws the display into `area` (the screen's drawing area). */
        void Paint (juce::Graphics& g, const juce::Rectangle<int> area, bool mouseOver) const;
    };

    ZelthAudioProcessor();
    ~ZelthAudioProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState& GetValueTreeState() override { return value_tree; }
    void ResetDsp() override;

    /** Clears the processing stages (reverb, ensembles, oversampling filters) but not the
        bypass path, whose delay runs on across a bypass change. */
    void ResetStages() noexcept;

    void BuildEnsembles (size_t sampleRate);
    void BuildReverb (size_t sampleRate);
    void ProcessEnsemble (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                          const smooth_params_t& targets, size_t sampleRate);
    void ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                        const smooth_params_t& targets, size_t sampleRate);

    Graphics graphics;

    /** Which build of the block entries and DSP kernels runs; chosen at prepare. */
    quillarbor::kernel_path_t kernel_path = quillarbor::chosen_kernel_path();

    /** Switches this instance's block entries, oversampling filters, ensembles and reverb to
        a kernel path (one this processor cannot run is ignored). Prepare sets the process's
        choice; tests and benchmarks set another afterwards to compare the two. */
    void UseKernelPath (quillarbor::kernel_path_t path) noexcept;

    /** Read-only views of the DSP plan, for diagnostics and tests. */
    const std::vector<quillarbor::Ensemble>& GetEnsembles() const noexcept { return ensembles; }
    const quillarbor::ReverbEngine* GetReverb() const noexcept { return reverb.get(); }
    const smooth_params_t& GetSmoothedParams() const noexcept { return smoothed; }

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout CreateParameterLayout();
    void Plan (double sampleRate, int maximumExpectedSamplesPerBlock);
    void AbandonPlan (double sampleRate, int blockSize, const char* reason) noexcept;
    size_t SliceLength (size_t blockLength) const noexcept;
    static std::unique_ptr<float[]> BuildWaveshaperTable();
    smooth_params_t TakeSnapshot() const noexcept;
    void ProcessEnsembleNarrow (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                const smooth_params_t& targets, size_t sampleRate) noexcept;
    void ProcessEnsembleWide (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                              const smooth_params_t& targets, size_t sampleRate) noexcept;
    void ProcessReverbNarrow (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                              const smooth_params_t& targets, size_t sampleRate) noexcept;
    void ProcessReverbWide (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                            const smooth_params_t& targets, size_t sampleRate) noexcept;

    juce::AudioProcessorValueTreeState value_tree;
    std::vector<quillarbor::Ensemble> ensembles;
    std::unique_ptr<quillarbor::ReverbEngine> reverb;
    juce::Random random { 0 };
    std::unique_ptr<float[]> ws_table;

    std::atomic<float>* chorus_tone_value = nullptr;
    std::atomic<float>* chorus_grit_value = nullptr;
    std::atomic<float>* chorus_mode_value = nullptr;
    std::atomic<float>* chorus_mix_value = nullptr;
    std::atomic<float>* reverb_mix_value = nullptr;
    std::atomic<float>* inverted_mono_value = nullptr;

    smooth_params_t smoothed;
    bool bypassed_last_block = false;
    bool muted_last_block = false; ///< the last block ended silent because of an error code

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelthAudioProcessor)
};
