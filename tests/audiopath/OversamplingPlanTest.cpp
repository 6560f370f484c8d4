/*
 * Checks how the processor turns the host rate and the quality setting into an oversampling plan.
 * One table of rate, quality, processing rate and stage count drives both the bare
 * `oversampling_stage_count` function and the full prepare path. On that path the expected latency
 * comes from a JUCE oversampler that `ReferenceLatency` builds with the same stage filters, so the
 * latency reported to the host, the processor's own oversampler and the bypass delay are all
 * compared against one figure. The later tests cover what a repeated prepare keeps, how a
 * fractional rate is truncated, how offline rendering overrides quality, how settings are reloaded
 * and the state before any prepare.
 */
#include "ProcessorFixture.h"

#include "processor/audio/OversamplingPlan.h"

#include <cmath>
#include <vector>

namespace
{
/** The latency of an oversampler built to the plan's stage table, as JUCE reports it. */
float ReferenceLatency (int stages)
{
    // Two channels, with the constructor's default stages cleared at once so that only the stages
    // added below count towards the latency.
    juce::dsp::Oversampling<float> reference (2);
    reference.clearOversamplingStages();
    // A plan of no stages still gets one stage that does no filtering, so the reference has a
    // factor of 1 (1 << 0, as the factor check in the prepare test expects) and a latency to
    // compare.
    if (stages == 0)
        reference.addDummyOversamplingStage();
    // Stage j takes the j-th entry of each array, so `stages` can be at most 2. Stage 0 gets
    // transition widths of 0.05 up and 0.06 down, and stage 1 gets 0.1 and 0.12.
    const float widthScale[] { 0.5f, 1.0f };
    const float upAttenuation[] { -90.0f, -80.0f };
    const float downAttenuation[] { -75.0f, -65.0f };
    for (int j = 0; j < stages; ++j)
        reference.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                        0.1f * widthScale[j], upAttenuation[j], 0.12f * widthScale[j], downAttenuation[j]);
    // The reference is prepared for 512-sample blocks, as every table case is, before its latency
    // is read.
    reference.initProcessing (512);
    return reference.getLatencyInSamples();
}

// One expected plan. In every row the processing rate is the host rate shifted left by the stage
// count: for example 22050 Hz at quality 0 takes 2 stages, giving 22050 × 4 = 88200.
struct PlanCase
{
    double hostRate;
    int quality;
    uint64_t processingRate;
    int stages;
};

// In this table quality 2 never oversamples. Quality 1 reaches up to 176400 or 192000 Hz, and
// quality 0 only up to 88200 or 96000 Hz, with at most two stages: 22050 and 32000 Hz stop at ×4
// under both qualities.
const std::vector<PlanCase> planTable {
    { 22050, 0, 88200, 2 },   { 22050, 1, 88200, 2 },   { 22050, 2, 22050, 0 },
    { 32000, 0, 128000, 2 },  { 32000, 1, 128000, 2 },  { 32000, 2, 32000, 0 },
    { 44100, 0, 88200, 1 },   { 44100, 1, 176400, 2 },  { 44100, 2, 44100, 0 },
    { 48000, 0, 96000, 1 },   { 48000, 1, 192000, 2 },  { 48000, 2, 48000, 0 },
    { 88200, 0, 88200, 0 },   { 88200, 1, 176400, 1 },  { 88200, 2, 88200, 0 },
    { 96000, 0, 96000, 0 },   { 96000, 1, 192000, 1 },  { 96000, 2, 96000, 0 },
    { 176400, 0, 176400, 0 }, { 176400, 1, 176400, 0 }, { 192000, 1, 192000, 0 },
};
} // namespace

TEST (OversamplingPlan, StageCountsOfTheRateTable)
{
    for (const auto& c : planTable)
        EXPECT_EQ (oversampling_stage_count (static_cast<uint64_t> (c.hostRate), c.quality), c.stages)
            << c.hostRate << " Hz, quality " << c.quality;
    // A quality outside the table, such as the 99 that also marks an unplanned processor, gives no
    // stages.
    EXPECT_EQ (oversampling_stage_count (44100, 99), 0);
}

TEST_F (ProcessorTest, PrepareReportsProcessingRateLatencyAndRebuildsTheDsp)
{
    for (const auto& c : planTable)
    {
        // The quality is written to the settings file first, because a prepare reloads the
        // settings.
        settings_set_quality (nullptr, c.quality);
        processor->setRateAndBufferSizeDetails (c.hostRate, 512);
        // The host's rate and block size are stored before `PrepareProcessing` runs. It returns
        // the processing rate, and `prepareToPlay` then does the full prepare that the checks
        // below read.
        const auto rate = processor->PrepareProcessing (c.hostRate, 512);
        processor->prepareToPlay (c.hostRate, 512);
        const auto expectedLatency = ReferenceLatency (c.stages);

        SCOPED_TRACE (testing::Message() << c.hostRate << " Hz, quality " << c.quality);
        EXPECT_EQ (rate, c.processingRate);
        // The host is given the reference latency rounded to whole samples, while the oversampler
        // itself keeps the fractional value.
        EXPECT_EQ (processor->getLatencySamples(), static_cast<int> (std::lround (expectedLatency)));
        EXPECT_FLOAT_EQ (processor->oversampler.getLatencyInSamples(), expectedLatency);
        // The factor doubles with each stage: 2 stages give 4.
        EXPECT_EQ (processor->oversampler.getOversamplingFactor(), size_t { 1 } << c.stages);
        ASSERT_EQ (processor->GetEnsembles().size(), 2u);
        EXPECT_EQ (processor->GetEnsembles()[0].sample_rate, c.processingRate);
        EXPECT_EQ (processor->GetEnsembles()[1].sample_rate, c.processingRate);
        // The reverb runs at the host rate, while both ensembles run at the oversampled processing
        // rate.
        EXPECT_EQ (processor->GetReverb()->sample_rate, static_cast<size_t> (c.hostRate));
        // The bypass path holds back exactly the reported latency, so bypassed audio lines up with
        // processed audio.
        EXPECT_EQ (processor->bypass_buffers.HeldDelay(), processor->getLatencySamples());
    }
}

