// Draws the editor's pictures in the three sizes of the image pack and writes the pack:
// a ZIP archive of PNG images, "S/", "M/" and "L/" for 50 %, 100 % and 150 % of the design.
// Run by the build: zelth_pack_generator <output zelth.pak> [screenshot folder]

#include "Artwork.h"
#include "PackContents.h"
#include "Screenshots.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{
int Pixels (float designUnits, float scale)
{
    return juce::roundToInt (designUnits * scale);
}

juce::Image Draw (float designWidth, float designHeight, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, Pixels (designWidth, scale), Pixels (designHeight, scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

/** 81 frames of a knob, row by row in a 9 x 9 grid, each frame a square of 2 x radius. Each
    frame starts as the piece of background under the knob, so the knob is opaque and seamless
    where the editor places it on whole pixels. */
juce::Image DrawFilmStrip (const knob_def_t& knob, const juce::Image& background, float scale)
{
    const int side = pack_contents::frames_per_side;
    const auto square = knob.Square();
    const int frame = Pixels (square.width, scale);
    const auto under = background.getClippedImage ({ Pixels (square.x, scale), Pixels (square.y, scale), frame, frame });

    juce::Image strip (juce::Image::ARGB, side * frame, side * frame, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int n = 0; n < side * side; ++n)
    {
        const int x = (n % side) * frame, y = (n / side) * frame;
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (x, y, frame, frame);
        g.drawImageAt (under, x, y);
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float) x, (float) y));
        artwork::DrawKnobFrame (g, knob, (float) n / (float) (side * side - 1));
    }
    return strip;
}

void Add (juce::ZipFile::Builder& pack, const juce::String& path, const juce::Image& image)
{
    auto png = std::make_unique<juce::MemoryOutputStream>();
    juce::PNGImageFormat().writeImageToStream (image, *png);
    // PNG data is already compressed: store it. A fixed time keeps the pack the same each build.
    pack.addEntry (new juce::MemoryInputStream (png->getMemoryBlock(), true), 0, path,
                   juce::Time (2025, 0, 1, 0, 0, 0, 0, false));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: zelth_pack_generator <output.pak> [screenshot folder]\n";
        return 2;
    }
    const auto here = juce::File::getCurrentWorkingDirectory();

    juce::ZipFile::Builder pack;
    for (const auto& group : pack_contents::groups)
    {
        const juce::String folder = juce::String (group.prefix) + "/";
        screenshots::pack_images_t images;
        images.ui = Draw (pack_contents::design_width, pack_contents::design_height, group.scale, artwork::DrawBackground);
        const auto logo = pack_contents::tile_rect ("logo");
        images.logo = Draw (logo.width, logo.height, group.scale, artwork::DrawLogo);
        Add (pack, folder + "ui.png", images.ui);
        Add (pack, folder + "logo.png", images.logo);
        for (const auto& [name, knob] : knob_table)
        {
            images.strips[name] = DrawFilmStrip (knob, images.ui, group.scale);
            Add (pack, folder + juce::String (name) + ".png", images.strips[name]);
        }

        if (argc == 3 && ! screenshots::Write (here.getChildFile (juce::String (argv[2])), group, images))
        {
            std::cerr << "cannot write the screenshots into " << argv[2] << "\n";
            return 1;
        }
    }

    const juce::File output (here.getChildFile (juce::String (argv[1])));
    output.getParentDirectory().createDirectory();
    const auto temporary = output.getSiblingFile (output.getFileName() + ".partial");
    {
        juce::FileOutputStream stream (temporary);
        if (! stream.openedOk() || ! stream.truncate().wasOk() || ! pack.writeToStream (stream, nullptr))
        {
            std::cerr << "cannot write " << temporary.getFullPathName() << "\n";
            return 1;
        }
    }
    if (! temporary.moveFileTo (output))
    {
        std::cerr << "cannot replace " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
