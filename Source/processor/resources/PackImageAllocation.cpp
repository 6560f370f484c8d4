/*
 * Checks a declared picture size and makes the image that holds the decoded pixels.
 */
#include "processor/resources/PackImageAllocation.h"

#include "processor/resources/PackImageDecoder.h"

bool pack_image_size_allowed (std::int64_t width, std::int64_t height) noexcept
{
    // Divides rather than multiplies, so huge declared sides cannot overflow: a width of 1296
    // allows a height of at most 6480.
    return width > 0 && height > 0 && width <= max_pack_image_pixels && height <= max_pack_image_pixels / width;
}

juce::Image allocate_pack_image (juce::Image::PixelFormat format, std::int64_t width, std::int64_t height, bool clear)
{
    if (! pack_image_size_allowed (width, height))
        return {};
    juce::Image image (format, static_cast<int> (width), static_cast<int> (height), clear);
    if (juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data == nullptr)
        return {};
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    return image;
}
