#include "processor/resources/PackJpegDecoder.h"

#include "processor/resources/PackImageAllocation.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace
{
/** libjpeg's errors end in a long jump back to the setjmp of the reading function; its
    warnings (data it finds corrupt and reads on past) are noted. */
struct error_handler_t
{
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool corrupt = false;
};

[[noreturn]] void jump_back (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<error_handler_t*> (info->err)->jump, 1);
}

void note_warning (j_common_ptr info, int level)
{
    if (level < 0)
        reinterpret_cast<error_handler_t*> (info->err)->corrupt = true;
}

void say_nothing (j_common_ptr) {}

/** Feeds libjpeg from the stream, a buffer at a time. At the end of the data it gives an
    end-of-image marker, as libjpeg's own sources do, and notes that the data broke off. */
struct stream_source_t
{
    jpeg_source_mgr manager; // first, so that libjpeg's pointer to it is a pointer to this
    juce::InputStream* stream = nullptr;
    bool broke_off = false;
    JOCTET buffer[4096];
};

void start_reading (j_decompress_ptr) {}

boolean fill_buffer (j_decompress_ptr info)
{
    auto& source = *reinterpret_cast<stream_source_t*> (info->src);
    int count = source.broke_off ? 0 : source.stream->read (source.buffer, static_cast<int> (sizeof (source.buffer)));
    if (count <= 0)
    {
        source.broke_off = true;
        source.buffer[0] = 0xff;
        source.buffer[1] = JPEG_EOI;
        count = 2;
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = static_cast<size_t> (count);
    return TRUE;
}

void skip (j_decompress_ptr info, long count)
{
    auto& source = *reinterpret_cast<stream_source_t*> (info->src);
    while (count > static_cast<long> (source.manager.bytes_in_buffer))
    {
        if (source.broke_off)
            return; // leave the end marker to be read
        count -= static_cast<long> (source.manager.bytes_in_buffer);
        fill_buffer (info);
    }
    if (count > 0)
    {
        source.manager.next_input_byte += count;
        source.manager.bytes_in_buffer -= static_cast<size_t> (count);
    }
}

void stop_reading (j_decompress_ptr) {}

/** A decompressor reading from the stream, destroyed at the end of the scope. */
struct jpeg_reader_t
{
    explicit jpeg_reader_t (juce::InputStream& stream)
    {
        jpeg_std_error (&errors.manager);
        errors.manager.error_exit = jump_back;
        errors.manager.emit_message = note_warning;
        errors.manager.output_message = say_nothing;
        info.err = &errors.manager;

        source.stream = &stream;
        source.manager.init_source = start_reading;
        source.manager.fill_input_buffer = fill_buffer;
        source.manager.skip_input_data = skip;
        source.manager.resync_to_restart = jpeg_resync_to_restart;
        source.manager.term_source = stop_reading;
    }
    ~jpeg_reader_t() { jpeg_destroy_decompress (&info); } // also after a failed creation
    jpeg_reader_t (const jpeg_reader_t&) = delete;
    jpeg_reader_t& operator= (const jpeg_reader_t&) = delete;

    bool Sound() const noexcept { return ! errors.corrupt && ! source.broke_off; }

    jpeg_decompress_struct info {};
    error_handler_t errors {};
    stream_source_t source {};
};

// The two functions below call libjpeg, which reports errors by a long jump back to their
// setjmp: they hold no object with a destructor, so nothing is skipped by the jump.

/** Reads the header, refuses a size beyond the pack's and starts decoding as JUCE's loader
    does: RGB output, everything else as libjpeg's defaults. `row` gets a row buffer. */
bool start_decoding (jpeg_reader_t& reader, JSAMPROW& row)
{
    auto& info = reader.info;
    if (setjmp (reader.errors.jump) != 0)
        return false;

    jpeg_create_decompress (&info);
    info.src = &reader.source.manager;
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_calc_output_dimensions (&info);
    if (! pack_image_size_allowed (info.output_width, info.output_height))
        return false;

    info.out_color_space = JCS_RGB;
    row = (*info.mem->alloc_sarray) (reinterpret_cast<j_common_ptr> (&info), JPOOL_IMAGE, info.output_width * 3, 1)[0];
    jpeg_start_decompress (&info);
    return info.output_components == 3 && reader.Sound();
}

bool read_rows (jpeg_reader_t& reader, const juce::Image::BitmapData& pixels, JSAMPROW row)
{
    if (setjmp (reader.errors.jump) != 0)
        return false;

    for (int y = 0; y < pixels.height; ++y)
    {
        if (jpeg_read_scanlines (&reader.info, &row, 1) != 1 || ! reader.Sound())
            return false;
        const JSAMPLE* source = row;
        auto* dest = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, source += 3, dest += pixels.pixelStride)
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, source[0], source[1], source[2]);
    }

    jpeg_finish_decompress (&reader.info);
    return reader.Sound();
}
} // namespace

juce::Image decode_pack_jpeg (juce::InputStream& stream)
{
    jpeg_reader_t reader (stream);
    JSAMPROW row = nullptr;
    if (! start_decoding (reader, row))
        return {};

    auto image = allocate_pack_image (juce::Image::RGB, reader.info.output_width, reader.info.output_height, false);
    if (image.isNull())
        return {};
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        if (pixels.pixelStride != 3 || ! read_rows (reader, pixels, row))
            return {};
    }
    return image;
}
