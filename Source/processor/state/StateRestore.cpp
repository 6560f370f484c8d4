#include "processor/state/StateRestore.h"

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
    // Exact text: JUCE's own tag check ignores case, and a tree of another case would
    // change the type of the state that is saved afterwards.
    if (xml.getTagName() != state.state.getType().toString())
        return false;

    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;

    // JUCE applies every child whose id names a parameter, whatever its type, and reads
    // the value as a float: "nan", "inf" and numbers beyond float range would get through.
    // Such a child is dropped; a parameter left without a child keeps its value below.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (state.getParameter (child.getProperty (id_property).toString()) != nullptr
            && child.hasProperty (value_property)
            && ! std::isfinite (static_cast<float> (child.getProperty (value_property))))
            tree.removeChild (i, nullptr);
    }

    // Left-out parameters go in the order JUCE itself would add them (by id), so a state
    // that changes no value is saved again with the same bytes.
    juce::StringArray missing;
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && state.getParameter (ranged->paramID) == ranged
            && ! tree.getChildWithProperty (id_property, ranged->paramID).isValid())
            missing.add (ranged->paramID);
    }
    missing.sort (false);

    for (const auto& id : missing)
    {
        juce::ValueTree child (param_type);
        child.setProperty (id_property, id, nullptr);
        child.setProperty (value_property, state.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }

    state.replaceState (tree);
    return true;
}
} // namespace quillarbor