TEST_F (ProcessorTest, AtNinetySixKilohertzQualityZeroHasNoLatency)
{
    settings_set_quality (nullptr, 0);
    processor->PrepareLikeHost (96000, 256);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    // At 96000 Hz quality 0 plans no stages, so the processing rate equals the host rate.
    EXPECT_EQ (processor->cached_processing_rate, 96000u);
}

TEST_F (ProcessorTest, FractionalHostRateIsTruncated)
{
    settings_set_quality (nullptr, 0);
    // 44100.5 is truncated to 44100, which takes one stage at quality 0: 44100 × 2 = 88200.
    EXPECT_EQ (processor->PrepareProcessing (44100.5, 512), 88200u);
    EXPECT_EQ (processor->cached_host_rate, 44100u);
}

TEST_F (ProcessorTest, ARepeatedPrepareChangesNothingNotEvenTheBypassBuffers)
{
    settings_set_quality (nullptr, 0);
    processor->PrepareLikeHost (48000, 512);
    const auto* reverb = processor->GetReverb();
    const auto* ensembles = processor->GetEnsembles().data();

    // Leave a trace in the bypass buffers: a block handed latency 0 holds no delay.
    ASSERT_GT (processor->getLatencySamples(), 0);
    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    // The bypass buffers are handed a latency of 0, so a held delay of 0 afterwards shows they
    // were not reset by a later prepare.
    processor->bypass_buffers.ProcessBypassed (one, 2, 1, 0);
    ASSERT_EQ (processor->bypass_buffers.HeldDelay(), 0);

    // The flag is cleared so that the check after `prepareToPlay` shows the prepare did run, even
    // though it changed nothing.
    processor->prepared_since_last_block = false;
    processor->prepareToPlay (48000, 512);
    EXPECT_TRUE (processor->prepared_since_last_block);
    EXPECT_EQ (processor->bypass_buffers.HeldDelay(), 0);
    EXPECT_EQ (processor->GetReverb(), reverb);
    EXPECT_EQ (processor->GetEnsembles().data(), ensembles);

    // A new block size re-plans and resets the bypass buffers, but keeps the DSP objects.
    processor->PrepareLikeHost (48000, 1024);
    EXPECT_EQ (processor->cached_block_size, 1024);
    EXPECT_EQ (processor->bypass_buffers.HeldDelay(), processor->getLatencySamples());
    EXPECT_EQ (processor->GetReverb(), reverb);
    EXPECT_EQ (processor->GetEnsembles().data(), ensembles);

    // A new rate rebuilds both.
    processor->PrepareLikeHost (44100, 1024);
    // A new rate replaces the reverb object; the ensembles move to 44100 × 2 = 88200 Hz at quality
    // 0.
    EXPECT_NE (processor->GetReverb(), reverb);
    EXPECT_EQ (processor->GetReverb()->sample_rate, 44100u);
    EXPECT_EQ (processor->GetEnsembles()[0].sample_rate, 88200u);
}

TEST_F (ProcessorTest, OfflineRenderingWithRenderHqUsesQualityOne)
{
    settings_set_quality (nullptr, 2);
    settings_set_render_hq (nullptr, 1);
    processor->setNonRealtime (true);
    processor->PrepareLikeHost (44100, 512);
    EXPECT_EQ (processor->cached_quality, 1);
    // With `render_hq` set offline, quality 1 replaces the stored 2: 44100 Hz takes two stages and
    // runs at 176400 Hz, with the two-stage reference latency.
    EXPECT_EQ (processor->cached_processing_rate, 176400u);
    EXPECT_EQ (processor->getLatencySamples(), static_cast<int> (std::lround (ReferenceLatency (2))));

    processor->setNonRealtime (false);
    processor->PrepareLikeHost (44100, 512);
    EXPECT_EQ (processor->cached_quality, 2);
    EXPECT_EQ (processor->cached_processing_rate, 44100u);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    // Offline without render_hq keeps the quality setting.
    settings_set_render_hq (nullptr, 0);
    processor->setNonRealtime (true);
    processor->PrepareLikeHost (44100, 512);
    EXPECT_EQ (processor->cached_quality, 2);
}

TEST_F (ProcessorTest, PrepareReloadsTheSettings)
{
    processor->PrepareLikeHost (44100, 512);
    EXPECT_TRUE (processor->settings.automute);
    settings_set_automute (nullptr, 0);
    processor->PrepareLikeHost (44100, 512);
    EXPECT_FALSE (processor->settings.automute);
}

TEST_F (ProcessorTest, BeforeTheFirstPrepareNothingIsPlanned)
{
    // 99 is the cached quality of a processor that has planned nothing, with a factor of 1 and its
    // DSP objects at 44100 Hz.
    EXPECT_EQ (processor->cached_quality, 99);
    EXPECT_EQ (processor->oversampler.getOversamplingFactor(), 1u);
    EXPECT_EQ (processor->GetEnsembles()[0].sample_rate, 44100u);
    EXPECT_EQ (processor->GetReverb()->sample_rate, 44100u);
}
