#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** Whether a picture of that declared size may be decoded: both sides at least one pixel and
    no more than `max_pack_image_pixels` in all. Asked before anything is allocated for it. */
bool pack_image_size_allowed (std::int64_t width, std::int64_t height) noexcept;

/** The image JUCE's loaders make for a picture (its default image type, the loaders' alpha
    property set), or a null image when the size is not allowed or its pixels could not be
    allocated: JUCE then hands back an image without pixels, which must never be written. */
juce::Image allocate_pack_image (juce::Image::PixelFormat format, std::int64_t width, std::int64_t height, bool clear);
