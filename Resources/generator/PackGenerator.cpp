// Draws the editor's pictures in the three sizes of the image pack and writes the pack:
// a ZIP archive of PNG images, "S/", "M/" and "L/" for 50 %, 100 % and 150 % of the design.
// Run by the build: zelth_pack_generator <output zelth.pak>

#include "Artwork.h"
#include "PackContents.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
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

/** 81 frames of a knob, row by row in a 9 x 9 grid, each frame a square of 2 x radius. */
juce::Image DrawFilmStrip (const pack_contents::knob_t& knob, float scale)
{
    const int side = pack_contents::frames_per_side;
    const int frame = Pixels (2.0f * knob.radius, scale);
    juce::Image strip (juce::Image::ARGB, side * frame, side * frame, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int n = 0; n < side * side; ++n)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion ((n % side) * frame, (n / side) * frame, frame, frame);
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float) ((n % side) * frame), (float) ((n / side) * frame)));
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
    if (argc != 2)
    {
        std::cerr << "usage: zelth_pack_generator <output.pak>\n";
        return 2;
    }

    juce::ZipFile::Builder pack;
    for (const auto& group : pack_contents::groups)
    {
        const juce::String folder = juce::String (group.prefix) + "/";
        Add (pack, folder + "ui.png", Draw (pack_contents::design_width, pack_contents::design_height, group.scale, artwork::DrawBackground));
        Add (pack, folder + "logo.png", Draw (pack_contents::logo.w, pack_contents::logo.h, group.scale, artwork::DrawLogo));
        for (const auto& knob : pack_contents::knobs)
            Add (pack, folder + knob.name + ".png", DrawFilmStrip (knob, group.scale));
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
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
