// Engaging bypass through the built bundle while a sine plays: from the first steady-bypass
// block on, the output is the input delayed by the reported latency, bit for bit; also in
// blocks shorter than the latency and in blocks of any length a host may send.
#include "BypassSwitch.h"
#include "HostEditorFixture.h"
#include "PluginHost.h"
#include "SettingsWriter.h"
#include "SharedDataStandIn.h"

#include <gtest/gtest.h>

namespace
{
class HostBypassSwitch : public ::testing::TestWithParam<bypass_switch::case_t>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (shared_data_stand_in::SharedDataAvailable());
    }

    /** Loads and prepares an instance for the case, for blocks of up to `blockSize` samples;
        `latency` is what it reports. False when it does not load. */
    bool Prepare (int blockSize)
    {
        const auto& c = GetParam();
        EXPECT_TRUE (WriteSettingsFile (user, { { "quality", c.quality }, { "update_check", 0 } }));
        plugin = plugin_host::Load (48000, blockSize);
        if (plugin == nullptr)
            return false;
        if (c.inputs == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            EXPECT_TRUE (plugin->setBusesLayout (layout));
        }
        plugin->setRateAndBufferSizeDetails (48000, blockSize);
        plugin->prepareToPlay (48000, blockSize);
        if (c.quality != 2)
            Pump (2000, [this] { return plugin->getLatencySamples() > 0; });
        latency = plugin->getLatencySamples();
        EXPECT_NE (plugin->getBypassParameter(), nullptr);
        return plugin->getBypassParameter() != nullptr;
    }

    /** Plays the switch through a freshly loaded instance. */
    bypass_switch::run_t Play()
    {
        const auto& c = GetParam();
        if (! Prepare (c.block))
            return {};
        return bypass_switch::Play (c, std::max (8, 4800 / c.block), Process(), Bypass());
    }

    /** Plays the blocks through an instance prepared for blocks of up to 2048 samples. */
    bypass_switch::run_t Play (const std::function<std::vector<bypass_switch::block_t>()>& blocks)
    {
        if (! Prepare (2048))
            return {};
        return bypass_switch::Play (GetParam().inputs, blocks(), Process(), Bypass());
    }

    std::function<void (juce::AudioBuffer<float>&)> Process()
    {
        return [this] (auto& buffer)
        {
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
        };
    }

    std::function<void (bool)> Bypass()
    {
        return [this] (bool on) { plugin->getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f); };
    }

    TempUserFolder user;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    int latency = 0;
};
} // namespace

TEST_P (HostBypassSwitch, EngagingGivesTheInputDelayedWithoutAGapAndNoSharperAKinkThanPlaying)
{
    const auto run = Play();
    ASSERT_NE (plugin, nullptr);
    ASSERT_GT (latency, 0);
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency), "");
    bypass_switch::ExpectEngageNoSharperThanPlaying (run, GetParam().block);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostBypassSwitch, ::testing::ValuesIn (bypass_switch::AllCases()), bypass_switch::CaseName);

namespace
{
/** The same class of instance, at each quality, in block lengths as hosts send them. */
class HostBypassInAnyBlockLength : public HostBypassSwitch
{
};
} // namespace

TEST_P (HostBypassInAnyBlockLength, BlocksOfOneSampleToOneMoreThanTheLatency)
{
    const auto run = Play ([this] { return bypass_switch::ShortBlocks (latency); });
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (run.steady_bypass.empty());
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency), "") << "latency " << latency;
}

TEST_P (HostBypassInAnyBlockLength, ALongRunOfBlocksOfRandomLength)
{
    const auto run = Play ([this] { return bypass_switch::RandomBlocks (GetParam().quality, 600, 2048); });
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (run.steady_bypass.empty());
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency), "") << "latency " << latency;
}

INSTANTIATE_TEST_SUITE_P (Cases, HostBypassInAnyBlockLength, ::testing::ValuesIn (bypass_switch::AnyBlockLengthCases()),
                          bypass_switch::QualityAndInputs);
