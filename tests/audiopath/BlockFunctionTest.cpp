#include "LogCapture.h"
#include "ProcessorFixture.h"
#include "SettingsWriter.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 256;

bool IsSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int j = 0; j < buffer.getNumSamples(); ++j)
            if (buffer.getSample (c, j) != 0.0f)
                return false;
    return true;
}

float PeakDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < a.getNumSamples(); ++j)
            peak = std::max (peak, std::abs (a.getSample (c, j) - b.getSample (c, j)));
    return peak;
}

/** The input stream delayed by `delay` samples (zeros before it began). */
float DelayedSignal (int channel, int64_t index, int delay)
{
    return index - delay < 0 ? 0.0f : TestSignal (channel, index - delay);
}
} // namespace

class BlockFunctionTest : public ProcessorTest
{
protected:
    /** Prepares one processor like a host, with the quality written to the settings file first. */
    static void Prepare (TestableProcessor& p, int quality, double rate = 48000)
    {
        settings_set_quality (nullptr, quality);
        p.PrepareLikeHost (rate, blockSize);
    }

    /** Runs one block of the test signal at the stream position and returns the output. */
    static juce::AudioBuffer<float> Run (TestableProcessor& p, int64_t position, int channels = 2, int length = blockSize)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        FillSignal (buffer, position);
        p.Process (buffer);
        return buffer;
    }
};

TEST_F (BlockFunctionTest, TheFirstBlockSnapsTheSmoothedParametersToTheirTargets)
{
    Prepare (*processor, 2);
    processor->SetParameter ("chorus.mix", 50.0f);
    processor->SetParameter ("reverb.mix", 30.0f);
    processor->SetParameter ("chorus.tone", 20.0f);
    processor->SetParameter ("chorus.invertedmono", 1.0f);
    Run (*processor, 0);
    const auto& s = processor->GetSmoothedParams();
    EXPECT_FLOAT_EQ (s.chorus_mix, 0.5f);
    EXPECT_FLOAT_EQ (s.reverb_mix, 0.3f);
    EXPECT_FLOAT_EQ (s.chorus_tone, 0.2f);
    EXPECT_FLOAT_EQ (s.reverb_tone, 0.2f);
    EXPECT_FLOAT_EQ (s.inverted_mono, 1.0f);
}

TEST_F (BlockFunctionTest, APlaybackStartPreparesWithTheNewSettingsAndSnaps)
{
    TestPlayHead head;
    processor->setPlayHead (&head);
    Prepare (*processor, 2);
    Run (*processor, 0);
    ASSERT_EQ (processor->getLatencySamples(), 0);

    // The settings page changes the quality; it takes effect when playback starts.
    settings_set_quality (nullptr, 1);
    processor->SetParameter ("chorus.mix", 80.0f);
    Run (*processor, blockSize);
    EXPECT_EQ (processor->cached_quality, 2);
    EXPECT_NE (processor->GetSmoothedParams().chorus_mix, 0.8f);

    head.playing = true;
    Run (*processor, 2 * blockSize);
    EXPECT_EQ (processor->cached_quality, 1);
    EXPECT_EQ (processor->cached_processing_rate, 192000u);
    EXPECT_GT (processor->getLatencySamples(), 0);
    EXPECT_FLOAT_EQ (processor->GetSmoothedParams().chorus_mix, 0.8f);
}

TEST_F (BlockFunctionTest, APlaybackStartRightAfterAHostPrepareDoesNotPrepareAgain)
{
    TestPlayHead head;
    processor->setPlayHead (&head);
    Prepare (*processor, 2);
    settings_set_quality (nullptr, 0); // written after the host's prepare

    head.playing = true;
    Run (*processor, 0);
    EXPECT_EQ (processor->cached_quality, 2);

    // Playing on does not prepare; a stop and a new start does.
    Run (*processor, blockSize);
    EXPECT_EQ (processor->cached_quality, 2);
    head.playing = false;
    Run (*processor, 2 * blockSize);
    EXPECT_EQ (processor->cached_quality, 2);
    head.playing = true;
    Run (*processor, 3 * blockSize);
    EXPECT_EQ (processor->cached_quality, 0);
}

