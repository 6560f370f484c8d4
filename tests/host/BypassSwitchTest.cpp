// Engaging bypass through the built bundle while a sine plays: from the first steady-bypass
// block on, the output is the input delayed by the reported latency, bit for bit.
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

    /** Plays the switch through a freshly loaded instance; `latency` is what it reports. */
    bypass_switch::run_t Play()
    {
        const auto& c = GetParam();
        EXPECT_TRUE (WriteSettingsFile (user, { { "quality", c.quality }, { "update_check", 0 } }));
        plugin = plugin_host::Load (48000, c.block);
        if (plugin == nullptr)
            return {};
        if (c.inputs == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            EXPECT_TRUE (plugin->setBusesLayout (layout));
        }
        plugin->setRateAndBufferSizeDetails (48000, c.block);
        plugin->prepareToPlay (48000, c.block);
        Pump (2000, [this] { return plugin->getLatencySamples() > 0; });
        latency = plugin->getLatencySamples();
        auto* bypass = plugin->getBypassParameter();
        EXPECT_NE (bypass, nullptr);
        juce::MidiBuffer midi;
        return bypass_switch::Play (c, std::max (8, 4800 / c.block), [&] (auto& buffer) { plugin->processBlock (buffer, midi); },
                                    [&] (bool on) { bypass->setValueNotifyingHost (on ? 1.0f : 0.0f); });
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
    EXPECT_EQ (bypass_switch::FirstMismatch (run, latency, GetParam().block), "");
    bypass_switch::ExpectEngageNoSharperThanPlaying (run, GetParam().block);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostBypassSwitch, ::testing::ValuesIn (bypass_switch::AllCases()), bypass_switch::CaseName);
