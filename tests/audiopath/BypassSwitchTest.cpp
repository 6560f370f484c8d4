// Engaging bypass while a sine plays: from the first steady-bypass block on the output is the
// input delayed by the latency, with no gap, and the switch is no louder a kink than playing.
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
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency, GetParam().block), "");
}

TEST_P (BypassSwitch, EngagingIsNoSharperAKinkThanPlaying)
{
    bypass_switch::ExpectEngageNoSharperThanPlaying (Play(), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P (Cases, BypassSwitch, ::testing::ValuesIn (bypass_switch::AllCases()), bypass_switch::CaseName);
