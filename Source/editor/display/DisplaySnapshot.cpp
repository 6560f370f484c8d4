/*
 * Builds the display snapshot that the frame tick compares: Update reads the processor's parameter
 * atomics, the error code and the bypass state into a fresh Graphics, and stores it only when
 * Matches finds a difference, so its return tells whether a repaint is due.
 */
#include "processor/ZelthAudioProcessor.h"

#include <cmath>

namespace
{
// A null pointer reads as 0, so the display draws an empty mix rather than failing.
float live_value (const std::atomic<float>* value, float scale) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) * scale : 0.0f;
}

bool nearly_equal (float a, float b) noexcept
{
    return std::abs (a - b) < 1e-5f;
}
} // namespace

bool ZelthAudioProcessor::Graphics::Update (ZelthAudioProcessor* processor, bool mouseOver)
{
    // Read without locks: each value is one atomic, and a snapshot that mixes moments is put
    // right by the next tick.
    Graphics next;
    // Percentages become 0..1; e.g. a mix of 50 gives 0.5.
    next.chorus_mix = live_value (processor->chorus_mix_value, 0.01f);
    next.reverb_mix = live_value (processor->reverb_mix_value, 0.01f);
    next.chorus_mode = live_value (processor->chorus_mode_value, 1.0f);
    next.chorus_tone = live_value (processor->chorus_tone_value, 0.01f);
    // Stored as a float; anything above 1e-5 counts as set.
    next.inverted_mono = live_value (processor->inverted_mono_value, 1.0f) > 1e-5f;
    next.mouse_over = mouseOver;
    next.error_code = processor->GetErrors().Get();
    next.bypassed = processor->IsBypassed();

    // Float differences under 1e-5 count as equal, so tiny jitter does not cause a repaint.
    if (Matches (next))
        return false;
    *this = next;
    return true;
}

bool ZelthAudioProcessor::Graphics::Matches (const Graphics& other) const noexcept
{
    return error_code == other.error_code && bypassed == other.bypassed
        && nearly_equal (chorus_mix, other.chorus_mix) && nearly_equal (reverb_mix, other.reverb_mix)
        && nearly_equal (chorus_mode, other.chorus_mode) && nearly_equal (chorus_tone, other.chorus_tone)
        && inverted_mono == other.inverted_mono && mouse_over == other.mouse_over;
}
