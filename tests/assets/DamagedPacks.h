#pragma once

#include "PictureWriters.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

/** Image packs damaged in the ways a download, a disk or a careless edit damages files, each
    made from the pack this build drew, with what the loader must make of it. Shared by the
    loader's tests and the host's. */
namespace damaged_packs
{
// ---- PNG pieces --------------------------------------------------------------------------

constexpr size_t signature_bytes = 8;
constexpr size_t ihdr_data = signature_bytes + 8; // IHDR's 13 bytes follow its length and type
constexpr size_t ihdr_crc = ihdr_data + 13;

inline std::uint32_t Crc32 (const std::uint8_t* data, size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian (juce::MemoryBlock& data, size_t at, std::uint32_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        data[at + static_cast<size_t> (i)] = static_cast<char> (value >> (8 * (bytes - 1 - i)));
}

/** The IHDR chunk's checksum made to match its (changed) data, so libpng reads the field. */
inline void FixIhdrCrc (juce::MemoryBlock& png)
{
    const auto* bytes = static_cast<const std::uint8_t*> (png.getData());
    PutBigEndian (png, ihdr_crc, Crc32 (bytes + ihdr_data - 4, 4 + 13));
}

/** PNG data with one IHDR field (at `offset` into its 13 bytes, `bytes` long) set to `value`
    and the chunk's checksum made to match. */
inline juce::MemoryBlock WithIhdrField (juce::MemoryBlock png, size_t offset, std::uint32_t value, int bytes)
{
    PutBigEndian (png, ihdr_data + offset, value, bytes);
    FixIhdrCrc (png);
    return png;
}

inline juce::MemoryBlock Chunk (const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock chunk (12 + data.getSize(), true);
    PutBigEndian (chunk, 0, static_cast<std::uint32_t> (data.getSize()));
    chunk.copyFrom (type, 4, 4);
    chunk.copyFrom (data.getData(), 8, data.getSize());
    PutBigEndian (chunk, 8 + data.getSize(),
                  Crc32 (static_cast<const std::uint8_t*> (chunk.getData()) + 4, 4 + data.getSize()));
    return chunk;
}

/** A sound RGBA PNG that declares width x height but holds only `rows` rows of pixels. */
inline juce::MemoryBlock PngDeclaring (std::uint32_t width, std::uint32_t height, int rows)
{
    juce::MemoryBlock header (13, true);
    PutBigEndian (header, 0, width);
    PutBigEndian (header, 4, height);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zlib (compressed, 9); // a zlib stream, as PNG holds
        const std::vector<char> row (1 + static_cast<size_t> (width) * 4, 0);
        for (int y = 0; y < rows; ++y)
            zlib.write (row.data(), row.size());
    }
    juce::MemoryOutputStream png;
    png.write ("\x89PNG\r\n\x1a\n", signature_bytes);
    png << Chunk ("IHDR", header) << Chunk ("IDAT", compressed.getMemoryBlock()) << Chunk ("IEND", {});
    return png.getMemoryBlock();
}

/** The picture decoded by JUCE's loader (from a sound pack), for re-encoding. */
inline juce::Image DecodeSound (const juce::MemoryBlock& data)
{
    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

/** The picture's own pixels as samples (straight alpha, RGBA order) for the picture writers. */
inline picture_writers::sample_t SamplesOf (const juce::Image& image)
{
    return [image] (int x, int y, int c, int maxSample)
    {
        const auto colour = image.getPixelAt (x, y);
        const std::uint8_t values[4] { colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha() };
        return values[c] * maxSample / 255;
    };
}

/** The same picture written interlaced (Adam7), RGBA. */
inline juce::MemoryBlock Interlaced (const juce::MemoryBlock& png)
{
    const auto image = DecodeSound (png);
    return picture_writers::WritePng ({ "RGBA 8 bits, interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true },
                                      image.getWidth(), image.getHeight(), SamplesOf (image));
}

inline juce::MemoryBlock FirstPart (const juce::MemoryBlock& data, size_t size)
{
    return juce::MemoryBlock (data.getData(), std::min (size, data.getSize()));
}

/** A baseline JPEG of the picture. */
inline juce::MemoryBlock Jpeg (const juce::MemoryBlock& png)
{
    const auto image = DecodeSound (png);
    return picture_writers::WriteJpeg ({ "baseline 4:2:0", false, false, true, 0 }, image.getWidth(), image.getHeight(),
                                       SamplesOf (image));
}

/** JPEG data with the frame header's height and width set (the SOF0 marker's fields). */
inline juce::MemoryBlock JpegDeclaring (juce::MemoryBlock jpeg, std::uint16_t width, std::uint16_t height)
{
    const auto* bytes = static_cast<const std::uint8_t*> (jpeg.getData());
    for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            PutBigEndian (jpeg, i + 5, height, 2);
            PutBigEndian (jpeg, i + 7, width, 2);
            break;
        }
    return jpeg;
}

/** A GIF of 16 x 16 pixels whose image is `imageWidth` x 16, with 200 pixels of data. At width
    0 JUCE's GIF reader, which wraps its rows at the image's width, writes on past its memory. */
inline juce::MemoryBlock Gif (std::uint8_t imageWidth)
{
    juce::MemoryOutputStream gif;
    const std::uint8_t header[] = {
        'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0x80, 0, 0, // screen 16 x 16, a 2-colour table
        0, 0, 0, 255, 255, 255,                                  // the table
        ',', 0, 0, 0, 0, imageWidth, 0, 16, 0, 0,                // an image at 0,0 of imageWidth x 16
        2, 151,                                                  // 2-bit codes, a block of 151 bytes
    };
    gif.write (header, sizeof (header));
    // LZW codes of 3 bits: a clear code then pixel 0, 200 times over, then the end code.
    const std::uint8_t clearThenZeroTwice[] = { 4, 65, 16 };
    for (int i = 0; i < 50; ++i)
        gif.write (clearThenZeroTwice, sizeof (clearThenZeroTwice));
    const std::uint8_t end[] = { 5, 0, ';' };
    gif.write (end, sizeof (end));
    return gif.getMemoryBlock();
}

// ---- ZIP pieces --------------------------------------------------------------------------

struct entry_t
{
    std::string path;
    juce::MemoryBlock data;
};

/** The entries of a pack in archive order. */
inline std::vector<entry_t> Entries (const juce::File& pack)
{
    std::vector<entry_t> entries;
    juce::ZipFile archive (pack);
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (i));
        juce::MemoryBlock data;
        if (stream != nullptr)
            stream->readIntoMemoryBlock (data);
        entries.push_back ({ archive.getEntry (i)->filename.toStdString(), std::move (data) });
    }
    return entries;
}