TEST_F (BlockFunctionTest, APlaybackStartReadsAChangedSettingsFileWithoutWritingToIt)
{
    TestPlayHead head;
    processor->setPlayHead (&head);
    Prepare (*processor, 2);
    Run (*processor, 0);

    // Edited by hand: the quality changed, and every other key is gone.
    const auto file = user.DataFolder().getChildFile ("zelth.xml");
    ASSERT_TRUE (WriteSettingsFile (user, { { "quality", 1 }, { "automute", 0 } }));
    const auto edited = file.loadFileAsString();
    head.playing = true;
    Run (*processor, blockSize);
    EXPECT_EQ (processor->cached_quality, 1);
    EXPECT_FALSE (processor->settings.automute);
    EXPECT_EQ (file.loadFileAsString(), edited);

    // The host's next prepare, off the audio thread, writes the missing keys as every first read does.
    processor->PrepareLikeHost (48000, blockSize);
    EXPECT_NE (file.loadFileAsString(), edited);
    EXPECT_TRUE (file.loadFileAsString().contains ("gfx_60fps"));
    EXPECT_EQ (processor->GetSettings().quality, 1);
}

TEST_F (BlockFunctionTest, APlaybackStartBeforeAnyPrepareDoesNotPrepareAtZeroHertz)
{
    TestPlayHead head;
    processor->setPlayHead (&head);
    head.playing = true;
    const auto out = Run (*processor, 0);
    EXPECT_EQ (processor->cached_quality, 99);
    EXPECT_EQ (processor->cached_host_rate, 0u);
    EXPECT_EQ (processor->GetReverb()->sample_rate, 44100u);
    EXPECT_EQ (processor->GetErrors().Get(), 0);
    for (int j = 0; j < blockSize; ++j)
        ASSERT_TRUE (std::isfinite (out.getSample (0, j)));
}

