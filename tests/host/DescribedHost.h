#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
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
