// The plug-in's editor as a host shows it: the built bundle's view embedded in a window,
// its size for each "scaling" choice, opening and closing while audio runs, and what it
// redraws when a parameter moves or nothing happens.
#include "HostEditorFixture.h"
#include "PluginHost.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace
{
// One parameter of EditorScaling: the "scaling" value written before the plug-in loads, the editor
// width and height expected for it, and the suffix used for the test name and the screenshot.
struct scaling_case_t
{
    int scaling;
    int width;
    int height;
    const char* name;
};

// googletest finds this overload through argument-dependent lookup and uses it to print the
// parameter, so a failing case reads as "percent_100" rather than as raw bytes.
void PrintTo (const scaling_case_t& c, std::ostream* os) { *os << "percent_" << c.name; }

class EditorScaling : public HostEditor, public ::testing::WithParamInterface<scaling_case_t>
{
};

TEST_P (EditorScaling, ViewSizeAtDisplayScaleOne)
{
    const auto& c = GetParam();
    // The setting is written before the plug-in is loaded and its editor opened, so the sizes
    // checked below belong to this choice.
    WriteSettings ({ { "scaling", c.scaling } });
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    HostWindow host (*plugin);
    ASSERT_NE (host.editor, nullptr);
    EXPECT_EQ (host.editor->getWidth(), c.width);
    EXPECT_EQ (host.editor->getHeight(), c.height);

    // What the user sees of it on this screen.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // Clipped to the primary display so that Capture reads only pixels on the screen: at 150 % the
    // editor is 1620 pixels tall and may run past the screen's edge.
    const auto shown = host.editor->getScreenBounds().getIntersection (screen);
    const auto picture = x_windows::Capture (shown);
    SaveScreenshot (picture, juce::String ("host-editor-scaling-") + c.name);

    // The picture is there: the display's dark face inside its frame, not an empty window.
    const auto inside_display = juce::Point<int> (c.width * 100 / 864, c.height * 400 / 1080);
    EXPECT_LT (picture.getPixelAt (inside_display.x, inside_display.y).getBrightness(), 0.3f);
    // The whole log is streamed into the message only when "Fatal error" is found.
    EXPECT_EQ (Log().indexOf ("Fatal error"), -1) << Log();
}

// Each size is the 100 % size of 864 by 1080 times 0.5, 1 or 1.5.
INSTANTIATE_TEST_SUITE_P (Choices, EditorScaling,
                          ::testing::Values (scaling_case_t { 1, 432, 540, "50" }, scaling_case_t { 2, 864, 1080, "100" },
                                             scaling_case_t { 3, 1296, 1620, "150" }));

/** Runs blocks of a sine through instances on a thread of its own, as a host's audio thread. */
class AudioThread
{
public:
    // Every instance is prepared at 48 kHz with blocks of 256, the buffer's length, before the
    // thread starts, so no block runs on an unprepared instance.
    explicit AudioThread (std::vector<juce::AudioPluginInstance*> plugins) : instances (std::move (plugins))
    {
        for (auto* p : instances)
            p->prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { Run(); });
    }

    // The loop sees running go false only between passes, so join waits for the current pass to
    // finish, and releaseResources runs only after no block can still be in progress.
    ~AudioThread()
    {
        running = false;
        thread.join();
        for (auto* p : instances)
            p->releaseResources();
    }

    // Largest absolute sample over both channels of the block processed last.
    std::atomic<float> last_peak { 0.0f }; // read by the test while the thread runs
    // Counts passes over all instances, not single blocks.
    std::atomic<int> blocks { 0 };

private:
    void Run()
    {
        // One buffer is reused. It is refilled before each instance because processBlock
        // overwrites it in place.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // n carries on across blocks and instances, so the sine never restarts. At 0.05 radians
        // per sample its period is about 126 samples, and with two instances each one gets every
        // other run of 256 samples.
        int64_t n = 0;
        while (running)
        {
            for (auto* p : instances)
            {
                for (int i = 0; i < 256; ++i, ++n)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) n));
                p->processBlock (buffer, midi);
                last_peak = buffer.getMagnitude (0, 256);
            }
            ++blocks;
            // The 2 ms pause keeps the thread from spinning while the test thread reads the
            // atomics.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    std::vector<juce::AudioPluginInstance*> instances;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Each open HostWindow counts as a desktop component, so this returns to its earlier count only
