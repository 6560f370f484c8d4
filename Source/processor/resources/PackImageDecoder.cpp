#include "processor/resources/PackImageDecoder.h"

#include "processor/resources/PackJpegDecoder.h"
#include "processor/resources/PackPngDecoder.h"

#include <cstdint>

juce::Image decode_pack_image (juce::InputStream& stream)
{
    // The format from the first bytes, as JUCE's loader tells it: "PNG" after one byte goes to
    // its PNG reader (which then checks the whole signature), FF D8 FF to its JPEG reader.
    const auto start = stream.getPosition();
    std::uint8_t first[4] {};
    const int read = stream.read (first, static_cast<int> (sizeof (first)));
    if (! stream.setPosition (start))
        return {};

    if (read == 4 && first[1] == 'P' && first[2] == 'N' && first[3] == 'G')
        return decode_pack_png (stream);
    if (read >= 3 && first[0] == 0xff && first[1] == 0xd8 && first[2] == 0xff)
        return decode_pack_jpeg (stream);
    return {};
}
