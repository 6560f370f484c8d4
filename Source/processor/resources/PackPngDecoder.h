#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes PNG data of any kind (every colour type and depth, interlaced or not) into the image
    JUCE's PNG loader makes of it, writing libpng's rows straight into the final image: no
    scratch copy of the picture, and libpng's errors come back here as a null image. */
juce::Image decode_pack_png (juce::InputStream& stream);
