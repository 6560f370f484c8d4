#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <unordered_map>

/** Pictures for an editor that finds no pictures at all (the data folder is missing, or the
    pack unreadable): per resolution 0, 1 and 2, for "ui" a plain dark background of the
    864 x 1080 design that names the buttons and knobs where the real picture shows them, for
    a knob a film strip of a plain ring with a pointer, and for any other name a transparent
    picture. The editor then opens at its design size and its display explains
    why the plug-in is muted. */
std::unordered_map<int, juce::Image> stand_in_images (const std::string& name);
