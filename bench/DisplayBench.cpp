// Cost of one paint of the animated display at the three picture sizes (0.5x, 1x and 1.5x of
// the 768 x 576 design units it covers): the picture alone, the picture with its overlay as
// the screen draws it, and the info text shown when both mixes are at zero.
#include "editor/display/ScreenGraphics.h"
#include "editor/EditorTables.h"
#include "editor/widgets/Screen.h"
#include "processor/ZelthAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
/** A processor whose log and settings files go to a scratch folder. */
struct display_bench_instance_t
{
    display_bench_instance_t()
    {
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<ZelthAudioProcessor>();
        processor->GetErrors().Clear();
    }
    ~display_bench_instance_t()
    {
        processor.reset();
        ::unsetenv ("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }

    void Set (const char* id, float plainValue)
    {
        auto* parameter = processor->GetValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-bench", "", false);
    std::unique_ptr<ZelthAudioProcessor> processor;
};

float scale_of (int resolution)
{
    return 0.5f * static_cast<float> (resolution + 1);
}

/** Arguments: resolution (0, 1, 2) and whether the mixes are up (1: dots, disc, years,
    switch) or both at zero (0: the info text). */
void BM_DisplayPaint (benchmark::State& state)
{
    display_bench_instance_t instance;
    const bool mixesUp = state.range (1) != 0;
    instance.Set ("chorus.mix", mixesUp ? 70.0f : 0.0f);
    instance.Set ("reverb.mix", mixesUp ? 40.0f : 0.0f);
    instance.Set ("chorus.mode", 0.3f);
    instance.processor->graphics.Update (instance.processor.get(), false);

    const float scale = scale_of (static_cast<int> (state.range (0)));
    const juce::Rectangle<int> area { 0, 0, juce::roundToInt (768.0f * scale), juce::roundToInt (576.0f * scale) };
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        instance.processor->graphics.Paint (g, area, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
BENCHMARK (BM_DisplayPaint)->ArgsProduct ({ { 0, 1, 2 }, { 1, 0 } })->Unit (benchmark::kMicrosecond);

/** The screen's whole paint: the picture with the mixes up and the overlay over it. */
void BM_ScreenPaint (benchmark::State& state)
{
    display_bench_instance_t instance;
    instance.Set ("chorus.mix", 70.0f);
    instance.Set ("reverb.mix", 40.0f);
    instance.Set ("chorus.mode", 0.3f);

    const int resolution = static_cast<int> (state.range (0));
    const float scale = scale_of (resolution);
    const auto& def = screen_table.at ("chorus.s");
    const juce::Rectangle<float> rect { def.rect.x * scale, def.rect.y * scale, def.rect.width * scale,
                                        def.rect.height * scale };
    // A stand-in for the "ui" picture: opaque around the screen's window, as the real one is.
    juce::Image ui (juce::Image::ARGB, juce::roundToInt (864.0f * scale), juce::roundToInt (1080.0f * scale), true);
    ui.clear (ui.getBounds(), juce::Colour (0xff181818));
    ui.clear (rect.reduced (8.0f * scale).toNearestInt());

    using namespace std::placeholders;
    const auto& drawing = screen_graphics_table.at ("chorus.s");
    auto* graphics = &instance.processor->graphics;
    auto* processor = instance.processor.get();
    Screen screen ("chorus.s", def.label, true, [] (const std::string&, bool) {},
                   std::bind (drawing.update, graphics, processor, _1), std::bind (drawing.paint, graphics, _1, _2, _3));
    screen.SetImages ({ { resolution, ui } }, { { resolution, rect } }, { { resolution, 1.0f / scale } });
    screen.setBounds (rect.getSmallestIntegerContainer());
    screen.SetDesignRect (rect);
    screen.SetResolution (resolution);
    screen.UpdateDisplay();

    juce::Image image (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        screen.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
BENCHMARK (BM_ScreenPaint)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
} // namespace
