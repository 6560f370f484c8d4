/*
 * Sets up the processor's parameters and DSP state, and answers the host's queries about layout,
 * tail and bypass. The constructor builds the value tree first, then the waveshaper table, caches
 * raw atomic pointers for six of the seven parameters, and builds both ensembles and the reverb at
 * 44100 Hz. ResetDsp clears the stages before the bypass path, whose held delay restarts at
 * PlannedLatency().
 */
#include "processor/ZelthAudioProcessor.h"

#include "editor/Editor.h"

#include <limits>

namespace
{
juce::ParameterID Id (const char* id)
{
    // Each ID carries version hint 1; the same string also serves as the display name.
    return juce::ParameterID { id, 1 };
}

std::unique_ptr<juce::AudioParameterFloat> Percent (const char* id, float defaultValue)
{
    // Percent parameters span 0 to 100, and TakeSnapshot scales them by 0.01, so a default of 50
    // becomes 0.5.
    return std::make_unique<juce::AudioParameterFloat> (Id (id), id, juce::NormalisableRange<float> (0.0f, 100.0f), defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ZelthAudioProcessor::CreateParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (Percent ("chorus.mix", 0.0f));
    // chorus.mode is the one float kept unscaled: its 0 to 1 value is the cross-fade weight
    // between the two ensembles.
    layout.add (std::make_unique<juce::AudioParameterFloat> (Id ("chorus.mode"), "chorus.mode", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    layout.add (Percent ("chorus.tone", 50.0f));
    layout.add (Percent ("chorus.grit", 0.0f));
    // As a raw value this is 0 or 1; TakeSnapshot treats anything above 1e-5 as on.
    layout.add (std::make_unique<juce::AudioParameterBool> (Id ("chorus.invertedmono"), "chorus.invertedmono", false));
    layout.add (Percent ("reverb.mix", 0.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (Id ("bypass"), "bypass", false));
    return layout;
}

ZelthAudioProcessor::ZelthAudioProcessor()
    : value_tree (*this, nullptr, "zelth", CreateParameterLayout())
{
    ws_table = BuildWaveshaperTable();

    // The value tree must exist before these pointers are taken; bypass gets none here.
    chorus_mode_value = value_tree.getRawParameterValue ("chorus.mode");
    chorus_mix_value = value_tree.getRawParameterValue ("chorus.mix");
    chorus_tone_value = value_tree.getRawParameterValue ("chorus.tone");
    chorus_grit_value = value_tree.getRawParameterValue ("chorus.grit");
    reverb_mix_value = value_tree.getRawParameterValue ("reverb.mix");
    inverted_mono_value = value_tree.getRawParameterValue ("chorus.invertedmono");

    // Ready to process before the host's first prepare.
    BuildEnsembles (44100);
    BuildReverb (44100);
}

ZelthAudioProcessor::~ZelthAudioProcessor()
{
    ws_table.reset();
    reverb.reset();
    ensembles.clear();
}

double ZelthAudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorParameter* ZelthAudioProcessor::getBypassParameter() const
{
    return value_tree.getParameter ("bypass");
}

juce::AudioProcessorEditor* ZelthAudioProcessor::createEditor()
{
    graphics = {}; // a new editor's display repaints on its first frame
    return new quillarbor::Editor (this, &errors, &resolution, &presets);
}

bool ZelthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int in = layouts.getMainInputChannels();
    const int out = layouts.getMainOutputChannels();
    if (in == 0 || out == 0)
        return true; // accepted here, reported as error 1 by the block function
    // For one input and two outputs, processBlock copies channel 0 into channel 1.
    return (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
}

void ZelthAudioProcessor::ResetDsp()
{
    ResetStages();
    bypass_buffers.Reset (PlannedLatency());
}

void ZelthAudioProcessor::ResetStages() noexcept
{
    if (reverb != nullptr)
        reverb->Reset();
    for (auto& ensemble : ensembles)
        ensemble.Reset();
    oversampler.reset();
    oversampler_lanes.Reset();
}
