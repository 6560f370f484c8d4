// Real audio through the built bundle, as a host runs it: latency per rate and quality,
// finite and audible output, and the muting of an empty layout.
#include "SettingsWriter.h"
#include "PluginHost.h"
#include "SharedDataStandIn.h"
#include "TempFolder.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace juce
{
// JUCE's Linux message loop step; a host's event loop calls it for us in real life.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// One block size for loading, preparing and playing the plug-in and for the reference oversampler,
// so both are set up for the same largest block.
constexpr int block_size = 512;

/** Lets the message loop deliver what the plug-in posted (its latency change comes back
    to the host through an asynchronous component restart), for at most `milliseconds`. */
void PumpMessagesUntil (const std::function<bool()>& done, int milliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    // Stops as soon as done() holds or the deadline passes; when no message is pending it sleeps 1
    // ms instead of spinning, so a condition that never comes true costs at most `milliseconds`.
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// GoogleTest's ASSERT_* only compiles in a function returning void, so the check lives here; a
// failed write ends this helper, not the calling test, and the test goes on with whatever settings
// the folder already has.
void WriteQuality (const TempUserFolder& user, int quality)
{
    ASSERT_TRUE (WriteQualitySetting (user, quality));
}

/** The latency of an oversampler with the plug-in's stage table, as JUCE computes it. */
float ReferenceLatency (int stages)
{
    // Two channels and no stages at first; clearOversamplingStages leaves only the stages added
    // below.
    juce::dsp::Oversampling<float> reference (2);
    reference.clearOversamplingStages();
    // No stages (quality 2) still needs a dummy stage, one that adds no latency, so the reference
    // is zero.
    if (stages == 0)
        reference.addDummyOversamplingStage();
    for (int j = 0; j < stages; ++j)
    {
        // The first stage gets half the transition widths; each later stage has 10 dB less
        // stopband attenuation. For stages = 2: stage 0 is (0.05, -90, 0.06, -75) and stage 1 is
        // (0.1, -80, 0.12, -65).
        const float w = j == 0 ? 0.5f : 1.0f;
        reference.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                        0.1f * w, -90.0f + 10.0f * float (j), 0.12f * w, -75.0f + 10.0f * float (j));
    }
    reference.initProcessing (block_size);
    return reference.getLatencyInSamples();
}

void SetParameter (juce::AudioPluginInstance& plugin, const char* id, float normalised)
{
    // ASSERT in a void helper: a missing id fails the test and skips only the set, naming the id;
    // the value is normalised to 0..1.
    auto* p = plugin_host::FindParameter (plugin, id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (normalised);
}

float Input (int channel, int64_t index)
{
    // A 0.4-amplitude sine at 0.031 rad per sample, about 237 Hz at 48 kHz, with channel 1 at 1.2
    // times that frequency so the two channels differ.
    return 0.4f * std::sin (0.031f * float (index) * (1.0f + 0.2f * float (channel)));
}

/** Runs `seconds` of the test signal, then `silentSeconds` of silence; returns the output. */
juce::AudioBuffer<float> Play (juce::AudioPluginInstance& plugin, double rate, double seconds, double silentSeconds = 0.0)
{
    const int loud = int (seconds * rate);
    // For 0.5 s loud and 1.0 s silent at 44100 Hz: loud = 22050, total = 66150, played as 129
    // blocks of 512 and a last block of 102.
    const int total = loud + int (silentSeconds * rate);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, block_size);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += block_size)
    {
        const int n = std::min (block_size, total - start);
        // Wraps the reused block's channels with exactly n samples, so the short last block
        // reaches processBlock at its true length without a new allocation.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < n; ++j)
                view.setSample (c, j, start + j < loud ? Input (c, start + j) : 0.0f);
        // Processing is in place; the result is copied into `out` at the block's offset.
        plugin.processBlock (view, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, view, c, 0, n);
    }
    return out;
}

float Rms (const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int j = start; j < start + length; ++j)
            sum += double (b.getSample (c, j)) * b.getSample (c, j);
    // The mean is taken over both channels, 2 × length samples; callers pass a length greater than
    // zero.
    return float (std::sqrt (sum / (2.0 * length)));
}

bool AllFinite (const juce::AudioBuffer<float>& b)
{
    // Returns false at the first NaN or infinity in any channel.
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int j = 0; j < b.getNumSamples(); ++j)
            if (! std::isfinite (b.getSample (c, j)))
                return false;
    return true;
}

class HostAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (shared_data_stand_in::SharedDataAvailable());
    }

    std::unique_ptr<juce::AudioPluginInstance> Start (int quality, double rate)
    {
        // The quality is written before the load so that the new instance reads it; a null result
        // means the load failed and comes back unprepared for the caller to assert on.
        WriteQuality (user, quality);
        auto plugin = plugin_host::Load (rate, block_size);
        if (plugin != nullptr)
        {
            // The rate and block size are set before prepareToPlay, in the order a host uses.
            plugin->setRateAndBufferSizeDetails (rate, block_size);
            plugin->prepareToPlay (rate, block_size);
        }
        return plugin;
    }

    OfflineUserFolder user;
};
} // namespace

