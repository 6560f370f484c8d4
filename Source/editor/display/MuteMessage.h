#pragma once

#include <juce_graphics/juce_graphics.h>

/** The red panel shown while an error code mutes the plug-in: what went wrong and how to
    recover, ending with the support address. */
void draw_mute_message (juce::Graphics& g, juce::Rectangle<int> area, int errorCode);

/** Fills `area` red and writes `text` over it in white, centred, in JUCE's default font. */
void draw_message_panel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
