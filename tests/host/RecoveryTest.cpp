// Recovering from a mute through the built bundle, as a user does it: a loud burst mutes the
// plug-in (its display turns red), the input goes quiet, a Shift-click on the logo clears the
// error, and the plug-in plays quietly again with its display's normal picture.
#include "HostEditorFixture.h"
#include "PluginHost.h"
#include "XPointer.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr int block_size = 256;
constexpr double rate = 48000.0;

/** Plays `seconds` of `sample` in blocks; returns the largest output magnitude (infinite
    when a sample is not finite). */
float Play (juce::AudioPluginInstance& plugin, double seconds, const std::function<float (int64_t)>& sample, int64_t& position)
{
    juce::AudioBuffer<float> buffer (2, block_size);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    const auto end = position + static_cast<int64_t> (seconds * rate);
    for (; position < end; position += block_size)
    {
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < block_size; ++j)
                buffer.setSample (c, j, sample (position + j));
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < block_size; ++j)
            {
                const float y = buffer.getSample (c, j);
                peak = std::isfinite (y) ? std::max (peak, std::abs (y)) : std::numeric_limits<float>::infinity();
            }
    }
    return peak;
}

float Quiet (int64_t index)
{
    return 0.01f * std::sin (0.05f * static_cast<float> (index)); // -40 dBFS
}

/** The share of an area's pixels that are the muting message's red. */
float RedShare (const juce::Image& picture)
{
    int red = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto p = picture.getPixelAt (x, y);
            red += p.getRed() > 200 && p.getGreen() < 60 && p.getBlue() < 60 ? 1 : 0;
        }
    return float (red) / float (picture.getWidth() * picture.getHeight());
}

/** The share of pixels that differ between two pictures of the same size. */
float DifferingShare (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return float (differing) / float (a.getWidth() * a.getHeight());
}

void Save (const juce::Image& picture, const char* name)
{
    const auto file = ScreenshotFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
}

int Count (const juce::String& text, const juce::String& line)
{
    int count = 0;
    for (int at = text.indexOf (line); at >= 0; at = text.indexOf (at + 1, line))
        ++count;
    return count;
}
} // namespace

TEST_F (HostEditor, AShiftClickOnTheLogoRecoversFromAMuteAfterALoudBurst)
{
    WriteSettings ({ { "scaling", 1 } }); // 432 x 540: the whole editor on the screen
    auto plugin = plugin_host::Load (rate, block_size);
    ASSERT_NE (plugin, nullptr);
    plugin->setRateAndBufferSizeDetails (rate, block_size);
    plugin->prepareToPlay (rate, block_size);
    for (const auto& [id, value] : { std::pair { "chorus.mix", 0.6f }, { "chorus.grit", 0.3f }, { "reverb.mix", 0.6f } })
    {
        auto* p = plugin_host::FindParameter (*plugin, id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (value);
    }

    HostWindow host (*plugin);
    ASSERT_NE (host.editor, nullptr);
    const auto editorAt = host.editor->getScreenPosition();
    const auto display = juce::Rectangle<int> (24, 72, 384, 288) + editorAt; // at 50 %
    const auto logo = juce::Point<int> (240 + 96, 492 + 24) + editorAt;
    const auto away = juce::Point<int> (1900, 1070);
    FakePointerMotion (away);

    int64_t position = 0;
    EXPECT_LT (Play (*plugin, 0.5, Quiet, position), 0.1f);
    Pump (500);
    const auto normal = x_windows::Capture (display);
    Save (normal, "host-recovery-before.png");
    ASSERT_LT (RedShare (normal), 0.01f);

    // Half a second of noise 40 dB above full scale, then quiet input.
    juce::Random random (3);
    Play (*plugin, 0.5, [&] (int64_t) { return 100.0f * (2.0f * random.nextFloat() - 1.0f); }, position);
    EXPECT_EQ (Play (*plugin, 0.2, Quiet, position), 0.0f);
    juce::Image muted;
    Pump (2000, [&] { return RedShare (muted = x_windows::Capture (display)) > 0.5f; });
    Save (muted, "host-recovery-muted.png");
    EXPECT_GT (RedShare (muted), 0.5f);
    EXPECT_EQ (Count (Log(), "Fatal error 6: Output exceeds +24dBfs"), 1) << Log();

    FakeShiftClick (logo);
    Pump (2000, [&] { return Log().contains ("Clearing errors"); });
    FakePointerMotion (away);

    // Quiet input gives quiet, finite output below the limit, and no second error.
    const float peak = Play (*plugin, 1.0, Quiet, position);
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 0.1f);
    juce::Image after;
    Pump (2000, [&] { return DifferingShare (after = x_windows::Capture (display), normal) == 0.0f; });
    Save (after, "host-recovery-after.png");
    EXPECT_EQ (DifferingShare (after, normal), 0.0f);

    const auto log = Log();
    EXPECT_EQ (Count (log, "Clearing errors"), 1) << log;
    EXPECT_EQ (Count (log, "Fatal error 6: Output exceeds +24dBfs"), 1) << log;
    EXPECT_EQ (Count (log, "Fatal error"), 1) << log;
}
