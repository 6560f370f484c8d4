#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <utility>
#include <vector>

/** Helpers that write real image packs (ZIP archives) for the loader to read. */
namespace pack_files
{
/** PNG data of a w x h picture filled with one colour. */
inline juce::MemoryBlock Png (int w, int h, juce::Colour colour = juce::Colours::orange)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock Text (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

struct entry_t
{
    std::string path;
    juce::MemoryBlock data;
    int compression = 0; // 0 stored, 9 deflated
};

/** Writes the entries, in this order, as a ZIP archive. */
inline juce::File Write (const juce::File& file, const std::vector<entry_t>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (e.data, true), e.compression, e.path, juce::Time());
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

/** The pack the build draws, next to the test programs. */
inline juce::File BuiltPack()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("Resources")
        .getChildFile ("zelth.pak");
}
} // namespace pack_files
