// A playback start that plans anew on the audio thread (after a settings change) changes the
// latency: the host is told on the message thread, where JUCE's field is written and JUCE's
// change listeners run, and never from the audio thread while the host reads that field.
#include "MessageLoop.h"
#include "ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** Notes the latency changes JUCE announces, and whether all came on the message thread. */
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        on_message_thread = on_message_thread && juce::MessageManager::existsAndIsCurrentThread();
        latency = processor->getLatencySamples();
        ++changes;
    }

    std::atomic<int> changes { 0 };
    std::atomic<bool> on_message_thread { true };
    std::atomic<int> latency { -1 };
};
} // namespace

TEST_F (ProcessorTest, ALatencyPlannedAtAPlaybackStartOnTheAudioThreadIsReportedOnTheMessageThread)
{
    TestPlayHead head;
    processor->setPlayHead (&head);
    settings_set_quality (nullptr, 2); // no oversampling, no latency
    processor->PrepareLikeHost (48000, 256);
    juce::AudioBuffer<float> stopped (2, 256);
    processor->Process (stopped); // stopped: the next start prepares again
    ASSERT_EQ (processor->getLatencySamples(), 0);
    LatencyListener listener;
    processor->addListener (&listener);

    // The settings page asks for oversampling; the next playback start plans it on the audio
    // thread while the host, on its message thread, reads the latency as it does all along.
    settings_set_quality (nullptr, 1);
    head.playing = true;
    std::atomic<bool> played { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        FillSignal (buffer, 0);
        processor->Process (buffer);
        played = true;
    });
    volatile int seen = 0; // volatile: the reads may not be optimised away
    while (! played.load())
        seen = processor->getLatencySamples();
    audio.join();

    const int planned = static_cast<int> (std::lround (processor->oversampler.getLatencyInSamples()));
    ASSERT_GT (planned, 0);
    EXPECT_EQ (processor->bypass_buffers.HeldDelay(), planned); // the dry path follows the plan at once
    Pump (5000, [&] { return listener.changes.load() > 0; });
    EXPECT_EQ (listener.changes.load(), 1);
    EXPECT_TRUE (listener.on_message_thread.load());
    EXPECT_EQ (listener.latency.load(), planned);
    EXPECT_EQ (processor->getLatencySamples(), planned);
    processor->removeListener (&listener);
}
