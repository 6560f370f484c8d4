#include "processor/ZelthAudioProcessor.h"

// The creation hook JUCE's plug-in wrappers call once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelthAudioProcessor();
}
