#include "processor/StateRestore.h"

#include <cmath>

namespace quillarbor
{
namespace
{
// The names that juce::AudioProcessorValueTreeState gives its parameter children.
const juce::Identifier param_type { "PARAM" };
const juce::Identifier id_property { "id" };
const juce::Identifier value_property { "value" };
} // namespace

bool restore_state (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& xml)
{
    if (! xml.hasTagName (state.state.getType().toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;

    // JUCE applies every child whose id names a parameter, whatever its type, and
    // reads the value as a float: "nan", "inf" and numbers beyond float range included.
    for (auto child : tree)
    {
        const auto paramId = child.getProperty (id_property).toString();
        if (state.getParameter (paramId) != nullptr && child.hasProperty (value_property)
            && ! std::isfinite (static_cast<float> (child.getProperty (value_property))))
            child.setProperty (value_property, state.getRawParameterValue (paramId)->load(), nullptr);
    }

    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || state.getParameter (ranged->paramID) != ranged
            || tree.getChildWithProperty (id_property, ranged->paramID).isValid())
            continue;
        juce::ValueTree child (param_type);
        child.setProperty (id_property, ranged->paramID, nullptr);
        child.setProperty (value_property, state.getRawParameterValue (ranged->paramID)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }

    state.replaceState (tree);
    return true;
}
} // namespace quillarbor
