#pragma once

#include "processor/ZelthAudioProcessor.h"

#include <functional>
#include <map>
#include <string>

/** How one screen is drawn: the display record's update and paint members, and how many times
    a second the frame tick asks for an update. */
struct screen_graphics_t
{
    std::function<bool (ZelthAudioProcessor::Graphics*, ZelthAudioProcessor*, bool)> update;
    std::function<void (ZelthAudioProcessor::Graphics*, juce::Graphics&, juce::Rectangle<int>, bool)> paint;
    float rate = 0.0f;
};

/** One entry per name of screen_table; the editor looks names up without a fallback. */
extern const std::map<std::string, screen_graphics_t> screen_graphics_table;
