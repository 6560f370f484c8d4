// What the state fuzzer and its seed maker share: the processor they run, made in this process's
// own namespaces (tests/support/PrivateNamespaces.h) with a private home whose settings turn the
// update check off (tests/support/PrivateHome.cpp), and the host's chunk format.
#pragma once

#include "PrivateNamespaces.h"
#include "StateChunk.h"
#include "processor/ZelthAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace state_fuzzing
{
/** JUCE's message manager and one processor, made once; the process ends here when it is not in
    namespaces of its own, as the processor would otherwise read the real /opt. */
struct instance_t
{
    instance_t()
    {
        if (! private_namespaces::OptInPlace())
        {
            std::fprintf (stderr, "%s\n", private_namespaces::Failure().c_str());
            std::exit (1);
        }
        processor = std::make_unique<ZelthAudioProcessor>();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<ZelthAudioProcessor> processor;
};

inline juce::MemoryBlock Chunk (ZelthAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Every parameter away from its default (a switch on, the mode between its ends). */
inline void SetChanged (ZelthAudioProcessor& processor)
{
    const std::pair<const char*, float> values[] { { "chorus.mix", 42.5f }, { "chorus.mode", 0.75f }, { "chorus.tone", 12.0f },
                                                   { "chorus.grit", 33.0f }, { "chorus.invertedmono", 1.0f },
                                                   { "reverb.mix", 64.0f }, { "bypass", 1.0f } };
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.GetValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}
} // namespace state_fuzzing
