// The shared resources as a host sees them: the installed image pack, the image cache shared
// by the instances of one process, the log file, and a missing pack muting the output.
#include "PluginHost.h"
#include "SharedDataStandIn.h"

#include "../assets/InstalledResources.h"
#include "LogCapture.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
/** The pack this build drew: build/Resources/zelth.pak, found upward from the bundle. */
juce::File BuiltPack()
{
    const auto pack = shared_data_stand_in::BuiltDataFile ("zelth.pak");
    return pack.empty() ? juce::File() : juce::File (pack.string());
}

/** Host-side view of the plug-in, described once: describing it makes (and drops) an
    instance of its own, which would otherwise count among the instances under test. */
struct Host
{
    Host() { types = plugin_host::Describe(); }

    std::unique_ptr<juce::AudioPluginInstance> Create()
    {
        EXPECT_EQ (types.size(), 1);
        if (types.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

/** Peak of the last of a few blocks of a sine through the instance. */
float OutputPeak (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 16; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.0627f * (float) (block * 512 + i)));
        plugin.processBlock (buffer, midi);
        peak = buffer.getMagnitude (0, 512);
    }
    plugin.releaseResources();
    return peak;
}

const std::string banner = std::string (58, '*') + "\r\n\r\nLog started: ";

struct HostResources : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_USABLE (resources);
        ASSERT_TRUE (BuiltPack().existsAsFile()) << "build the zelth_image_pack target";
    }

    juce::File LogFile() const { return home.DataFolder().getChildFile ("zelth.log"); }

    long LogCount (const std::string& text) const { return CountInFile (LogFile(), text); }

    OfflineUserFolder home;
    InstalledResources resources;
};
} // namespace

TEST_F (HostResources, TwoInstancesWithTheInstalledPackPlayAndEachOpensTheLogWithItsBanner)
{
    ASSERT_TRUE (resources.InstallPack (BuiltPack()));
    Host host;
    const auto bannersBefore = LogCount (banner);
    auto first = host.Create();
    auto second = host.Create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_GT (OutputPeak (*first), 0.05f);
    EXPECT_GT (OutputPeak (*second), 0.05f);
    EXPECT_EQ (LogCount (banner) - bannersBefore, 2) << LogFile().loadFileAsString();
    EXPECT_EQ (LogCount ("Fatal error"), 0) << LogFile().loadFileAsString();
}

TEST_F (HostResources, MissingPackMutesTheFirstInstanceAndIsLoggedOnceWhileTheSecondSharesTheEmptyCache)
{
    ASSERT_TRUE (resources.RemovePack());
    Host host;
    const auto before = LogCount ("Fatal error 2");
    auto first = host.Create();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (OutputPeak (*first), 0.0f);
    EXPECT_EQ (LogCount ("Fatal error 2: Reinstall - broken resource file") - before, 1) << LogFile().loadFileAsString();

    // The cache the first instance made (three empty sets) is shared: the second instance
    // does not try the pack again, so it is not muted and nothing more is logged.
    auto second = host.Create();
    ASSERT_NE (second, nullptr);
    EXPECT_GT (OutputPeak (*second), 0.05f);
    EXPECT_EQ (LogCount ("Fatal error 2") - before, 1);

    // With every instance gone the cache is emptied, so the next one tries (and fails) again.
    first.reset();
    second.reset();
    auto third = host.Create();
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (OutputPeak (*third), 0.0f);
    EXPECT_EQ (LogCount ("Fatal error 2") - before, 2);
}
