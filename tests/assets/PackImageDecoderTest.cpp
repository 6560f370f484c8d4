// The pack's images are decoded row by row, straight into their final images: the result
// must be exactly what JUCE's image loader gives for the same data.
#include "processor/resources/PackImageDecoder.h"

#include "PackFiles.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** Same validity, format, size, every pixel byte and the loader's alpha property. */
::testing::AssertionResult SameImage (const juce::Image& decoded, const juce::Image& expected)
{
    if (decoded.isValid() != expected.isValid())
        return ::testing::AssertionFailure() << "valid " << decoded.isValid() << ", JUCE's " << expected.isValid();
    if (! expected.isValid())
        return ::testing::AssertionSuccess();
    if (decoded.getFormat() != expected.getFormat() || decoded.getWidth() != expected.getWidth()
        || decoded.getHeight() != expected.getHeight())
        return ::testing::AssertionFailure() << "format " << decoded.getFormat() << " " << decoded.getWidth() << "x"
                                             << decoded.getHeight() << ", JUCE's " << expected.getFormat() << " "
                                             << expected.getWidth() << "x" << expected.getHeight();
    if (decoded.getProperties()->getWithDefault ("originalImageHadAlpha", -1)
        != expected.getProperties()->getWithDefault ("originalImageHadAlpha", -1))
        return ::testing::AssertionFailure() << "originalImageHadAlpha differs";

    const juce::Image::BitmapData a (decoded, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
    const auto rowBytes = static_cast<size_t> (a.width * a.pixelStride);
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), rowBytes) != 0)
            return ::testing::AssertionFailure() << "pixels differ in row " << y;
    return ::testing::AssertionSuccess();
}

juce::Image Decoded (const juce::MemoryBlock& data)
{
    juce::MemoryInputStream stream (data, false);
    return decode_pack_image (stream);
}

juce::Image DecodedByJuce (const juce::MemoryBlock& data)
{
    juce::MemoryInputStream stream (data, false);
    return juce::ImageFileFormat::loadFrom (stream);
}

struct png_kind_t
{
    const char* label;
    int colour_type;
    int bit_depth;
    bool transparency; // a tRNS chunk
    bool interlaced;
};

void append_to_block (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, length);
}

/** A 37 x 23 picture of this kind with every sample different from its neighbours. */
juce::MemoryBlock WritePng (const png_kind_t& kind)
{
    constexpr int width = 37, height = 23;
    juce::MemoryBlock out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }
    png_set_write_fn (png, &out, append_to_block, nullptr);
    png_set_IHDR (png, info, width, height, kind.bit_depth, kind.colour_type,
                  kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);

    const int maxSample = (1 << kind.bit_depth) - 1;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE)
    {
        for (int i = 0; i <= maxSample; ++i)
        {
            palette.push_back ({ static_cast<png_byte> (i * 53), static_cast<png_byte> (255 - i * 31), static_cast<png_byte> (i * 97) });
            alphas.push_back (static_cast<png_byte> (i * 71));
        }
        png_set_PLTE (png, info, palette.data(), static_cast<int> (palette.size()));
    }
    png_color_16 transparent {};
    transparent.gray = static_cast<png_uint_16> (maxSample / 3);
    transparent.red = transparent.green = transparent.blue = static_cast<png_uint_16> (maxSample / 3);
    if (kind.transparency)
        png_set_tRNS (png, info, alphas.empty() ? nullptr : alphas.data(), static_cast<int> (alphas.size()), &transparent);

    const int channels = png_get_channels (png, info);
    const int bitsPerPixel = channels * kind.bit_depth;
    std::vector<std::vector<png_byte>> rows (height, std::vector<png_byte> (static_cast<size_t> ((width * bitsPerPixel + 7) / 8)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const int sample = (x * 7 + y * 13 + c * 29 + x * y) % (maxSample + 1);
                const int bit = (x * channels + c) * kind.bit_depth;
                auto* row = rows[static_cast<size_t> (y)].data();
                if (kind.bit_depth == 16)
                {
                    const int wide = (sample * 2654435761u) & 0xffff;
                    row[bit / 8] = static_cast<png_byte> (wide >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte> (wide & 0xff);
                }
                else
                {
                    row[bit / 8] |= static_cast<png_byte> (sample << (8 - kind.bit_depth - bit % 8));
                }
            }
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back (row.data());
    png_set_rows (png, info, rowPointers.data());
    png_write_png (png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct (&png, &info);
    return out;
}
} // namespace

TEST (PackImageDecoder, EveryImageOfTheBuiltPackAsJucesLoaderGivesIt)
{
    const auto pack = pack_files::BuiltPack();
    ASSERT_TRUE (pack.existsAsFile()) << pack.getFullPathName();
    juce::ZipFile archive (pack);
    int images = 0;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto path = archive.getEntry (i)->filename;
        if (! path.endsWithIgnoreCase (".png"))
            continue;
        // Through the pack's own (deflated) entry streams, as the loader reads them.
        const std::unique_ptr<juce::InputStream> ours (archive.createStreamForEntry (i));
        const std::unique_ptr<juce::InputStream> juces (archive.createStreamForEntry (i));
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (juces, nullptr);
        const auto decoded = decode_pack_image (*ours);
        EXPECT_TRUE (decoded.isValid()) << path;
        EXPECT_TRUE (SameImage (decoded, juce::ImageFileFormat::loadFrom (*juces))) << path;
        ++images;
    }
    EXPECT_GT (images, 0);
    RecordProperty ("images_compared", images);
}