/** The entries as a ZIP archive of stored entries, in this order. */
inline juce::MemoryBlock Zip (const std::vector<entry_t>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (e.data, true), 0, e.path, juce::Time (2025, 0, 1, 0, 0, 0, 0, false));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

inline std::uint32_t LittleEndian (const juce::MemoryBlock& data, size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t> (data[at + static_cast<size_t> (i)]);
    return value;
}

inline void PutLittleEndian (juce::MemoryBlock& data, size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data[at + static_cast<size_t> (i)] = static_cast<char> (value >> (8 * i));
}

/** Where an entry's records sit in the archive (JUCE writes no archive comment). */
struct record_t
{
    size_t central = 0; // its central directory record
    size_t local = 0;   // its local header
};

inline record_t Record (const juce::MemoryBlock& zip, int index)
{
    const size_t end = zip.getSize() - 22;
    size_t central = LittleEndian (zip, end + 16, 4);
    for (int i = 0; i < index; ++i)
        central += 46 + LittleEndian (zip, central + 28, 2) + LittleEndian (zip, central + 30, 2) + LittleEndian (zip, central + 32, 2);
    return { central, LittleEndian (zip, central + 42, 4) };
}

// ---- The cases ---------------------------------------------------------------------------

using entry_damage_t = std::function<juce::MemoryBlock (const juce::MemoryBlock& png)>;

struct case_t
{
    std::string name; // a test name
    std::function<juce::MemoryBlock (const juce::File& pack)> make;
    std::set<std::string> damaged; // entries that no longer decode; every other one does
    bool unreadable = false;       // no entries at all: the pack itself is broken
};