TEST_F (BlockFunctionTest, MonoInStereoOutDuplicatesTheInput)
{
    processor->SetLayout (1, 2);
    Prepare (*processor, 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    FillSignal (buffer, 0, 1);
    for (int j = 0; j < blockSize; ++j)
        buffer.setSample (1, j, 123.0f); // what a host may leave in the extra output channel
    processor->Process (buffer);
    for (int j = 0; j < blockSize; ++j)
    {
        EXPECT_EQ (buffer.getSample (1, j), buffer.getSample (0, j)) << j;
        EXPECT_NEAR (buffer.getSample (0, j), TestSignal (0, j), 1e-6f) << j;
    }
}

TEST_F (BlockFunctionTest, LayoutsWithoutChannelsRaiseErrorOneAndStaySilent)
{
    for (auto [ins, outs] : std::vector<std::pair<int, int>> { { 0, 2 }, { 2, 0 }, { 0, 1 } })
    {
        Rebuild();
        processor->SetLayout (ins, outs);
        Prepare (*processor, 2);
        LogCapture log;
        const auto out = Run (*processor, 0, 2);
        EXPECT_TRUE (IsSilent (out)) << ins << " in, " << outs << " out";
        EXPECT_EQ (processor->GetErrors().Get(), quillarbor::Errors::unsupported_io);
        EXPECT_EQ (log.lines, (std::vector<std::string> { "Fatal error 1: Unsupported IO configuration" }));

        // The code stays set after the layout is valid again, until the user clears it.
        processor->SetLayout (2, 2);
        EXPECT_TRUE (IsSilent (Run (*processor, blockSize)));
        processor->GetErrors().Clear();
        EXPECT_FALSE (IsSilent (Run (*processor, 2 * blockSize)));
    }
}

TEST_F (BlockFunctionTest, AutomuteTripsAboveTheLimitAndOnNonFiniteSamples)
{
    struct Case
    {
        float sample;
        bool automute;
        bool trips;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases {
        { 15.81f, true, true }, { -15.81f, true, true }, { 15.8f, true, false }, { -15.8f, true, false },
        { nan, true, true },    { inf, true, true },     { -inf, true, true },  { 15.81f, false, false },
        { nan, false, false },
    };
    for (const auto& c : cases)
    {
        Rebuild();
        settings_set_automute (nullptr, c.automute ? 1 : 0);
        Prepare (*processor, 2);
        LogCapture log;
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        buffer.setSample (0, 100, c.sample);
        processor->Process (buffer);
        SCOPED_TRACE (testing::Message() << "sample " << c.sample << ", automute " << c.automute);
        EXPECT_EQ (processor->GetErrors().Get(), c.trips ? quillarbor::Errors::output_too_loud : 0);
        EXPECT_EQ (IsSilent (buffer), c.trips);
        if (c.trips)
        {
            // Every later block is silent, and the fault is logged once.
            EXPECT_TRUE (IsSilent (Run (*processor, 0)));
            EXPECT_EQ (log.lines, (std::vector<std::string> { "Fatal error 6: Output exceeds +24dBfs" }));
        }
    }
}

TEST_F (BlockFunctionTest, WhileAnErrorIsSetTheOutputIsSilentEvenInBypass)
{
    Prepare (*processor, 0);
    Run (*processor, 0);
    processor->GetErrors().Raise (quillarbor::Errors::resources_not_readable);
    EXPECT_TRUE (IsSilent (Run (*processor, blockSize)));
    processor->SetBypass (true);
    EXPECT_TRUE (IsSilent (Run (*processor, 2 * blockSize)));
    EXPECT_TRUE (IsSilent (Run (*processor, 3 * blockSize)));
    processor->GetErrors().Clear();
    EXPECT_FALSE (IsSilent (Run (*processor, 4 * blockSize)));
}

/** Two processors fed the same input: the twin never bypasses and gives the processed signal. */
class BypassCrossFadeTest : public BlockFunctionTest
{
protected:
    void SetUp() override
    {
        BlockFunctionTest::SetUp();
        twin = std::make_unique<TestableProcessor>();
        twin->GetErrors().Clear();
        for (auto* p : { processor.get(), twin.get() })
        {
            Prepare (*p, 0);
            p->SetParameter ("chorus.mix", 60.0f);
            p->SetParameter ("chorus.grit", 30.0f);
        }
        truncated = static_cast<int> (processor->oversampler.getLatencyInSamples());
        ASSERT_GT (processor->oversampler.getLatencyInSamples(), 0.0f);
    }

    std::unique_ptr<TestableProcessor> twin;
    int truncated = 0;
};

TEST_F (BypassCrossFadeTest, EnteringBypassFadesToTheDelayedDryInputThenOutputsIt)
{
    int64_t position = 0;
    for (int b = 0; b < 4; ++b, position += blockSize)
        ASSERT_EQ (PeakDifference (Run (*processor, position), Run (*twin, position), 2), 0.0f);

    processor->SetBypass (true);
    const auto out = Run (*processor, position);
    const auto wet = Run (*twin, position);
    // The dry copy is the input delayed by the whole-sample latency from its first sample on:
    // the dry path followed the input while it was processed.
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < blockSize; ++j)
        {
            const float g = EaseQuadratic (j, blockSize);
            const float dry = DelayedSignal (c, position + j, truncated);
            ASSERT_NEAR (out.getSample (c, j), wet.getSample (c, j) * (1.0f - g) + dry * g, 1e-6f) << c << ", " << j;
        }
    position += blockSize;

    // The stages were reset, the dry path's delay ran on: the first bypassed block continues
    // the delayed input without a gap.
    const auto first = Run (*processor, position);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < blockSize; ++j)
            ASSERT_EQ (first.getSample (c, j), DelayedSignal (c, position + j, truncated)) << c << ", " << j;
    position += blockSize;

    // Later blocks are the input delayed by the whole-sample latency.
    for (int b = 0; b < 3; ++b, position += blockSize)
    {
        const auto later = Run (*processor, position);
        for (int c = 0; c < 2; ++c)
            for (int j = truncated; j < blockSize; ++j)
                ASSERT_EQ (later.getSample (c, j), DelayedSignal (c, position + j, truncated)) << c << ", " << j;
    }
}

