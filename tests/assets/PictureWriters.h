/*
 * Writes test pictures with libpng and libjpeg, returning each encoded file in a
 * juce::MemoryBlock. WritePng takes a png_kind_t and hands the libpng structs to
 * detail::write_png_rows, which sets the header, the palette, tRNS and optional ancillary chunks,
 * then packs the samples into rows. detail::append_to_block is the libpng write callback that
 * appends the output to the block. WriteJpeg fills an interleaved pixel buffer, sets up libjpeg
 * with a longjmp error handler (detail::jpeg_failure_t and jpeg_jump_back), and compresses into
 * libjpeg's memory destination. Both writers take their pixels from a sample_t callback, Pattern
 * by default, and return an empty block when the library reports an error.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <png.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <functional>
#include <vector>

#include <jpeglib.h>

/** Writes pictures of every PNG kind and several JPEG kinds with libpng and libjpeg directly
    (JUCE writes only 8-bit RGB(A) PNGs and baseline JPEGs), for the decoder's tests and the
    fuzzer's seeds. */
namespace picture_writers
{
/** A sample of channel `c` at (x, y), from 0 to `maxSample`. */
using sample_t = std::function<int (int x, int y, int c, int maxSample)>;

/** Every sample different from its neighbours. */
inline int Pattern (int x, int y, int c, int maxSample)
{
    // Example: x = 1, y = 2, c = 0, maxSample = 3 gives 7 + 26 + 0 + 2 = 35, and 35 % 4 = 3. The
    // modulo keeps every result within 0..maxSample.
    return (x * 7 + y * 13 + c * 29 + x * y) % (maxSample + 1);
}

// One PNG variant: its colour type and bit depth go straight into png_set_IHDR, and the flags
// choose the optional chunks and the interlacing.
struct png_kind_t
{
    const char* label;
    int colour_type;
    int bit_depth;
    // For palette pictures this writes one alpha per palette entry; for grey and RGB it writes a
    // single transparent colour at maxSample / 3.
    bool transparency; // a tRNS chunk
    bool interlaced;
    // Last and defaulted, so the five-value entries in EveryPngKind leave it false.
    bool ancillary = false; // gAMA, sBIT, bKGD, pHYs and tEXt chunks, which change no pixel
};

namespace detail
{
// libpng's write callback. Its I/O pointer is the MemoryBlock that WritePng registers with
// png_set_write_fn, so each chunk of the encoded stream is appended to that block in order.
inline void append_to_block (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, length);
}

inline void write_png_rows (png_structp png, png_infop info, const png_kind_t& kind, int width, int height, const sample_t& sample)
{
    // The header must come before png_get_channels below, which reads the channel count that
    // follows from the colour type set here.
    png_set_IHDR (png, info, static_cast<png_uint_32> (width), static_cast<png_uint_32> (height), kind.bit_depth,
                  kind.colour_type, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    // The largest sample at this depth: 1 for 1 bit, 3 for 2 bits, 255 for 8 bits and 65535 for 16
    // bits. For palette pictures it is also the largest palette index.
    const int maxSample = (1 << kind.bit_depth) - 1;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE)
    {
        // One palette entry and one alpha for every index the depth can hold (4 for 2 bits, 256
        // for 8 bits). The png_byte casts keep the low 8 bits of each product.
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
    if (kind.ancillary)
    {
        png_set_gAMA (png, info, 1.0 / 2.2);
        // The significant bits are 12 for 16-bit samples and 5 for every other depth, and all five
        // channels get the same value.
        const auto significant = static_cast<png_byte> (kind.bit_depth == 16 ? 12 : 5);
        png_color_8 bits { significant, significant, significant, significant, significant };
        png_set_sBIT (png, info, &bits);
        // The first field is the palette index, which libpng uses for bKGD on palette pictures.
        // Grey and RGB pictures use the mid value, maxSample / 2, set on the next line.
        png_color_16 background { 1, 0, 0, 0, 0 };
        background.red = background.green = background.blue = background.gray = static_cast<png_uint_16> (maxSample / 2);
        png_set_bKGD (png, info, &background);
        png_set_pHYs (png, info, 2835, 2835, PNG_RESOLUTION_METER);
        png_text text {};
        text.compression = PNG_TEXT_COMPRESSION_zTXt;
        text.key = const_cast<char*> ("Comment");
        text.text = const_cast<char*> ("gamma, significant bits and a background that change no pixel");
        png_set_text (png, info, &text, 1);
    }

    // 1 for grey and palette, 2 for grey with alpha, 3 for RGB and 4 for RGBA.
    const int channels = png_get_channels (png, info);
    const int bitsPerPixel = channels * kind.bit_depth;
    // Each row is zero-filled and rounded up to whole bytes. Example: width 5 at 2 bits and 1
    // channel is 10 bits, so (10 + 7) / 8 = 2 bytes.
    std::vector<std::vector<png_byte>> rows (static_cast<size_t> (height),
                                             std::vector<png_byte> (static_cast<size_t> ((width * bitsPerPixel + 7) / 8)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const int value = sample (x, y, c, maxSample);
                // The bit offset of this sample in its row. Samples are interleaved by channel,
                // and each sample is bit_depth bits wide.
                const int bit = (x * channels + c) * kind.bit_depth;
                auto* row = rows[static_cast<size_t> (y)].data();
                if (kind.bit_depth == 16)
                {
                    // 16-bit samples are stored big-endian, high byte first, as PNG requires.
                    row[bit / 8] = static_cast<png_byte> (value >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte> (value & 0xff);
                }
                else
                {
                    // Depths below 8 are packed from the most significant bit down, which is why
                    // the rows start zeroed. Example: 2 bits at x = 5 gives bit 10, so byte 1,
                    // shifted left by 8 - 2 - 2 = 4. A value above maxSample would spill into the
                    // neighbouring sample.
                    row[bit / 8] |= static_cast<png_byte> (value << (8 - kind.bit_depth - bit % 8));
                }
            }
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back (row.data());
    // rows, rowPointers, palette and alphas are locals that must still exist when png_write_png
    // runs, so the picture is written within this function.
    png_set_rows (png, info, rowPointers.data());
    png_write_png (png, info, PNG_TRANSFORM_IDENTITY, nullptr);
}
} // namespace detail

/** A width x height picture of this kind; 16-bit samples spread the pattern over the range. */
inline juce::MemoryBlock WritePng (const png_kind_t& kind, int width, int height, const sample_t& sample = Pattern)
{
    juce::MemoryBlock out;
    // The null error arguments keep libpng's default error handling, which longjmps back to the
    // setjmp below.
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // libpng jumps back here on any error. The structs are freed and an empty block is returned,
    // so a caller sees failure as an empty result.
    if (setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }
    png_set_write_fn (png, &out, detail::append_to_block, nullptr);
    // Used only for 16-bit kinds. The callback is called with a maximum of 255, and each result is
    // multiplied by a fixed constant, keeping the low 16 bits, so neighbouring values land far
    // apart in the 16-bit range.
    const sample_t spread = [&] (int x, int y, int c, int maxSample)
    {
        const int value = sample (x, y, c, std::min (maxSample, 255));
        return maxSample == 0xffff ? static_cast<int> ((static_cast<unsigned> (value) * 2654435761u) & 0xffff) : value;
    };
    detail::write_png_rows (png, info, kind, width, height, kind.bit_depth == 16 ? spread : sample);
    png_destroy_write_struct (&png, &info);
    return out;
}

/** Every colour type with the depths and transparency it can have, plain and interlaced. */
inline std::vector<png_kind_t> EveryPngKind()
{
    // Palette kinds stop at 8 bits, and grey is the only type with depths below 8, matching the
    // depths PNG allows for each colour type. The last three entries give the sixth value,
    // ancillary, as true.
    return {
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
        { "grey 1 bit, interlaced", PNG_COLOR_TYPE_GRAY, 1, false, true },
        { "grey 16 bits, transparent grey, interlaced", PNG_COLOR_TYPE_GRAY, 16, true, true },
        { "grey and alpha 8 bits, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true },
        { "RGB 8 bits, interlaced", PNG_COLOR_TYPE_RGB, 8, false, true },
        { "RGB 16 bits, transparent colour, interlaced", PNG_COLOR_TYPE_RGB, 16, true, true },
        { "RGBA 8 bits, interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true },
        { "RGBA 16 bits, interlaced", PNG_COLOR_TYPE_RGBA, 16, false, true },
        { "palette 2 bits, interlaced", PNG_COLOR_TYPE_PALETTE, 2, false, true },
        { "palette 4 bits with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true },
        { "RGBA 16 bits, gamma, background and text", PNG_COLOR_TYPE_RGBA, 16, false, false, true },
        { "palette 4 bits with alphas, gamma, background and text, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true, true },
        { "grey 8 bits, transparent grey, gamma, background and text", PNG_COLOR_TYPE_GRAY, 8, true, false, true },
    };
}

// One JPEG variant. For grey kinds the subsampled flag has no effect, because WriteJpeg only sets
// sampling factors for colour.
struct jpeg_kind_t
{
    const char* label;
    bool grey;
    bool progressive;
    bool subsampled; // chroma at half size both ways (4:2:0), else full size (4:4:4)
    int restart_rows; // a restart marker every so many rows of blocks, 0 none
};

inline std::vector<jpeg_kind_t> SomeJpegKinds()
{
    return {
        { "baseline 4:2:0", false, false, true, 0 },
        { "baseline 4:4:4", false, false, false, 0 },
        { "baseline grey", true, false, false, 0 },
        { "progressive 4:2:0", false, true, true, 0 },
        { "progressive grey", true, true, false, 0 },
        { "baseline 4:2:0 with restart markers", false, false, true, 1 },
    };
}

namespace detail
{
// manager comes first so that the jpeg_error_mgr pointer libjpeg holds in info->err can be cast
// back to the whole struct to reach jump.
struct jpeg_failure_t
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, which must not return, by jumping to WriteJpeg's setjmp.
[[noreturn]] inline void jpeg_jump_back (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<jpeg_failure_t*> (info->err)->jump, 1);
}
} // namespace detail

/** A width x height JPEG of this kind (quality 90); samples are taken with a maximum of 255. */
inline juce::MemoryBlock WriteJpeg (const jpeg_kind_t& kind, int width, int height, const sample_t& sample = Pattern)
{
    // Pixels are interleaved row-major, with 1 or 3 samples each. The callback's maximum is always
    // 255.
    const int channels = kind.grey ? 1 : 3;
    std::vector<JSAMPLE> pixels (static_cast<size_t> (width * height * channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[static_cast<size_t> ((y * width + x) * channels + c)] = static_cast<JSAMPLE> (sample (x, y, c, 255));

    jpeg_compress_struct info {};
    detail::jpeg_failure_t failure {};
    info.err = jpeg_std_error (&failure.manager);
    failure.manager.error_exit = detail::jpeg_jump_back;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // On a libjpeg error the compressor and any buffer that jpeg_mem_dest allocated are released,
    // and an empty block is returned.
    if (setjmp (failure.jump) != 0)
    {
        jpeg_destroy_compress (&info);
        std::free (buffer);
        return {};
    }
    jpeg_create_compress (&info);
    // libjpeg allocates buffer and grows it as it goes, then sets size once compression finishes.
    jpeg_mem_dest (&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION> (width);
    info.image_height = static_cast<JDIMENSION> (height);
    info.input_components = channels;
    info.in_color_space = kind.grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults needs in_color_space set first, and it resets the sampling factors,
    // quality and restart interval. Those are therefore set after it.
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, 90, TRUE);
    if (! kind.grey)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = kind.subsampled ? 2 : 1;
    if (kind.progressive)
        jpeg_simple_progression (&info);
    // A value of 0 writes no restart markers.
    info.restart_in_rows = kind.restart_rows;
    jpeg_start_compress (&info, TRUE);
    // libjpeg advances next_scanline for each row it accepts, so this loop feeds one row at a time
    // until the height is reached.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = pixels.data() + static_cast<size_t> (info.next_scanline) * static_cast<size_t> (width * channels);
        jpeg_write_scanlines (&info, &row, 1);
    }
    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    // The encoded bytes are copied into the MemoryBlock before libjpeg's buffer is freed.
    juce::MemoryBlock out (buffer, size);
    std::free (buffer);
    return out;
}
} // namespace picture_writers
