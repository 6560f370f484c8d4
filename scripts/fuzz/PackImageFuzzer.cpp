// One input: any bytes as the data of an image pack entry. The decoder must return, with a
// null image or a whole image within the pack's size limit; reading every byte of a valid
// image lets AddressSanitizer see that all of its pixels were allocated.
#include "processor/resources/PackImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto image = decode_pack_image (stream);
    if (image.isNull())
        return 0;

    if (std::int64_t { image.getWidth() } * image.getHeight() > max_pack_image_pixels)
        std::abort();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    unsigned sum = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
            sum += pixels.getLinePointer (y)[i];
    volatile unsigned kept = sum;
    (void) kept;
    return 0;
}