TEST_F (BypassCrossFadeTest, LeavingBypassFadesTheProcessedSignalInAgainstTheDryOne)
{
    for (bool reverbAudible : { false, true })
    {
        SCOPED_TRACE (reverbAudible ? "reverb audible" : "reverb off");
        SetUp();
        for (auto* p : { processor.get(), twin.get() })
            p->SetParameter ("reverb.mix", reverbAudible ? 40.0f : 0.0f);

        int64_t position = 0;
        for (int b = 0; b < 2; ++b, position += blockSize)
            Run (*processor, position), Run (*twin, position);

        // The twin goes through the same entering block and the same reset, then waits.
        processor->SetBypass (true);
        Run (*processor, position);
        Run (*twin, position);
        twin->ResetDsp();
        position += blockSize;
        for (int b = 0; b < 3; ++b, position += blockSize)
            Run (*processor, position);

        processor->SetBypass (false);
        const auto out = Run (*processor, position);
        // The twin processes this block from the same reset state; with the reverb audible
        // the processing stages receive a faded-in input.
        juce::AudioBuffer<float> wet (2, blockSize);
        FillSignal (wet, position);
        if (reverbAudible)
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                    wet.setSample (c, j, wet.getSample (c, j) * EaseQuadratic (j, blockSize));
        twin->Process (wet);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < blockSize; ++j)
            {
                const float g = EaseQuadratic (j, blockSize);
                // The dry path runs on from the bypassed blocks, delayed by the whole-sample latency.
                const float dry = DelayedSignal (c, position + j, truncated);
                ASSERT_NEAR (out.getSample (c, j), wet.getSample (c, j) * g + dry * (1.0f - g), 1e-6f) << c << ", " << j;
            }
    }
}

TEST_F (BlockFunctionTest, SteadyBypassOfABlockLongerThanTheBypassBuffersIsDelayedWhole)
{
    Prepare (*processor, 0);
    const int truncated = static_cast<int> (processor->oversampler.getLatencyInSamples());
    processor->SetBypass (true);
    Run (*processor, 0);
    int64_t position = blockSize;
    Run (*processor, position); // starts with the reset's silence
    position += blockSize;
    const int length = BypassBuffers::max_block + 4321;
    const auto out = Run (*processor, position, 2, length);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < length; ++j)
            ASSERT_EQ (out.getSample (c, j), DelayedSignal (c, position + j, truncated)) << c << ", " << j;
}

TEST_F (BlockFunctionTest, SteadyBypassAfterAPrepareWithBlockSizeZeroIsDelayedByTheWholeLatency)
{
    settings_set_quality (nullptr, 0);
    processor->PrepareLikeHost (48000, 0);
    const int truncated = static_cast<int> (processor->oversampler.getLatencyInSamples());
    ASSERT_GT (truncated, 1);
    processor->SetBypass (true);
    int64_t position = 0;
    for (int b = 0; b < 2; ++b, position += blockSize)
        Run (*processor, position);
    const auto out = Run (*processor, position);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < blockSize; ++j)
            ASSERT_EQ (out.getSample (c, j), DelayedSignal (c, position + j, truncated)) << c << ", " << j;
}