TEST_F (HostAudio, ReportsTheLatencyOfEachRateAndQualityAndPlaysFiniteAudio)
{
    struct Case
    {
        double rate;
        int quality;
        int stages;
    };
    // Quality 0 maps to one oversampling stage, quality 1 to two and quality 2 to none, at both
    // rates.
    const std::vector<Case> cases {
        { 44100, 0, 1 }, { 44100, 1, 2 }, { 44100, 2, 0 }, { 48000, 0, 1 }, { 48000, 1, 2 }, { 48000, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, quality " << c.quality);
        auto plugin = Start (c.quality, c.rate);
        ASSERT_NE (plugin, nullptr);
        const int expected = int (std::lround (ReferenceLatency (c.stages)));
        // The latency reaches the host asynchronously, so messages are pumped until it matches;
        // the EXPECT after that reports any value still wrong after 2 s.
        PumpMessagesUntil ([&] { return plugin->getLatencySamples() == expected; });
        EXPECT_EQ (plugin->getLatencySamples(), expected);

        SetParameter (*plugin, "chorus.mix", 1.0f);
        SetParameter (*plugin, "chorus.grit", 0.5f);
        SetParameter (*plugin, "reverb.mix", 1.0f);
        const auto out = Play (*plugin, c.rate, 1.0);
        EXPECT_TRUE (AllFinite (out));
        // Only the second half of the one-second run is measured; the input's own RMS is about
        // 0.28.
        EXPECT_GT (Rms (out, out.getNumSamples() / 2, out.getNumSamples() / 2), 0.05f);
        plugin->releaseResources();
    }
}

TEST_F (HostAudio, ChorusIsAudible)
{
    for (int quality : { 0, 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "quality " << quality);
        auto dry = Start (quality, 48000);
        // Two instances at the same quality play the same input, so their difference is what the
        // chorus adds.
        auto chorus = Start (quality, 48000);
        ASSERT_TRUE (dry != nullptr && chorus != nullptr);
        SetParameter (*chorus, "chorus.mix", 1.0f);
        const auto a = Play (*dry, 48000, 1.0);
        const auto b = Play (*chorus, 48000, 1.0);
        juce::AudioBuffer<float> difference (b);
        for (int c = 0; c < 2; ++c)
            difference.addFrom (c, 0, a, c, 0, a.getNumSamples(), -1.0f);
        const int half = a.getNumSamples() / 2;
        // The second half: the smoothed mix has reached the chorus by then.
        EXPECT_GT (Rms (difference, half, half), 0.1f * Rms (a, half, half));
        EXPECT_TRUE (AllFinite (b));
    }
}

TEST_F (HostAudio, ReverbTailIsAudibleAfterTheInputStops)
{
    for (int quality : { 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << "quality " << quality);
        auto dry = Start (quality, 44100);
        auto reverb = Start (quality, 44100);
        ASSERT_TRUE (dry != nullptr && reverb != nullptr);
        SetParameter (*reverb, "reverb.mix", 1.0f);
        const auto a = Play (*dry, 44100, 0.5, 1.0);
        const auto b = Play (*reverb, 44100, 0.5, 1.0);
        // From 0.1 s after the input stopped: the dry path is silent, the reverb rings on.
        const int tailStart = int (0.6 * 44100);
        // 0.4 s from 0.6 s ends at 1.0 s, inside the 1.5 s that was played.
        const int tailLength = int (0.4 * 44100);
        EXPECT_LT (Rms (a, tailStart, tailLength), 1e-6f);
        EXPECT_GT (Rms (b, tailStart, tailLength), 1e-3f);
        EXPECT_TRUE (AllFinite (b));
    }
}

TEST_F (HostAudio, AnEmptyInputLayoutGoesSilentAndStaysMutedUntilCleared)
{
    // Loaded without Start, so no quality setting is written for this instance.
    auto plugin = plugin_host::Load (48000, block_size);
    ASSERT_NE (plugin, nullptr);

    // First the plug-in plays: it did not start muted.
    plugin->setRateAndBufferSizeDetails (48000, block_size);
    plugin->prepareToPlay (48000, block_size);
    // 0.2 s is 9600 samples at 48 kHz; the first 4800 of them, 0.1 s, are measured.
    EXPECT_GT (Rms (Play (*plugin, 48000, 0.2), 0, 4800), 0.05f);
    plugin->releaseResources();

    juce::AudioProcessor::BusesLayout empty;
    // A disabled input bus with a stereo output is the empty input layout.
    empty.inputBuses.add (juce::AudioChannelSet::disabled());
    empty.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (empty));
    plugin->prepareToPlay (48000, block_size);
    // A constant 0.5 in every sample, so a zero magnitude means every sample was muted.
    juce::AudioBuffer<float> buffer (2, block_size);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < block_size; ++j)
            buffer.setSample (c, j, 0.5f);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, block_size), 0.0f);
    plugin->releaseResources();

    // Back to stereo: error 1 stays set, so the output stays silent.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (stereo));
    plugin->prepareToPlay (48000, block_size);
    // Measured over the first 0.1 s of fresh signal.
    EXPECT_EQ (Rms (Play (*plugin, 48000, 0.2), 0, 4800), 0.0f);

    // Logged once, in this instance's own log file, although many blocks were muted.
    const auto log = user.DataFolder().getChildFile ("zelth.log");
    ASSERT_TRUE (log.existsAsFile());
    const auto lines = juce::StringArray::fromLines (log.loadFileAsString());
    int logged = 0;
    for (const auto& line : lines)
        logged += line.contains ("Fatal error 1: Unsupported IO configuration") ? 1 : 0;
    EXPECT_EQ (logged, 1);
}
