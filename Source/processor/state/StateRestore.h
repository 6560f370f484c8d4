#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillarbor
{
/** Replaces the value-tree state with a state element that came from outside (a host's
    chunk, a preset) when its tag is the value tree's type; returns whether it did.

    The tag must equal the type exactly. A parameter whose value is not a finite number,
    or that the element leaves out, keeps the value it has: the new tree carries that
    value, so the next saved state holds all parameters with the values in use. Every other
    parameter afterwards reads exactly the normalised form of the value the element holds,
    whatever value it had before, and the host is told of each one that changed. An attribute
    that an element repeats counts with its first value only, also in the state saved next. */
bool restore_state (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& xml);
} // namespace quillarbor
