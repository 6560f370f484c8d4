#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quillarbor
{
/** The latency a processor reports to the host.

    JUCE keeps it in a plain field that the host reads on its own threads, and setting it calls
    JUCE's change listeners (the plug-in wrapper's, which tell the host) at once, on the caller's
    thread. So a plan made by the block function on the audio thread hands its figure to the
    message thread, which sets it there: the host is told on the message thread, as the wrapper
    does anyway. A plan made elsewhere (the host's prepare) sets it at once, as before. */
class LatencyReport : private juce::AsyncUpdater
{
public:
    explicit LatencyReport (juce::AudioProcessor& owner) : processor (owner) {}
    ~LatencyReport() override { cancelPendingUpdate(); }

    /** The figure of a new plan. JUCE tells the host only when it differs from the last one. */
    void Report (int samples, bool onAudioThread);

    /** The figure of the latest plan, which the host has been told or is about to be. */
    int Planned() const noexcept { return planned.load(); }

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    std::atomic<int> planned { 0 };
    std::atomic<int> set { 0 }; ///< the figure in JUCE's field
};
} // namespace quillarbor
