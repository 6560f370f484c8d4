#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes JPEG data into the image JUCE's JPEG loader makes of it (RGB, libjpeg's default
    decoding), reading the stream piece by piece. libjpeg's errors come back here as a null
    image, as do data that break off and data libjpeg finds corrupt. */
juce::Image decode_pack_jpeg (juce::InputStream& stream);
