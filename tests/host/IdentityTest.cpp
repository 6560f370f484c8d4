// What a VST3 host sees of the plug-in's identity, parameters, tail and layouts.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// One row per hosted parameter: the name a host shows, its normalised default in 0..1, and the
// text getText gives at that default.
struct ExpectedParameter
{
    const char* id;
    float defaultNormalised;
    const char* defaultText;
};

// Index order as hosts see it, with JUCE's default value texts.
const std::vector<ExpectedParameter> expectedParameters {
    { "chorus.mix", 0.0f, "0.0000000" },
    { "chorus.mode", 0.0f, "0.0000000" },
    { "chorus.tone", 0.5f, "50.0000000" },
    { "chorus.grit", 0.0f, "0.0000000" },
    { "chorus.invertedmono", 0.0f, "Off" },
    { "reverb.mix", 0.0f, "0.0000000" },
    { "bypass", 0.0f, "Off" },
};
} // namespace

// Describe scans the bundle through JUCE's VST3 format, so every field checked here is what a host
// lists before it creates any instance.
TEST (HostIdentity, DescribesOneEffectFromTheMaker)
{
    auto types = plugin_host::Describe();
    // An ASSERT stops the test on any count but one, so types[0] below is never read from an empty
    // array.
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "zelth");
    EXPECT_EQ (d.manufacturerName, "quillarbor");
    EXPECT_EQ (d.version, "0.9.82");
    EXPECT_EQ (d.category, "Fx|Modulation|Reverb");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostIdentity, SevenParametersInOrderWithDefaultsAndTexts)
{
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    // At least, not exactly, seven: the host may append its own parameters, and the second loop
    // checks those.
    ASSERT_GE (params.size(), (int) expectedParameters.size());

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = params[(int) i];
        // Each failure inside this iteration is tagged with the row's id, so a mismatch names its
        // parameter.
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (p->getName (256), expected.id);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), expected.defaultNormalised);
        // A freshly loaded instance must still be at its default, since nothing has set it since
        // Load.
        EXPECT_FLOAT_EQ (p->getValue(), expected.defaultNormalised);
        // Text is asked at the current value, so chorus.tone at 0.5 must read "50.0000000": the
        // text is on the plain scale, not the normalised one.
        EXPECT_EQ (p->getText (p->getValue(), 256), expected.defaultText);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), "");
    }

    // Anything beyond the seven is the host-side program selector.
    for (int i = (int) expectedParameters.size(); i < params.size(); ++i)
        EXPECT_EQ (params[i]->getName (256), "Program");
}

// At a value other than the default, chorus.mix at normalised 0.25 must read 25 (times 100), and
// the toggle at 1.0 must read "On".
TEST (HostIdentity, ContinuousParametersShowTheirValues)
{
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    auto* mix = plugin_host::FindParameter (*plugin, "chorus.mix");
    auto* mono = plugin_host::FindParameter (*plugin, "chorus.invertedmono");
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mix->getText (0.25f, 256), "25.0000000");
    EXPECT_EQ (mono->getText (1.0f, 256), "On");
}

TEST (HostIdentity, BypassParameterIsTheHostsBypass)
{
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (256), "bypass");
    // Index 6 is the last row of expectedParameters, so the host's bypass must also be the seventh
    // parameter in order.
    EXPECT_EQ (bypass, plugin->getParameters()[6]);
}

TEST (HostIdentity, TailIsInfinite)
{
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    // The tail is read after prepareToPlay, and releaseResources pairs with it.
    plugin->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (std::isinf (plugin->getTailLengthSeconds()));
    plugin->releaseResources();
}

TEST (HostIdentity, ChannelLayouts)
{
    struct Case
    {
        // Channel counts of the single input bus and single output bus.
        int in, out;
        bool accepted;
    };
    // Mono and stereo pairs, including a bus with no channels on either side, must be accepted;
    // stereo to mono, and anything wider than two channels, must be rejected.
    const std::vector<Case> cases {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true }, { 0, 2, true }, { 2, 0, true },
        { 2, 1, false }, { 1, 3, false }, { 3, 3, false }, { 2, 4, false },
    };

    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // canonicalChannelSet maps a count to JUCE's standard set: 1 gives mono, 2 gives stereo, 0
        // gives a set with no channels.
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.in));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.out));
        // The streamed text names the failing case, for example "2 in, 1 out".
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.in << " in, " << c.out << " out";
    }
}
