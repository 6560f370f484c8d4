#include "processor/resources/ResolutionRecord.h"

#include "processor/resources/Assets.h"
#include "processor/Errors.h"

#include <fmt/format.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <mutex>

namespace
{
// Tried in this order; the first within 2 pixels wins.
constexpr std::array<float, 22> common_screen_sizes {
    1920, 1080, 2560, 1440, 3840, 2160, 1024, 1050, 1200, 1280, 1360,
    1366, 1600, 1680, 1800, 2880, 3440, 5120, 720, 768, 800, 900,
};

// JUCE's desktop singleton is not made for concurrent first use; instances may be built on
// several threads at once.
std::mutex display_query_mutex;

bool usable_scale (double scale)
{
    return std::isfinite (scale) && scale > 0.0;
}
} // namespace

float snap_screen_size (float size)
{
    for (float common : common_screen_sizes)
        if (std::abs (size - common) < 2.0f)
            return common;
    return std::round (size); // halves away from zero
}

std::optional<quillarbor::display_metrics_t> primary_display_metrics()
{
    const std::lock_guard<std::mutex> lock (display_query_mutex);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return std::nullopt;

    quillarbor::display_metrics_t metrics;
    metrics.logical_width = static_cast<float> (display->totalArea.getWidth());
    metrics.logical_height = static_cast<float> (display->totalArea.getHeight());
    // The editor divides by the scale: a display reporting none is taken as unscaled.
    metrics.scale = usable_scale (display->scale) ? static_cast<float> (display->scale) : 1.0f;
    return metrics;
}

float primary_display_scale()
{
    const auto display = primary_display_metrics();
    return display.has_value() ? display->scale : 1.0f;
}

namespace quillarbor
{
void ResolutionRecord::ChooseResolution (const std::map<int, Assets>& imageSets, int scaling, Errors* errors)
{
    ChooseResolutionFor (imageSets, scaling, errors, primary_display_metrics());
}

void ResolutionRecord::ChooseResolutionFor (const std::map<int, Assets>& imageSets, int scaling, Errors* errors,
                                            std::optional<display_metrics_t> display)
{
    for (const auto& [set, assets] : imageSets)
    {
        const auto& ui = assets.FindImage ("ui", errors);
        ui_sizes[set] = ui_size_t { static_cast<float> (ui.getWidth()), static_cast<float> (ui.getHeight()) };
    }

    // A headless host has no display: sizes 0 (nothing fits, so the automatic choice is the
    // smallest set) and scale 1, which keeps every later division by the scale sound.
    const auto metrics = display.value_or (display_metrics_t { 0.0f, 0.0f, 1.0f });
    scale = metrics.scale;
    logical_width = metrics.logical_width;
    logical_height = metrics.logical_height;
    physical_width = snap_screen_size (logical_width * scale);
    physical_height = snap_screen_size (logical_height * scale);

    switch (scaling)
    {
        case 0: resolution = ChooseAutomatic(); break;
        case 1: resolution = 0; break;
        case 2: resolution = 1; break;
        case 3: resolution = 2; break;
        default: break; // the settings store never delivers another value
    }

    if (std::abs (logical_width - physical_width) > 0.001f || std::abs (logical_height - physical_height) > 0.001f)
        juce::Logger::writeToLog (fmt::format ("Scale: {:4f}, Logical: ({:.1f},{:.1f}) -> Physical: ({:.1f},{:.1f}), Res {:d}",
                                               scale, logical_width, logical_height, physical_width, physical_height,
                                               resolution));
}

int ResolutionRecord::ChooseAutomatic() const
{
    for (int candidate : { 2, 1 })
    {
        const auto found = ui_sizes.find (candidate);
        if (found != ui_sizes.end() && found->second.width < 0.75f * physical_width
            && found->second.height < 0.75f * physical_height)
            return candidate;
    }
    return 0;
}
} // namespace quillarbor
