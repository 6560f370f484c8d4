#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Dry-path buffers: the input delayed by the reported latency while bypassed. */
class BypassBuffers
{
public:
    BypassBuffers() = default;
    void Reset (int latency) { held_delay = latency; }

private:
    int held_delay = 0;
};
