#pragma once

#include <juce_core/juce_core.h>

/** The about tab: what the plug-in is, and where to ask for help. */
juce::String about_text();
/** The thanks tab. */
juce::String thanks_text();
/** The licences tab: the licence texts of everything the module contains, one after the other. */
juce::String licence_text();