/** The pack with `damage` done to the data of the entries at `paths`. */
inline std::function<juce::MemoryBlock (const juce::File&)> DamageEntries (std::set<std::string> paths, entry_damage_t damage)
{
    return [paths, damage] (const juce::File& pack)
    {
        auto entries = Entries (pack);
        for (auto& e : entries)
            if (paths.count (e.path) != 0)
                e.data = damage (e.data);
        return Zip (entries);
    };
}

/** The pack with `damage` done to its archive bytes. */
inline std::function<juce::MemoryBlock (const juce::File&)> DamageArchive (std::function<void (juce::MemoryBlock&)> damage)
{
    return [damage] (const juce::File& pack)
    {
        auto zip = Zip (Entries (pack));
        damage (zip);
        return zip;
    };
}

/** `bits` distinct bits changed among the signature and IHDR (its first 33 bytes), where any
    change of up to three bits breaks the picture: the signature, the chunk's length or type, or
    its data, which its checksum then no longer matches. */
inline juce::MemoryBlock BitsChangedInHeader (juce::MemoryBlock png, std::mt19937& random, int bits)
{
    std::set<int> chosen;
    std::uniform_int_distribution<int> bit (0, static_cast<int> (ihdr_crc + 4) * 8 - 1);
    while (static_cast<int> (chosen.size()) < bits)
        chosen.insert (bit (random));
    for (int b : chosen)
        png[static_cast<size_t> (b / 8)] = static_cast<char> (png[static_cast<size_t> (b / 8)] ^ (1 << (b % 8)));
    return png;
}

/** A few pictures, picked by the seed, each with three bits of its header changed. */
inline case_t HeaderBitsCase (unsigned seed, const std::vector<std::string>& paths)
{
    std::mt19937 random (seed);
    std::set<std::string> picked;
    const auto count = std::min<size_t> (paths.size(), std::uniform_int_distribution<size_t> (1, 3) (random));
    while (picked.size() < count)
        picked.insert (paths[std::uniform_int_distribution<size_t> (0, paths.size() - 1) (random)]);
    return { "header_bits_seed_" + std::to_string (seed),
             [picked, seed] (const juce::File& pack)
             {
                 std::mt19937 bits (seed * 7919u);
                 auto entries = Entries (pack);
                 for (auto& e : entries)
                     if (picked.count (e.path) != 0)
                         e.data = BitsChangedInHeader (e.data, bits, 3);
                 return Zip (entries);
             },
             picked };
}

/** Every case, made from a pack whose entries are at `paths` in archive order (the first
    is S/ui.png, the first picture of the pack). */
