// The block function's cost as a host pays it, through the VST3 wrapper of the built bundle.
// Not a test: disabled by default; run it with
//   build/zelth_host_tests_artefacts/Release/zelth_host_tests --gtest_also_run_disabled_tests --gtest_filter='HostBenchmark.*'
#include "SettingsWriter.h"
#include "PluginHost.h"
#include "SharedDataStandIn.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int block_size = 512;
} // namespace

TEST (HostBenchmark, DISABLED_ProcessBlockThroughTheBundle)
{
    ASSERT_TRUE (shared_data_stand_in::SharedDataAvailable());

    std::printf ("%-8s %-8s %14s %14s\n", "rate", "quality", "frames/s", "realtime x");
    // Nine cases, three rates by three quality values; each case gets its own user folder and
    // freshly loaded instance, so the quality written just before loading is the only setting
    // present.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int quality : { 0, 1, 2 })
        {
            TempUserFolder user;
            WriteQualitySetting (user, quality);
            auto plugin = plugin_host::Load (rate, block_size);
            ASSERT_NE (plugin, nullptr);
            plugin->setRateAndBufferSizeDetails (rate, block_size);
            plugin->prepareToPlay (rate, block_size);
            for (const char* id : { "chorus.mix", "reverb.mix", "chorus.grit" })
                plugin_host::FindParameter (*plugin, id)->setValueNotifyingHost (1.0f);

            // The input is made once: a sine per channel, phase-shifted by the channel index.
            juce::AudioBuffer<float> input (2, block_size);
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < block_size; ++j)
                    input.setSample (c, j, 0.3f * std::sin (0.05f * float (j) + float (c)));
            juce::AudioBuffer<float> buffer (2, block_size);
            juce::MidiBuffer midi;

            auto runBlocks = [&] (int count)
            {
                for (int b = 0; b < count; ++b)
                {
                    // Processing works in place, so the input is copied back before every block.
                    buffer.makeCopyOf (input, true);
                    plugin->processBlock (buffer, midi);
                }
            };
            // These warm-up blocks stay outside the timing.
            runBlocks (50); // parameters arrive, smoothing settles

            // About one second of measurement per case.
            int64_t frames = 0;
            const auto start = std::chrono::steady_clock::now();
            std::chrono::duration<double> elapsed {};
            // Time is checked only after each round of 20 blocks (10240 frames), so the measured
            // span slightly exceeds one second.
            while (elapsed.count() < 1.0)
            {
                runBlocks (20);
                frames += 20 * block_size;
                elapsed = std::chrono::steady_clock::now() - start;
            }
            // Only the last block's first channel is checked.
            EXPECT_GT (buffer.getMagnitude (0, block_size), 0.0f) << "the plug-in is muted";
            // For example, 4,800,000 frames per second at 48000 Hz gives 100.0, a hundred times
            // faster than playback.
            const double framesPerSecond = double (frames) / elapsed.count();
            std::printf ("%-8.0f %-8d %14.0f %14.1f\n", rate, quality, framesPerSecond, framesPerSecond / rate);
            // The key reads like "realtime_x_48000_q1" with one decimal, so every case keeps its
            // own entry in GoogleTest's report.
            RecordProperty (juce::String::formatted ("realtime_x_%d_q%d", int (rate), quality).toStdString(),
                            juce::String (framesPerSecond / rate, 1).toStdString());
            plugin->releaseResources();
        }
}