// once every window is gone.
int WindowsOnScreen()
{
    return juce::Desktop::getInstance().getNumComponents();
}

TEST_F (HostEditor, OpensAndClosesManyTimesTwoAtOnceWhileAudioRuns)
{
    WriteSettings ({ { "scaling", 1 } });
    auto first = plugin_host::Load (48000.0, 256);
    auto second = plugin_host::Load (48000.0, 256);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Taken before any window opens, as the baseline for the final count.
    const int windows_before = WindowsOnScreen();

    {
        // Scoped, so the audio thread is joined and both instances released before the last
        // checks.
        AudioThread audio ({ first.get(), second.get() });
        // At scaling 1 each editor is 432 wide, so windows at x 0 and 460 sit side by side. Both
        // close at the end of each round, b before a.
        for (int round = 0; round < 12; ++round)
        {
            HostWindow a (*first, { 0, 0 });
            HostWindow b (*second, { 460, 0 });
            ASSERT_NE (a.editor, nullptr);
            ASSERT_NE (b.editor, nullptr);
            EXPECT_EQ (a.editor->getBounds().getWidth(), 432);
            EXPECT_EQ (b.editor->getBounds().getWidth(), 432);
        }
        for (int round = 0; round < 12; ++round)
            HostWindow again (*first);
        // The count is read, the message loop is pumped, and the count must have grown: the audio
        // thread did not stall behind the editors.
        const int blocks = audio.blocks.load();
        Pump (200);
        EXPECT_GT (audio.blocks.load(), blocks) << "the audio thread kept running";
        EXPECT_GT (audio.last_peak.load(), 0.01f);
    }

    // Pumped again so that window teardown queued on the message loop completes before the count
    // is compared.
    Pump (200);
    EXPECT_EQ (WindowsOnScreen(), windows_before);
    EXPECT_EQ (Log().indexOf ("Fatal error"), -1) << Log();
}

TEST_F (HostEditor, DisplayRedrawsWhenTheHostMovesAParameterAndNothingWhileIdle)
{
    // Scaling 2 is 100 %, the size for which the display's rectangle below is given in editor
    // coordinates.
    WriteSettings ({ { "scaling", 2 } });
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    HostWindow host (*plugin);
    ASSERT_NE (host.editor, nullptr);
    // The pointer away from the editor: hovering changes the display's picture.
    juce::Desktop::setMousePosition ({ 1900, 1070 });
    Pump (500);

    x_windows::RedrawWatch watch (host.window->getPeer()->getNativeHandle());
    ASSERT_TRUE (watch.Usable()) << "the X server's damage extension";
    // This first Take throws away the areas redrawn by opening the window and moving the pointer.
    watch.Take();
    Pump (1000);
    const auto idle = watch.Take();
    // googletest builds the message only when the expectation fails, that is when idle holds at
    // least one area, so front() has an element.
    EXPECT_TRUE (idle.empty()) << idle.size() << " areas redrawn, the first " << idle.front().toString();

    // Moved by the editor's screen position to match the redrawn areas, which the intersection
    // treats as screen coordinates.
    const auto display = juce::Rectangle<int> (48, 144, 768, 576) + host.editor->getScreenPosition();
    auto* mix = plugin_host::FindParameter (*plugin, "chorus.mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.5f);
    bool display_redrawn = false;
    // The predicate ends the pump early. Because display_redrawn only ever becomes true, a redraw
    // seen in an earlier poll still counts.
    Pump (1000, [&]
          {
              for (const auto& area : watch.Take())
                  display_redrawn = display_redrawn || area.intersects (display);
              return display_redrawn;
          });
    EXPECT_TRUE (display_redrawn);
}
} // namespace
