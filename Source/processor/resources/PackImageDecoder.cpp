#include "processor/resources/PackImageDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace
{
constexpr int signature_bytes = 8;
// Signature, then the IHDR chunk: length, type and 13 bytes of data (interlace method last).
constexpr int header_bytes = signature_bytes + 4 + 4 + 13;

/** Whether the stream starts a PNG that the row-by-row path reads: a whole signature, then
    an IHDR chunk of a non-interlaced picture. Leaves the stream where it found it. */
bool is_plain_png (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    png_byte header[header_bytes] {};
    const bool read = stream.read (header, header_bytes) == header_bytes;
    stream.setPosition (start);
    return read
        && png_sig_cmp (header, 0, signature_bytes) == 0
        && std::memcmp (header + 12, "IHDR", 4) == 0
        && header[header_bytes - 1] == PNG_INTERLACE_NONE;
}

void read_from_stream (png_structp png, png_bytep data, png_size_t length)
{
    auto& stream = *static_cast<juce::InputStream*> (png_get_io_ptr (png));
    if (stream.read (data, static_cast<int> (length)) != static_cast<int> (length))
        png_error (png, "the picture breaks off");
}

[[noreturn]] void stop_on_error (png_structp png, png_const_charp)
{
    png_longjmp (png, 1); // back to the setjmp of the reading function, without a message
}

void ignore_warning (png_structp, png_const_charp) {}

/** A read structure with its information structure, freed at the end of the scope. */
struct png_reader_t
{
    png_reader_t()
    {
        png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
        if (png != nullptr)
            info = png_create_info_struct (png);
    }
    ~png_reader_t() { png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr); }
    png_reader_t (const png_reader_t&) = delete;
    png_reader_t& operator= (const png_reader_t&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

struct picture_header_t
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool has_alpha = false;
};

// The two functions below call libpng, which reports errors by a long jump back to their
// setjmp: they hold no object with a destructor, so nothing is skipped by the jump.

/** Reads the header and sets up the transforms of JUCE's loader, in its order: 8 bits per
    channel, palettes and small depths expanded, grey to RGB, transparency to alpha, an opaque
    alpha added where there is none; so every row arrives as RGBA. */
bool read_header (png_structp png, png_infop info, juce::InputStream& stream, picture_header_t& header)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &stream, read_from_stream);
    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &header.width, &header.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand (png);
    if (bitDepth < 8)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_bytep transparentAlpha = nullptr;
    png_color_16p transparentColour = nullptr;
    int transparentCount = 0;
    png_get_tRNS (png, info, &transparentAlpha, &transparentCount, &transparentColour);
    header.has_alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentCount != 0;

    if (png_get_valid (png, info, PNG_INFO_tRNS))
        png_set_expand (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);

    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == static_cast<png_size_t> (header.width) * 4;
}

/** Decodes each row into `row` and converts it into the image's line as JUCE's loader does:
    premultiplied ARGB, or RGB when the image has no alpha channel. */
bool read_rows (png_structp png, png_infop info, const juce::Image::BitmapData& pixels, bool hasAlpha, png_bytep row)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (int y = 0; y < pixels.height; ++y)
    {
        png_read_row (png, row, nullptr);

        const png_byte* source = row;
        auto* dest = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x)
        {
            if (hasAlpha)
            {
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (source[3], source[0], source[1], source[2]);
                reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, source[0], source[1], source[2]);
            }
            dest += pixels.pixelStride;
            source += 4;
        }
    }

    png_read_end (png, info);
    return true;
}

juce::Image decode_plain_png (juce::InputStream& stream)
{
    png_reader_t reader;
    if (reader.info == nullptr)
        return {};

    picture_header_t header;
    if (! read_header (reader.png, reader.info, stream, header))
        return {};

    // The image JUCE's loader makes, with the property it sets.
    juce::Image image (header.has_alpha ? juce::Image::ARGB : juce::Image::RGB,
                       static_cast<int> (header.width), static_cast<int> (header.height), header.has_alpha);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());

    std::vector<png_byte> row (static_cast<size_t> (header.width) * 4);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    if (! read_rows (reader.png, reader.info, pixels, image.hasAlphaChannel(), row.data()))
        return {};
    return image;
}
} // namespace

juce::Image decode_pack_image (juce::InputStream& stream)
{
    if (is_plain_png (stream))
        return decode_plain_png (stream);
    return juce::ImageFileFormat::loadFrom (stream);
}
