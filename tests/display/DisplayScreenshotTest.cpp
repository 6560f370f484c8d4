/*
 * Renders the chorus.s display through the Screen widget, over the "ui" image from the built image
 * pack at three resolutions, and saves each rendering as a PNG beside the test executable. SetUp
 * loads the images and computes crops and units for each resolution. It also wires the screen's
 * update and paint callbacks to the processor's graphics through the screen_graphics_table entry.
 * Shoot sizes the screen for one resolution, refreshes the graphics, paints, saves and keeps the
 * result. The single test walks the display through parameter, bypass and error states, shooting
 * each, and checks one pixel of the last shot.
 */
#include "DisplayFixture.h"

#include "editor/display/ScreenGraphics.h"
#include "editor/EditorTables.h"
#include "editor/widgets/Screen.h"
#include "processor/Errors.h"
#include "processor/resources/Assets.h"

#include <functional>

namespace
{
// Both the image pack and the screenshots folder are found relative to the folder that holds the
// test executable, not the working directory.
juce::File build_folder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

/** The display as the editor shows it: the screen built as the editor builds it, over the
    "ui" images of the built image pack, its picture painted with the overlay on top. */
class DisplayScreenshots : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // Without the built pack there is nothing to draw over, so the test is skipped rather than
        // failed.
        const auto pack = build_folder().getChildFile ("Resources").getChildFile ("zelth.pak");
        if (! pack.existsAsFile())
            GTEST_SKIP() << "no built image pack at " << pack.getFullPathName();

        std::unordered_map<int, juce::Image> ui;
        std::map<int, juce::Rectangle<float>> crops;
        std::map<int, float> units;
        const auto& def = screen_table.at ("chorus.s");
        // Resolutions 0, 1 and 2 each get their own image, crop and unit entry, keyed by
        // resolution; Shoot later selects one of them.
        for (const int resolution : { 0, 1, 2 })
        {
            quillarbor::Assets set;
            set.LoadResolution (pack, resolution, &processor->GetErrors());
            const auto image = set.FindImage ("ui", &processor->GetErrors());
            // The image width over the 864-unit design width gives pixels per design unit; an
            // image 1728 pixels wide gives scale 2, so the screen's design rectangle is doubled
            // into the crop.
            const float scale = static_cast<float> (image.getWidth()) / 864.0f;
            ui[resolution] = image;
            crops[resolution] = { def.rect.x * scale, def.rect.y * scale, def.rect.width * scale, def.rect.height * scale };
            // units is the inverse of scale, design units per image pixel: 0.5 for that 1728-pixel
            // image.
            units[resolution] = 864.0f / static_cast<float> (image.getWidth());
        }
        // LoadResolution and FindImage report into the processor's error set, so a nonzero value
        // after the loop means some resolution gave no usable image.
        ASSERT_EQ (processor->GetErrors().Get(), 0) << "the pack lacks a \"ui\" image";

        using namespace std::placeholders;
        const auto& drawing = screen_graphics_table.at ("chorus.s");
        auto* graphics = &processor->graphics;
        // bind fixes the graphics object, and for update the processor, so the screen can call
        // these functions with only its own arguments.
        auto update = std::bind (drawing.update, graphics, processor.get(), _1);
        update (false);
        // The hover callback does nothing, since no hover is reported in these shots.
        screen = std::make_unique<Screen> ("chorus.s", def.label, true, [] (const std::string&, bool) {}, update,
                                           std::bind (drawing.paint, graphics, _1, _2, _3));
        screen->SetImages (ui, crops, units);
    }

    /** Paints the display at a resolution (scale of the 864-unit design) and saves it. */
    void Shoot (const char* name, bool mouseOver = false, int resolution = 1)
    {
        // Resolution r maps to scale (r + 1) / 2: 0 gives 0.5, 1 gives 1.0 and 2 gives 1.5 of the
        // design.
        const float scale = 0.5f * static_cast<float> (resolution + 1);
        const auto& def = screen_table.at ("chorus.s");
        const juce::Rectangle<float> design { def.rect.x * scale, def.rect.y * scale, def.rect.width * scale,
                                              def.rect.height * scale };
        // Component bounds are the design rectangle rounded outward to whole pixels, while the
        // exact fractional rectangle is passed on separately.
        screen->setBounds (design.getSmallestIntegerContainer());
        screen->SetDesignRect (design);
        screen->SetResolution (resolution);

        // The graphics are updated with the chosen hover flag first, so the shot shows the state
        // the test has just set.
        processor->graphics.Update (processor.get(), mouseOver);
        juce::Image shot (juce::Image::ARGB, screen->getWidth(), screen->getHeight(), true);
        {
            juce::Graphics g (shot);
            if (mouseOver)
            {
                // The pointer cannot hover in a test: lay the overlay over the picture by hand.
                processor->graphics.Paint (g, shot.getBounds(), true);
                // Opacity is reset to full so the overlay image is drawn opaque over the picture.
                g.setOpacity (1.0f);
                g.drawImageAt (screen->GetOverlays().at (resolution), 0, 0);
            }
            else
            {
                // Without hover the screen paints itself as a component, the path the editor
                // takes.
                screen->paintEntireComponent (g, false);
            }
        }

        const auto folder = build_folder().getChildFile ("screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (juce::String ("display_") + name + ".png");
        // The old file is deleted first because juce::FileOutputStream writes after any existing
        // content.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
        // The shot is kept so the test can read its pixels after Shoot returns.
        last = shot;
    }

    std::unique_ptr<Screen> screen;
    juce::Image last;
};
} // namespace

// Each state is set, shot, then reset, so every later shot starts from the idle values.
TEST_F (DisplayScreenshots, StatesOfTheDisplay)
{
    Set ("chorus.mix", 70.0f);
    Set ("reverb.mix", 40.0f);
    Set ("chorus.mode", 0.3f);
    Shoot ("idle");
    Shoot ("idle_small", false, 0);
    Shoot ("idle_large", false, 2);
    Shoot ("mouse_over", true);
    screen->SetOverlayEnabled (false); // "gfx_reduce": the picture alone
    Shoot ("reduced");
    screen->SetOverlayEnabled (true);

    Set ("chorus.invertedmono", 1.0f);
    Shoot ("mono_mode");
    Set ("chorus.invertedmono", 0.0f);

    Set ("bypass", 1.0f);
    Shoot ("bypassed");
    Set ("bypass", 0.0f);

    // The raised error gives the muted shot; Clear keeps it out of the shots that follow.
    processor->GetErrors().Raise (quillarbor::Errors::output_too_loud);
    Shoot ("muted");
    processor->GetErrors().Clear();

    Set ("chorus.mix", 0.0f);
    Set ("reverb.mix", 0.0f);
    Shoot ("mixes_zero");
    // The picture shows through the overlay's window: beside the text lies the display's own ground.
    EXPECT_EQ (last.getPixelAt (last.getWidth() / 8, last.getHeight() / 2).getARGB(), 0xff101010u);
}
