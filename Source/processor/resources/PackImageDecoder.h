#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** The most pixels a picture of the image pack may declare: four times the editor's face at
    its largest size (the L group's background, 1296 x 1620), that is the face at twice the
    largest scale. The largest picture the pack holds, the L group's film strip of the biggest
    knob (1944 x 1944), has 1.8 faces' worth; a damaged header that declares more (a million
    pixels square, say) is refused before anything is allocated. At most 32 MiB of pixels. */
inline constexpr std::int64_t max_pack_image_pixels = 4 * std::int64_t { 1296 } * 1620;

/** Decodes one image of the image pack with exactly the result of JUCE's image loader
    (`juce::ImageFileFormat::loadFrom`) for every picture that loader reads: the same format,
    size, pixels and properties. PNG (any kind, interlaced too) and JPEG data are decoded here,
    straight into the final image and through error paths that return: JUCE's loaders, built
    with Debian's libraries, jump into a returned frame (PNG) or carry on after a fatal error
    (JPEG) on damaged data, which takes the host down.
    Gives a null image for data that breaks off or is corrupt, for a picture that declares more
    than `max_pack_image_pixels`, for an image whose pixels cannot be allocated, and for data
    that is neither PNG nor JPEG (GIF included: JUCE's GIF reader writes past its image on some
    damaged headers, and the pack never holds one). */
juce::Image decode_pack_image (juce::InputStream& stream);
