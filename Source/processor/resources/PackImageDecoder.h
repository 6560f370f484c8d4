#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes one image of the image pack with exactly the result of JUCE's image loader
    (`juce::ImageFileFormat::loadFrom`): the same format, size, pixels and properties.
    A non-interlaced PNG goes row by row straight into its final image, where JUCE's loader
    first decodes the whole picture into a scratch buffer of the same size; anything else
    (interlaced PNG, other formats, data no format recognises) is JUCE's loader's.
    A PNG that breaks off or is corrupt gives a null image. */
juce::Image decode_pack_image (juce::InputStream& stream);