inline std::vector<case_t> Cases (const std::vector<std::string>& paths)
{
    const std::string first = paths.front();
    const std::string logo = "L/logo.png";
    const std::string strip = "L/chorus.mix.png";

    auto field = [&] (const char* name, size_t offset, std::uint32_t value, int bytes) -> case_t
    {
        return { std::string ("ihdr_") + name,
                 DamageEntries ({ logo }, [=] (const juce::MemoryBlock& png) { return WithIhdrField (png, offset, value, bytes); }),
                 { logo } };
    };
    auto flip = [] (size_t at, int mask)
    {
        return [=] (const juce::MemoryBlock& png)
        {
            auto changed = png;
            changed[at] = static_cast<char> (changed[at] ^ mask);
            return changed;
        };
    };

    std::vector<case_t> cases {
        { "signature_first_byte_bit", DamageEntries ({ first }, flip (0, 0x01)), { first } },
        { "signature_letter_changed", DamageEntries ({ first }, flip (1, 0x02)), { first } },
        { "signature_line_end_bit", DamageEntries ({ logo }, flip (5, 0x10)), { logo } },
        field ("width_zero", 0, 0, 4),
        field ("width_beyond_png_limit", 0, 0x80000000u, 4),
        field ("height_zero", 4, 0, 4),
        field ("bit_depth_invalid", 8, 3, 1),
        field ("bit_depth_sixteen", 8, 16, 1),
        field ("colour_type_invalid", 9, 5, 1),
        field ("compression_method_invalid", 10, 1, 1),
        field ("filter_method_invalid", 11, 1, 1),
        field ("interlace_method_invalid", 12, 2, 1),
        field ("interlace_flag_on_a_plain_picture", 12, 1, 1),
        field ("width_and_height_a_million", 0, 1000000u, 4),
        { "ihdr_byte_changed_checksum_kept", DamageEntries ({ logo }, flip (ihdr_data + 2, 0x04)), { logo } },
        { "giant_declared_size_two_rows", DamageEntries ({ strip }, [] (const juce::MemoryBlock&) { return PngDeclaring (1000000, 1000000, 2); }),
          { strip } },
        { "beyond_the_pack_size_two_rows", DamageEntries ({ strip }, [] (const juce::MemoryBlock&) { return PngDeclaring (4096, 4096, 2); }),
          { strip } },
        { "interlaced_picture_cut_in_half",
          DamageEntries ({ logo }, [] (const juce::MemoryBlock& png) { const auto i = Interlaced (png); return FirstPart (i, i.getSize() / 2); }),
          { logo } },
        { "interlaced_picture_whole", DamageEntries ({ logo }, Interlaced), {} },
        { "picture_cut_after_its_header", DamageEntries ({ strip }, [] (const juce::MemoryBlock& png) { return FirstPart (png, 60); }), { strip } },
        { "picture_data_changed", DamageEntries ({ strip }, [] (const juce::MemoryBlock& png)
          {
              auto changed = png;
              for (size_t i = 100; i < changed.getSize() - 20; i += 997)
                  changed[i] = static_cast<char> (changed[i] ^ 0x5a);
              return changed;
          }), { strip } },
        { "jpeg_cut_in_half", DamageEntries ({ logo }, [] (const juce::MemoryBlock& png) { const auto j = Jpeg (png); return FirstPart (j, j.getSize() / 2); }),
          { logo } },
        { "jpeg_beyond_the_pack_size", DamageEntries ({ logo }, [] (const juce::MemoryBlock& png) { return JpegDeclaring (Jpeg (png), 4000, 4000); }),
          { logo } },
        { "gif_of_zero_width", DamageEntries ({ logo }, [] (const juce::MemoryBlock&) { return Gif (0); }), { logo } },
        { "first_entry_said_to_be_deflated", DamageArchive ([] (juce::MemoryBlock& zip) { PutLittleEndian (zip, Record (zip, 0).central + 10, 8, 2); }),
          { first } },
        { "entry_size_halved_in_the_directory", DamageArchive ([paths, strip] (juce::MemoryBlock& zip)
          {
              const auto index = static_cast<int> (std::find (paths.begin(), paths.end(), strip) - paths.begin());
              const auto at = Record (zip, index).central + 20;
              PutLittleEndian (zip, at, LittleEndian (zip, at, 4) / 2, 4);
          }), { strip } },
        { "local_header_name_length_changed", DamageArchive ([] (juce::MemoryBlock& zip) { PutLittleEndian (zip, Record (zip, 0).local + 26, 40, 2); }),
          { first } },
        { "local_header_signature_changed", DamageArchive ([] (juce::MemoryBlock& zip) { zip[Record (zip, 0).local + 2] = 9; }), { first } },
        { "archive_cut_in_half", DamageArchive ([] (juce::MemoryBlock& zip) { zip.setSize (zip.getSize() / 2); }), {}, true },
        { "archive_end_record_changed", DamageArchive ([] (juce::MemoryBlock& zip) { zip[zip.getSize() - 22] = 'X'; }), {}, true },
        { "not_an_archive", [] (const juce::File&) { return juce::MemoryBlock ("PK? no, a letter", 16); }, {}, true },
        { "empty_file", [] (const juce::File&) { return juce::MemoryBlock(); }, {}, true },
    };
    for (unsigned seed = 1; seed <= 6; ++seed)
        cases.push_back (HeaderBitsCase (seed, paths));
    return cases;
}

/** Writes the damaged pack as the file (empty data too, which `replaceWithData` would delete). */
inline bool WritePack (const juce::File& file, const juce::MemoryBlock& data)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    // An empty block has no data pointer, which write() must not be given.
    return out.openedOk() && (data.isEmpty() || out.write (data.getData(), data.getSize()))
           && (out.flush(), out.getStatus().wasOk());
}

/** The entry paths of a pack in archive order. */
inline std::vector<std::string> Paths (const juce::File& pack)
{
    std::vector<std::string> paths;
    juce::ZipFile archive (pack);
    for (int i = 0; i < archive.getNumEntries(); ++i)
        paths.push_back (archive.getEntry (i)->filename.toStdString());
    return paths;
}
} // namespace damaged_packs
