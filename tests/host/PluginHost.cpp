/*
 * Reaches the built bundle through JUCE's VST3 format as a host does. Bundle picks the folder,
 * Describe scans it, and Load creates an instance from the single description. Settle drives
 * blocks and the message loop, and FindParameter looks parameters up by id, then by name. Load
 * reports problems as non-fatal gtest failures and returns null, so callers still need their own
 * ASSERT.
 */
#include "PluginHost.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace plugin_host
{
juce::File Bundle()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("ZELTH_VST3_BUNDLE", {});
    if (overridden.isNotEmpty())
        return juce::File (overridden);
    // The binary sits at zelth.vst3/Contents/<arch>-linux/zelth.so.
    return juce::File (ZELTH_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::OwnedArray<juce::PluginDescription> Describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, Bundle().getFullPathName());
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> Load (double sampleRate, int blockSize)
{
    auto types = Describe();
    EXPECT_EQ (types.size(), 1) << "plug-ins found in " << Bundle().getFullPathName();
    if (types.isEmpty())
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

void Settle (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Each round runs two cleared blocks before pumping, because what a block reports reaches the
    // controller only with the next block.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 2; ++i)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
        Pump (30);
    }
}

juce::AudioProcessorParameter* FindParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    for (auto* p : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withId->getParameterID() == id)
                return p;
    // The fallback by name finds parameters that are not HostedAudioProcessorParameter, such as
    // the host-side "Program".
    for (auto* p : plugin.getParameters())
        if (p->getName (256) == id)
            return p;
    return nullptr;
}
} // namespace plugin_host
