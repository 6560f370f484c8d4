#pragma once

#include "PluginHost.h"
#include "SinePeak.h"

#include <gtest/gtest.h>

#include <memory>

/** Host-side view of the plug-in, described once: describing it makes (and drops) an
    instance of its own, which would otherwise count among the instances under test. */
struct DescribedHost
{
    DescribedHost() { types = plugin_host::Describe(); }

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

/** Peak of the last of a few blocks of a sine through the instance: 0 when it is muted. */
inline float OutputPeak (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (44100.0, 512);
    const float peak = SinePeakThrough (plugin, 512, 16, 0.0627f);
    plugin.releaseResources();
    return peak;
}
