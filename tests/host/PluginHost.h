#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads the built zelth.vst3 bundle the way a host does. */
namespace plugin_host
{
/** The bundle folder: $ZELTH_VST3_BUNDLE when set, else the one this build produced. */
juce::File Bundle();

/** The descriptions the VST3 format finds in the bundle (one per plug-in class). */
juce::OwnedArray<juce::PluginDescription> Describe();

/** A new instance of the plug-in, or a failed test assertion (null) with JUCE's message. */
std::unique_ptr<juce::AudioPluginInstance> Load (double sampleRate = 44100.0, int blockSize = 512);

/** Runs blocks and the message loop, so that the plug-in and JUCE's host exchange values both
    ways: JUCE's host hands values to the plug-in's controller from its message loop, and hands
    what the plug-in reports from a block (its changes made away from its own message thread)
    to the plug-in's controller with the next block. */
void Settle (juce::AudioPluginInstance& plugin);

/** The parameter with the given id, or null. */
juce::AudioProcessorParameter* FindParameter (juce::AudioPluginInstance& plugin, const juce::String& id);
} // namespace plugin_host