TEST_F (BlockFunctionTest, ABypassChangeOnABlockTooLongToCaptureSkipsTheCrossFade)
{
    Prepare (*processor, 2);
    Run (*processor, 0);
    processor->SetBypass (true);
    const int length = BypassBuffers::max_block + 1;
    // Longer than the prepared block too: the chorus stage takes it in slices.
    const auto out = Run (*processor, blockSize, 2, length);
    // No cross-fade: the processed signal (here the input itself) runs to the end.
    EXPECT_NEAR (out.getSample (0, length - 1), TestSignal (0, blockSize + length - 1), 1e-6f);
    EXPECT_EQ (processor->GetErrors().Get(), 0);
}

TEST_F (BlockFunctionTest, BeforeTheFirstPrepareOnlyTheReverbRuns)
{
    // Without a plan the oversampler hands the chorus an empty block: full chorus and grit
    // leave the signal untouched while the reverb is silent.
    processor->SetParameter ("chorus.mix", 100.0f);
    processor->SetParameter ("chorus.grit", 100.0f);
    for (int64_t position = 0; position < 4 * blockSize; position += blockSize)
    {
        const auto out = Run (*processor, position);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < blockSize; ++j)
                ASSERT_EQ (out.getSample (c, j), TestSignal (c, position + j)) << c << ", " << j;
    }

    // The reverb, built for 44.1 kHz at construction, does run.
    Rebuild();
    processor->SetParameter ("reverb.mix", 100.0f);
    juce::AudioBuffer<float> input (2, blockSize);
    float difference = 0.0f;
    for (int64_t position = 0; position < 8 * blockSize; position += blockSize)
    {
        FillSignal (input, position);
        difference = std::max (difference, PeakDifference (Run (*processor, position), input, 2));
    }
    EXPECT_GT (difference, 1e-3f);
    EXPECT_EQ (processor->GetErrors().Get(), 0);
}

TEST_F (BlockFunctionTest, MonoInMonoOutRunsTheChorus)
{
    processor->SetLayout (1, 1);
    Prepare (*processor, 0);
    processor->SetParameter ("chorus.mix", 100.0f);
    juce::AudioBuffer<float> input (1, blockSize);
    float difference = 0.0f;
    for (int64_t position = 0; position < 16 * blockSize; position += blockSize)
    {
        FillSignal (input, position);
        const auto out = Run (*processor, position, 1);
        for (int j = 0; j < blockSize; ++j)
            ASSERT_TRUE (std::isfinite (out.getSample (0, j))) << j;
        difference = std::max (difference, PeakDifference (out, input, 1));
    }
    EXPECT_GT (difference, 1e-2f);
    EXPECT_EQ (processor->GetErrors().Get(), 0);
}

TEST_F (BlockFunctionTest, TheOutputCheckAlsoRunsInSteadyBypass)
{
    Prepare (*processor, 2); // no latency: the dry input comes straight out
    processor->SetBypass (true);
    Run (*processor, 0);
    Run (*processor, blockSize);
    ASSERT_EQ (processor->GetErrors().Get(), 0);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (1, 10, -15.81f);
    processor->Process (buffer);
    EXPECT_EQ (processor->GetErrors().Get(), quillarbor::Errors::output_too_loud);
    EXPECT_TRUE (IsSilent (buffer));
}

TEST_F (BlockFunctionTest, AHostThatPreparedWithBlockSizeZeroStillGetsFiniteOversampledAudio)
{
    // Quality 0 at 44.1 kHz plans one oversampling stage; its buffers must hold at least the
    // slices the block function hands it.
    processor->PrepareLikeHost (44100.0, 0);
    ASSERT_EQ (processor->cached_processing_rate, 88200u);
    processor->SetParameter ("chorus.mix", 100.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int64_t position = 0; position < 4 * 512; position += 512)
    {
        FillSignal (buffer, position);
        processor->Process (buffer);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < buffer.getNumSamples(); ++j)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, j))) << c << ", " << j;
    }
    EXPECT_EQ (processor->GetErrors().Get(), 0);
}
