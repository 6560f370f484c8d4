// The pack's images are decoded row by row, straight into their final images: the result
// must be exactly what JUCE's image loader gives for the same data.
#include "processor/resources/PackImageDecoder.h"

#include "DamagedPacks.h"
#include "PackFiles.h"
#include "PictureWriters.h"
#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <png.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

/** A sound picture of that kind and size decodes, and exactly as JUCE's loader decodes it. */
void ExpectValidAsByJuce (const juce::MemoryBlock& data, const char* kind, int width, int height)
{
    SCOPED_TRACE (std::string (kind) + ", " + std::to_string (width) + " x " + std::to_string (height));
    ASSERT_GT (data.getSize(), 0u);
    const auto decoded = Decoded (data);
    EXPECT_TRUE (decoded.isValid());
    EXPECT_TRUE (SameImage (decoded, DecodedByJuce (data)));
}

/** A figure of /proc/self/status, in kB. */
long StatusKilobytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.starts_with (field))
            return std::stol (line.substr (field.size()));
    return -1;
}

/** In a child process: decodes with a few MiB of memory left in small pieces, then exits
    with 0 for a null image and 1 for a valid one. */
[[noreturn]] void DecodeWithLittleMemoryLeft (const juce::MemoryBlock& data)
{
    constexpr size_t piece = 64 << 10;
    std::vector<void*> taken;
    taken.reserve (1 << 20);

    std::ifstream statm ("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const auto room = static_cast<rlim_t> (pages) * static_cast<rlim_t> (::sysconf (_SC_PAGESIZE)) + (16u << 20);
    const rlimit limit { room, room };
    if (::setrlimit (RLIMIT_AS, &limit) != 0)
        std::_Exit (3);

    // Every free block the process holds and the address space left, then 4 MiB back for the
    // decoder's own small buffers: no large block can be had any more.
    while (taken.size() < taken.capacity())
        if (void* p = std::malloc (piece))
            taken.push_back (p);
        else
            break;
    for (size_t i = 0; i < 64 && ! taken.empty(); ++i)
    {
        std::free (taken.back());
        taken.pop_back();
    }
    std::_Exit (Decoded (data).isValid() ? 1 : 0);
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
    // Tiny interlaced pictures leave some of the seven passes empty.
    const std::vector<std::pair<int, int>> sizes { { 37, 23 }, { 1, 1 }, { 3, 2 }, { 2, 9 }, { 9, 4 } };
    for (const auto& kind : picture_writers::EveryPngKind())
        for (const auto& [width, height] : sizes)
            ExpectValidAsByJuce (picture_writers::WritePng (kind, width, height), kind.label, width, height);
}

TEST (PackImageDecoder, InterlacedPicturesOfThePackAsJucesLoaderGivesThem)
{
    const auto pack = pack_files::BuiltPack();
    ASSERT_TRUE (pack.existsAsFile()) << pack.getFullPathName();
    for (const auto& entry : damaged_packs::Entries (pack))
    {
        if (! entry.path.starts_with ("S/"))
            continue; // the smallest group has every kind of picture the pack holds
        const auto data = damaged_packs::Interlaced (entry.data);
        EXPECT_TRUE (SameImage (Decoded (data), DecodedByJuce (data))) << entry.path;
    }
}

TEST (PackImageDecoder, EveryKindOfJpegAsJucesLoaderGivesIt)
{
    for (const auto& kind : picture_writers::SomeJpegKinds())
        for (const auto& [width, height] : std::vector<std::pair<int, int>> { { 37, 23 }, { 1, 1 }, { 64, 48 } })
            ExpectValidAsByJuce (picture_writers::WriteJpeg (kind, width, height), kind.label, width, height);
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

    // GIF, JUCE's third format, is not read: its reader writes past its image on some damaged
    // headers (damaged_packs::Gif (0)), and the pack never holds one.
    const auto gif = damaged_packs::Gif (16);
    ASSERT_TRUE (DecodedByJuce (gif).isValid());
    EXPECT_FALSE (Decoded (gif).isValid());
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

TEST (PackImageDecoder, SizeLimitIsFourLargestBackgroundsAndHoldsEveryPictureOfThePack)
{
    const auto pack = pack_files::BuiltPack();
    ASSERT_TRUE (pack.existsAsFile()) << pack.getFullPathName();
    std::int64_t largest = 0;
    for (const auto& entry : damaged_packs::Entries (pack))
    {
        const auto image = Decoded (entry.data);
        ASSERT_TRUE (image.isValid()) << entry.path;
        const auto pixels = std::int64_t { image.getWidth() } * image.getHeight();
        largest = std::max (largest, pixels);
        if (entry.path == "L/ui.png")
            EXPECT_EQ (max_pack_image_pixels, 4 * pixels) << "the L background is " << image.getWidth() << " x " << image.getHeight();
    }
    EXPECT_LE (largest, max_pack_image_pixels / 2) << "keep room above the pack's largest picture";
    RecordProperty ("largest_picture_pixels", static_cast<int> (largest));
}

TEST (PackImageDecoder, DeclaredSizeBeyondTheLimitIsRefusedBeforeItsPixelDataIsRead)
{
    // What is read before the size is known: a PNG's signature, IHDR and the next chunk's
    // length and type; a JPEG's first buffer, which holds its markers up to the frame header.
    constexpr std::int64_t png_header = 8 + 25 + 8, jpeg_buffer = 4096;
    struct row_t
    {
        const char* label;
        juce::MemoryBlock data;
        std::int64_t read_at_most;
    };
    const std::vector<row_t> rows {
        { "PNG of 4096 x 4096", damaged_packs::PngDeclaring (4096, 4096, 2), png_header },
        { "PNG of 1000000 x 1000000", damaged_packs::PngDeclaring (1000000, 1000000, 2), png_header },
        { "PNG of 2592 x 3241", damaged_packs::PngDeclaring (2592, 3241, 2), png_header },
        { "JPEG of 4000 x 4000",
          damaged_packs::JpegDeclaring (picture_writers::WriteJpeg (picture_writers::SomeJpegKinds()[0], 640, 480), 4000, 4000),
          jpeg_buffer },
    };
    for (const auto& row : rows)
    {
        ASSERT_GT (static_cast<std::int64_t> (row.data.getSize()), row.read_at_most) << row.label;
        juce::MemoryInputStream stream (row.data, false);
        EXPECT_FALSE (decode_pack_image (stream).isValid()) << row.label;
        EXPECT_LE (stream.getPosition(), row.read_at_most) << row.label;
    }

    // Four L backgrounds' worth (2592 x 3240) is just within the limit.
    EXPECT_TRUE (Decoded (damaged_packs::PngDeclaring (2592, 3240, 3240)).isValid());
}

TEST (PackImageDecoder, ImageWhosePixelsCannotBeAllocatedGivesANullImage)
{
    // 4000 x 2000 pixels, within the limit, whose 24 or 32 MB the child cannot have.
    const auto data = damaged_packs::PngDeclaring (4000, 2000, 2000);
    ASSERT_TRUE (Decoded (data).isValid());
    const auto jpeg = picture_writers::WriteJpeg (picture_writers::SomeJpegKinds()[0], 4000, 2000);
    ASSERT_TRUE (Decoded (jpeg).isValid());

#if defined(ZELTH_THREAD_SANITIZER)
    // Its run-time maps its own memory as the program allocates and stops the program when it
    // cannot; the AddressSanitizer build checks the decoder's failed allocations instead.
    GTEST_SKIP() << "not run under ThreadSanitizer, which cannot work in a capped address space";
#endif
    for (const auto* picture : { &data, &jpeg })
        EXPECT_EXIT (DecodeWithLittleMemoryLeft (*picture), ::testing::ExitedWithCode (0), "");
}

TEST (PackImageDecoder, ChunkDeclaringGigabytesIsNeverReadIntoMemory)
{
    // Found by the fuzzer: a picture whose zTXt chunk declares 1.3 GB and holds two bytes, for
    // which libpng by itself allocates and clears a buffer of the declared size.
    const std::uint8_t found[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x20, 0x00, 0x00, 0x00, 0x18, 0x02, 0x03, 0x00, 0x00, 0x00, 0xe6, 0x3d, 0x17, 0xa7, 0x00, 0x00, 0x00,
        0x0c, 0x73, 0x42, 0x49, 0x54, 0x00, 0xff, 0x00, 0x37, 0xe0, 0x61, 0x6a, 0xc1, 0xc2, 0x00, 0x00, 0x00, 0x0d,
        0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x04, 0x7a, 0x54, 0x58, 0x74, 0x9d,
    };
    std::vector<std::pair<std::string, juce::MemoryBlock>> rows { { "the fuzzer's input", juce::MemoryBlock (found, sizeof (found)) } };
    // The same for every chunk libpng reads whole: a sound header, then the chunk declaring
    // almost 2 GiB with 16 bytes of it there.
    const auto sound = picture_writers::WritePng ({ "RGBA 8 bits", PNG_COLOR_TYPE_RGBA, 8, false, false }, 4, 4);
    for (const char* type : { "tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "pCAL", "sCAL", "eXIf" })
    {
        juce::MemoryBlock data (sound.getData(), damaged_packs::ihdr_crc + 4);
        juce::MemoryBlock chunk (8 + 16, true);
        damaged_packs::PutBigEndian (chunk, 0, 0x7ffffff0u);
        chunk.copyFrom (type, 4, 4);
        data.append (chunk.getData(), chunk.getSize());
        rows.push_back ({ type, data });
    }

    for (const auto& [label, data] : rows)
    {
        // The peak of the process's resident memory starts again from what it holds now.
        ASSERT_TRUE (std::ofstream ("/proc/self/clear_refs") << "5") << "no peak reset in this kernel";
        const auto before = StatusKilobytes ("VmRSS:");
        EXPECT_FALSE (Decoded (data).isValid()) << label;
        EXPECT_LT (StatusKilobytes ("VmHWM:") - before, 64 * 1024) << label << ": kB more at the peak";
    }
}
