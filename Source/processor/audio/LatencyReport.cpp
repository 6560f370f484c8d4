#include "processor/audio/LatencyReport.h"

namespace quillarbor
{
void LatencyReport::Report (int samples, bool onAudioThread)
{
    planned = samples;
    if (! onAudioThread || juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else if (samples != set.load())
        triggerAsyncUpdate(); // what JUCE's wrapper did from here to tell the host
}

void LatencyReport::handleAsyncUpdate()
{
    // The latest plan's figure, also when the audio thread planned again meanwhile.
    const int samples = planned.load();
    processor.setLatencySamples (samples);
    set = samples;
    if (planned.load() != samples)
        triggerAsyncUpdate();
}
} // namespace quillarbor