TEST (PackImageDecoder, EveryKindOfPngAsJucesLoaderGivesIt)
{
    const std::vector<png_kind_t> kinds {
        { "grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false },
        { "grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false, false },
        { "grey 4 bits", PNG_COLOR_TYPE_GRAY, 4, false, false },
        { "grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, false },
        { "grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, false },
        { "grey 8 bits, transparent grey", PNG_COLOR_TYPE_GRAY, 8, true, false },
        { "grey 2 bits, transparent grey", PNG_COLOR_TYPE_GRAY, 2, true, false },
        { "grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false },
        { "grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false },
        { "RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false },
        { "RGB 16 bits", PNG_COLOR_TYPE_RGB, 16, false, false },
        { "RGB 8 bits, transparent colour", PNG_COLOR_TYPE_RGB, 8, true, false },
        { "RGB 16 bits, transparent colour", PNG_COLOR_TYPE_RGB, 16, true, false },
        { "RGBA 8 bits", PNG_COLOR_TYPE_RGBA, 8, false, false },
        { "RGBA 16 bits", PNG_COLOR_TYPE_RGBA, 16, false, false },
        { "palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false, false },
        { "palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, false, false },
        { "palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8, false, false },
        { "palette 8 bits with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, false },
        { "palette 2 bits with alphas", PNG_COLOR_TYPE_PALETTE, 2, true, false },
        { "RGBA 8 bits, interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true },
        { "palette 4 bits with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true },
    };
    for (const auto& kind : kinds)
    {
        const auto data = WritePng (kind);
        ASSERT_GT (data.getSize(), 0u) << kind.label;
        const auto decoded = Decoded (data);
        EXPECT_TRUE (decoded.isValid()) << kind.label;
        EXPECT_TRUE (SameImage (decoded, DecodedByJuce (data))) << kind.label;
    }
}

TEST (PackImageDecoder, OtherFormatsAndDataNoFormatKnowsAsJucesLoaderGivesThem)
{
    juce::Image picture (juce::Image::RGB, 40, 30, true, juce::SoftwareImageType());
    picture.clear ({ 5, 5, 20, 10 }, juce::Colours::teal);
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (picture, jpeg);

    struct row_t
    {
        const char* label;
        juce::MemoryBlock data;
        bool valid;
    };
    const std::vector<row_t> rows {
        { "JPEG data under a png name", jpeg.getMemoryBlock(), true },
        { "text", pack_files::Text ("not a picture at all, but long enough to read a header from"), false },
        { "nothing", {}, false },
    };
    for (const auto& row : rows)
    {
        const auto decoded = Decoded (row.data);
        EXPECT_EQ (decoded.isValid(), row.valid) << row.label;
        EXPECT_TRUE (SameImage (decoded, DecodedByJuce (row.data))) << row.label;
    }
}

TEST (PackImageDecoder, PngThatBreaksOffOrIsCorruptGivesANullImage)
{
    const auto whole = pack_files::Png (64, 48);
    ASSERT_TRUE (Decoded (whole).isValid());

    juce::MemoryBlock cut (whole.getData(), whole.getSize() / 2);
    EXPECT_FALSE (Decoded (cut).isValid()) << "cut in the middle";
    juce::MemoryBlock headerOnly (whole.getData(), 40);
    EXPECT_FALSE (Decoded (headerOnly).isValid()) << "no picture data";

    juce::MemoryBlock scrambled (whole);
    for (size_t i = 60; i < scrambled.getSize() - 20; i += 7)
        scrambled[i] = static_cast<char> (scrambled[i] ^ 0x5a);
    EXPECT_FALSE (Decoded (scrambled).isValid()) << "picture data changed";
}
