// Engaging bypass while a sine plays: from the first steady-bypass block on the output is the
// input delayed by the latency, with no gap, and the switch is no louder a kink than playing;
// also in blocks shorter than the latency and in blocks of any length a host may send.
#include "BypassSwitch.h"
#include "ProcessorFixture.h"

namespace
{
class BypassSwitch : public ProcessorTest, public ::testing::WithParamInterface<bypass_switch::case_t>
{
protected:
    bypass_switch::run_t Play()
    {
        const auto& c = GetParam();
        if (c.inputs == 1)
            processor->SetLayout (1, 2);
        settings_set_quality (nullptr, c.quality);
        processor->PrepareLikeHost (48000, c.block);
        latency = static_cast<int> (processor->oversampler.getLatencyInSamples());
        return bypass_switch::Play (c, std::max (8, 4800 / c.block), [this] (auto& buffer) { processor->Process (buffer); },
                                    [this] (bool on) { processor->SetBypass (on); });
    }

    int latency = 0;
};
} // namespace

TEST_P (BypassSwitch, FromTheFirstSteadyBypassBlockTheOutputIsTheInputDelayedWithoutAGap)
{
    const auto run = Play();
    ASSERT_GT (latency, 0);
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency), "");
}

TEST_P (BypassSwitch, EngagingIsNoSharperAKinkThanPlaying)
{
    bypass_switch::ExpectEngageNoSharperThanPlaying (Play(), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P (Cases, BypassSwitch, ::testing::ValuesIn (bypass_switch::AllCases()), bypass_switch::CaseName);

namespace
{
/** Block lengths as hosts send them, at each quality: every bypassed block is the input
    delayed by the latency, whatever the lengths of the blocks around it. */
class BypassInAnyBlockLength : public ProcessorTest, public ::testing::WithParamInterface<bypass_switch::case_t>
{
protected:
    /** Prepares for blocks of up to 2048 samples (the case's block length is unused). */
    void SetUp() override
    {
        ProcessorTest::SetUp();
        const auto& c = GetParam();
        if (c.inputs == 1)
            processor->SetLayout (1, 2);
        settings_set_quality (nullptr, c.quality);
        processor->PrepareLikeHost (48000, 2048);
        latency = static_cast<int> (processor->oversampler.getLatencyInSamples());
    }

    bypass_switch::run_t Play (const std::vector<bypass_switch::block_t>& blocks)
    {
        return bypass_switch::Play (GetParam().inputs, blocks, [this] (auto& buffer) { processor->Process (buffer); },
                                    [this] (bool on) { processor->SetBypass (on); });
    }

    int latency = 0;
};
} // namespace

TEST_P (BypassInAnyBlockLength, BlocksOfOneSampleToOneMoreThanTheLatency)
{
    const auto run = Play (bypass_switch::ShortBlocks (latency));
    ASSERT_FALSE (run.steady_bypass.empty());
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency), "") << "latency " << latency;
}

TEST_P (BypassInAnyBlockLength, ALongRunOfBlocksOfRandomLength)
{
    const auto run = Play (bypass_switch::RandomBlocks (GetParam().quality, 600, 2048));
    ASSERT_FALSE (run.steady_bypass.empty());
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency), "") << "latency " << latency;
}

INSTANTIATE_TEST_SUITE_P (Cases, BypassInAnyBlockLength, ::testing::ValuesIn (bypass_switch::AnyBlockLengthCases()),
                          bypass_switch::QualityAndInputs);
