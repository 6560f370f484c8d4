// The widgets over the pictures the build draws, saved as screenshots for a look.
#include "editor/EditorTables.h"
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/SetBoundsContaining.h"
#include "editor/widgets/Tile.h"
#include "processor/Errors.h"
#include "processor/resources/Assets.h"

#include "LogCapture.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Both the image pack and the screenshots are found beside the running test executable, so the
// pack must be built into a Resources folder next to it.
juce::File BuildFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

// Multiplies every coordinate by scale, so with scale 1.5 the square 336,768,144,144 becomes
// 504,1152,216,216 in image pixels.
juce::Rectangle<float> Scaled (const design_rect_t& r, float scale)
{
    return juce::Rectangle<float> (r.x, r.y, r.width, r.height) * scale;
}

TEST (BuiltArt, TilesAndKnobsOverTheMediumSet)
{
    const auto pack = BuildFolder().getChildFile ("Resources").getChildFile ("zelth.pak");
    // Without a built pack the test is skipped rather than failed, so runs that have no art still
    // pass.
    if (! pack.existsAsFile())
        GTEST_SKIP() << "no built image pack at " << pack.getFullPathName();

    quillarbor::Errors errors;
    quillarbor::Assets set;
    set.LoadResolution (pack, 1, &errors);
    ASSERT_EQ (errors.Get(), 0);
    const auto& ui = set.FindImage ("ui", &errors);
    // For instance a 1296-pixel-wide "ui" image gives 1296 / 864 = 1.5, and every design rectangle
    // below is multiplied by that.
    const auto scale = (float) ui.getWidth() / 864.0f; // one image pixel per editor pixel
    ASSERT_EQ (errors.Get(), 0);

    std::vector<std::unique_ptr<Tile>> tiles;
    for (const auto& [name, def] : tile_table)
    {
        std::unordered_map<int, juce::Image> images;
        // A tile whose table entry names no image gets an empty map, so it is built with no
        // picture for resolution 1.
        if (! def.image.empty())
            images[1] = set.FindImage (def.image, &errors);
        // Hover and click callbacks are null, and the last callback always reports bypass as on,
        // so the bypass tile is drawn in its bypassed state.
        tiles.push_back (std::make_unique<Tile> (name, images, def.id, nullptr, nullptr, [] { return true; }));
        const auto rect = Scaled (def.rect, scale);
        set_bounds_containing (*tiles.back(), rect);
        tiles.back()->SetDesignRect (rect);
        // The capture lives only for this iteration; it swallows the line the background logs when
        // its image pixels and editor pixels differ.
        LogCapture quiet;
        tiles.back()->SetResolution (1, scale);
    }

    ImgKnob::HoverFunction hover = [] (const std::string&, bool) {};
    std::vector<std::unique_ptr<ImgKnob>> knobs;
    for (const auto& [name, def] : knob_table)
    {
        knobs.push_back (std::make_unique<ImgKnob> (name, true,
                                                    std::unordered_map<int, juce::Image> { { 1, set.FindImage (name, &errors) } },
                                                    &hover));
        auto& knob = *knobs.back();
        // chorus.mode gets a 0..1 range and the other knobs 0..100, so 0.3 and 62.5 put each knob
        // partway round its strip.
        knob.setRange (0.0, name == "chorus.mode" ? 1.0 : 100.0);
        knob.setValue (name == "chorus.mode" ? 0.3 : 62.5);
        knob.SetResolution (1, scale);
        // Knobs are placed by the square the table derives, not by their raw rectangle.
        const auto square = def.Square();
        knob.SetFloatBounds (Scaled ({ square.x, square.y, square.width, square.height }, scale));
    }
    // One check covers every knob's image lookup, because errors keeps counting across calls.
    ASSERT_EQ (errors.Get(), 0);

    // Hover the big mix knob so that it shows its value.
    auto& mix = *knobs[1];
    widget_test::WidgetWindow window ({ &mix });
    // Painting waits until JUCE reports the pointer over the knob, because the value text only
    // appears while it is hovered.
    ASSERT_TRUE (window.MovePointerTo (mix, { 10, 10 }, [&] { return mix.isMouseOverOrDragging(); }));

    juce::Image canvas (juce::Image::ARGB, ui.getWidth(), ui.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        // Each widget is painted at its own position straight onto the canvas, with no parent
        // component involved.
        const auto paintAt = [&g] (juce::Component& widget, juce::Point<int> at)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (at);
            g.reduceClipRegion (widget.getLocalBounds()); // as a parent clips its children
            widget.paintEntireComponent (g, true);
        };
        for (auto& tile : tiles)
            paintAt (*tile, tile->getPosition());
        for (auto& knob : knobs)
            paintAt (*knob, knob->getPosition());
    }
    const auto folder = BuildFolder().getChildFile ("screenshots");
    folder.createDirectory();
    const auto save = [&folder] (const juce::Image& image, const char* name)
    {
        juce::FileOutputStream out (folder.getChildFile (name));
        out.setPosition (0);
        // Rewinding and truncating means a shorter PNG fully replaces an older screenshot rather
        // than being written after its bytes.
        out.truncate();
        return juce::PNGImageFormat().writeImageToStream (image, out);
    };
    EXPECT_TRUE (save (canvas, "widgets_M.png"));
    // The hovered knob three times as large, to judge the value text.
    const auto knobArea = canvas.getClippedImage (mix.getBounds());
    EXPECT_TRUE (save (knobArea.rescaled (knobArea.getWidth() * 3, knobArea.getHeight() * 3), "widgets_M_knob_value.png"));
}
} // namespace
