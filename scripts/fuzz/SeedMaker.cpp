// Seeds for the pack picture fuzzer, from the pack this build drew: a small piece of each of
// its S pictures written as every PNG kind (interlaced too) and several JPEG kinds, one of its
// pictures as it is, and a few pictures the decoder refuses.
#include "DamagedPacks.h"
#include "PictureWriters.h"

#include <iostream>

namespace
{
/** The piece's pixels as samples of the kind's channels. */
picture_writers::sample_t SamplesFor (const picture_writers::png_kind_t& kind, const juce::Image& piece)
{
    // The sampler for the piece's red, green, blue and alpha channels. The lambda copies both it
    // and the kind, so it does not depend on this function's locals after the function returns.
    const auto rgba = damaged_packs::SamplesOf (piece);
    return [kind, rgba] (int x, int y, int c, int maxSample)
    {
        // The plain mean of the three colour channels at the requested depth, truncated. For
        // example, 30, 61 and 90 give 60.
        const int grey = (rgba (x, y, 0, maxSample) + rgba (x, y, 1, maxSample) + rgba (x, y, 2, maxSample)) / 3;
        switch (kind.colour_type)
        {
            case PNG_COLOR_TYPE_GRAY: return grey;
            case PNG_COLOR_TYPE_GRAY_ALPHA: return c == 0 ? grey : rgba (x, y, 3, maxSample);
            // A palette index comes from a weighted sum of the 8-bit channels, folded into the
            // index range. For example, 10, 20 and 30 give 70 + 60 + 30 = 160, and with a
            // maxSample of 15 that is 160 % 16 = 0.
            case PNG_COLOR_TYPE_PALETTE: return (rgba (x, y, 0, 255) * 7 + rgba (x, y, 1, 255) * 3 + rgba (x, y, 2, 255)) % (maxSample + 1);
            // The colour and colour-with-alpha kinds take channel c of the piece as it is.
            default: return rgba (x, y, c, maxSample);
        }
    };
}
} // namespace

int main (int argc, char** argv)
{
    // A usage error exits with 2; every other failure exits with 1.
    if (argc != 3)
    {
        std::cerr << "usage: zelth_fuzz_seeds <zelth.pak> <seed folder>\n";
        return 2;
    }
    const juce::File pack (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File seeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! seeds.createDirectory())
        return 1;

    int written = 0;
    auto write = [&] (const juce::String& name, const juce::MemoryBlock& data)
    {
        // Spaces, commas and slashes in the name become underscores, so each seed is one plain
        // file in the folder. For example, "a b,c/d" becomes "a_b_c_d".
        const auto file = seeds.getChildFile (name.replaceCharacters (" ,/", "___"));
        // Empty data writes nothing, and neither empty data nor a failed write counts as a seed.
        if (data.getSize() > 0 && file.replaceWithData (data.getData(), data.getSize()))
            ++written;
    };

    constexpr int width = 32, height = 24;
    for (const auto& entry : damaged_packs::Entries (pack))
    {
        // Only the S group's entries are used.
        if (! entry.path.starts_with ("S/"))
            continue;
        const auto picture = damaged_packs::DecodeSound (entry.data);
        if (picture.isNull())
            continue;
        // The piece is the centred 32 by 24 area. For a 432 by 540 picture it starts at (200,
        // 258). The copy gives the piece pixels of its own, apart from the whole picture's.
        const auto piece = picture.getClippedImage ({ (picture.getWidth() - width) / 2, (picture.getHeight() - height) / 2, width, height })
                               .createCopy();
        // The file name without folder or extension, so "S/ui.png" gives "ui".
        const auto name = juce::File (entry.path).getFileNameWithoutExtension();
        for (const auto& kind : picture_writers::EveryPngKind())
            write (name + " " + kind.label + ".png", picture_writers::WritePng (kind, width, height, SamplesFor (kind, piece)));
        for (const auto& kind : picture_writers::SomeJpegKinds())
            write (name + " " + kind.label + ".jpg", picture_writers::WriteJpeg (kind, width, height, damaged_packs::SamplesOf (piece)));
        if (entry.path == "S/logo.png")
            write ("pack S logo.png", entry.data);
    }
    // These two seeds do not depend on the pack.
    write ("declares a million square.png", damaged_packs::PngDeclaring (1000000, 1000000, 2));
    write ("zero-wide image.gif", damaged_packs::Gif (0));

    std::cout << written << " seeds in " << seeds.getFullPathName() << "\n";
    // The run succeeds only if at least one seed was written.
    return written > 0 ? 0 : 1;
}
