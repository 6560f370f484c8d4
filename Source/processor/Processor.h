#pragma once

#include "dsp/HalfBandOversampler.h"
#include "processor/audio/BypassBuffers.h"
#include "processor/audio/LatencyReport.h"
#include "processor/Errors.h"
#include "processor/state/PresetCatalogue.h"
#include "processor/update/RemoteStatus.h"
#include "processor/resources/ResolutionRecord.h"
#include "processor/state/PublishedSettings.h"
#include "processor/state/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace quillarbor
{
/** Live processor instances in this process; changed only under `instance_mutex`. */
extern std::atomic<int> instance_count;

/** Guards the instance count's changes and the filling and emptying of `shared_assets`. */
extern std::mutex instance_mutex;

/** The maker's processor base: buses, error slot, log file, presets, settings,
    oversampling plan and the resources shared by all instances in a process. */
class Processor : public juce::AudioProcessor
{
public:
    Processor();
    ~Processor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    virtual juce::AudioProcessorValueTreeState& GetValueTreeState() = 0;

    /** Clears all DSP state; the product overrides it. */
    virtual void ResetDsp() {}

    bool IsBypassed() const;
    void ToggleBypass();

    /** Reloads the settings and plans the oversampling; returns the processing rate. */
    uint64_t PrepareProcessing (double sampleRate, int maximumBlockSize);

    /** After a plan that could not be made: no oversampling and nothing cached, as before the
        first prepare, so the next prepare plans afresh. */
    void ForgetPlan() noexcept;

    /** Reports a new plan's latency to the host: from the block function's prepare on the
        audio thread through the message thread (LatencyReport). */
    void ReportLatency (int samples) { latency_report.Report (samples, prepare_on_audio_thread); }

    /** The latest plan's latency, which the host has been told or is about to be. */
    int PlannedLatency() const noexcept { return latency_report.Planned(); }

    /** Version, build time, instance count and the last prepare's plan, for the about page. */
    std::string GetDiagnosticsText() const;

    /** The update and news notice of this instance, polled by the editor. */
    remote_status_t GetRemoteStatus();

    Errors& GetErrors() noexcept { return errors; }
    ResolutionRecord& GetResolution() noexcept { return resolution; }
    PresetCatalogue& GetPresets() noexcept { return presets; }
    /** The settings of the last load, safe to read on any thread. */
    settings_t GetSettings() { return published_settings.Read (&errors); }
    bool IsPrimary() const noexcept { return primary; }

protected:
    BypassBuffers bypass_buffers;
    Errors errors;
    juce::FileLogger* file_logger = nullptr; // owned by LoggerKeeper: never freed while reachable
    ResolutionRecord resolution;
    PresetCatalogue presets;
    juce::dsp::Oversampling<float> oversampler { 2 }; ///< the plan: factor and latency
    HalfBandOversampler oversampler_lanes;            ///< the plan's audio, in SIMD lanes
    bool primary = false;
    bool snap_request = true;
    settings_t settings { &errors };
    PublishedSettings published_settings; ///< `settings` for the other threads
    bool prepared_since_last_block = false;
    bool prepare_on_audio_thread = false; ///< set while the block function runs prepare
    bool was_playing = false;
    // The last prepare's plan. Atomics: the about page reads them on the message thread while
    // a prepare at a playback start may store a new plan on the audio thread.
    std::atomic<uint64_t> cached_host_rate { 0 };
    std::atomic<int> cached_block_size { 0 };
    std::atomic<uint64_t> cached_processing_rate { 0 };
    std::atomic<int> cached_quality { 99 };
    remote_status_t remote_status;

private:
    LatencyReport latency_report { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace quillarbor
