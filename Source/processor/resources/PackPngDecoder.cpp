#include "processor/resources/PackPngDecoder.h"

#include "processor/resources/PackImageAllocation.h"

#include <png.h>

#include <csetjmp>
#include <limits>

namespace
{
// libpng hands each row over in the byte order of JUCE's pixels (blue first on little-endian
// machines), so rows go straight into the image; alpha, where there is one, comes last.
static_assert (juce::PixelARGB::indexA == 3 && juce::PixelARGB::indexG == 1 && juce::PixelRGB::indexG == 1
                   && static_cast<int> (juce::PixelARGB::indexB) == static_cast<int> (juce::PixelRGB::indexB),
               "JUCE's pixels are laid out as RGB(A) or BGR(A)");
constexpr bool pixels_start_with_blue = juce::PixelARGB::indexB == 0;

void read_from_stream (png_structp png, png_bytep data, png_size_t length)
{
    auto& stream = *static_cast<juce::InputStream*> (png_get_io_ptr (png));
    if (length > static_cast<png_size_t> (std::numeric_limits<int>::max())
        || stream.read (data, static_cast<int> (length)) != static_cast<int> (length))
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
    int passes = 1; // 7 for an interlaced picture
};

// The two functions below call libpng, which reports errors by a long jump back to their
// setjmp: they hold no object with a destructor, so nothing is skipped by the jump.

/** Reads the header, refuses a size beyond the pack's, and sets up the transforms of JUCE's
    loader in its order: 8 bits per channel, palettes and small depths expanded, grey to RGB,
    transparency to alpha. Where the picture has alpha each row arrives as four bytes a pixel,
    else as three, in JUCE's component order. */
bool read_header (png_structp png, png_infop info, juce::InputStream& stream, picture_header_t& header)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &stream, read_from_stream);
    // Every ancillary chunk but tRNS is skipped as it is read: none changes the pixels JUCE's
    // loader makes (it asks for no gamma, background or shift), and libpng would allocate and
    // clear a buffer of whatever size a text or profile chunk declares (up to 2 GiB) first.
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &header.width, &header.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (! pack_image_size_allowed (header.width, header.height))
        return false;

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
    if (header.has_alpha)
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    if (pixels_start_with_blue)
        png_set_bgr (png);

    header.passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == static_cast<png_size_t> (header.width) * (header.has_alpha ? 4 : 3);
}

/** JUCE keeps ARGB pixels premultiplied; libpng gives them straight. */
void premultiply_line (const juce::Image::BitmapData& pixels, int y)
{
    auto* pixel = pixels.getLinePointer (y);
    for (int x = 0; x < pixels.width; ++x, pixel += pixels.pixelStride)
        reinterpret_cast<juce::PixelARGB*> (pixel)->premultiply();
}

/** Has libpng write every pass straight into the image's lines (a pass of an interlaced
    picture adds its own pixels and leaves the earlier passes' ones); a line is complete once
    the last pass has gone by it. */
bool read_rows (png_structp png, png_infop info, const juce::Image::BitmapData& pixels, bool hasAlpha, int passes)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < pixels.height; ++y)
        {
            png_read_row (png, pixels.getLinePointer (y), nullptr);
            if (hasAlpha && pass == passes - 1)
                premultiply_line (pixels, y);
        }

    png_read_end (png, info);
    return true;
}
} // namespace

juce::Image decode_pack_png (juce::InputStream& stream)
{
    png_reader_t reader;
    if (reader.info == nullptr)
        return {};

    picture_header_t header;
    if (! read_header (reader.png, reader.info, stream, header))
        return {};

    auto image = allocate_pack_image (header.has_alpha ? juce::Image::ARGB : juce::Image::RGB, header.width,
                                      header.height, header.has_alpha);
    if (image.isNull())
        return {};
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        if (pixels.pixelStride != (header.has_alpha ? 4 : 3) // the rows libpng writes
            || ! read_rows (reader.png, reader.info, pixels, header.has_alpha, header.passes))
            return {};
    }
    return image;
}
