#include "processor/state/StateRestore.h"

#include <cmath>
#include <functional>
#include <vector>

namespace quillarbor
{
namespace
{
// The names that juce::AudioProcessorValueTreeState gives its parameter children.
const juce::Identifier param_type { "PARAM" };
const juce::Identifier id_property { "id" };
const juce::Identifier value_property { "value" };

/** The parameters of the value-tree state, in the processor's order. */
std::vector<juce::RangedAudioParameter*> parameters_of (juce::AudioProcessorValueTreeState& state)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && state.getParameter (ranged->paramID) == ranged)
            parameters.push_back (ranged);
    return parameters;
}

struct exact_value_t
{
    juce::RangedAudioParameter* parameter;
    float normalised;
};

/** The normalised value of each parameter that the tree holds, read as JUCE reads it: the
    last child with its id wins, and a child without a value stands for the default. */
std::vector<exact_value_t> exact_values (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& tree)
{
    std::vector<exact_value_t> values;
    for (auto* parameter : parameters_of (state))
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            const auto child = tree.getChild (i);
            if (child.getProperty (id_property).toString() != parameter->paramID)
                continue;
            const auto fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
            values.push_back ({ parameter, parameter->convertTo0to1 (static_cast<float> (child.getProperty (value_property, fallback))) });
            break;
        }
    return values;
}

/** The tree with the children that `keep` refuses left out, in one pass (removing children
    one by one moves all those after each). */
juce::ValueTree without_children_refused (juce::ValueTree tree, const std::function<bool (const juce::ValueTree&)>& keep)
{
    std::vector<juce::ValueTree> children;
    children.reserve (static_cast<size_t> (tree.getNumChildren()));
    for (const auto& child : tree)
        children.push_back (child);
    tree.removeAllChildren (nullptr);
    for (const auto& child : children)
        if (keep (child))
            tree.appendChild (child, nullptr);
    return tree;
}

/** JUCE applies every child whose id names a parameter, whatever its type, and reads the
    value as a float: "nan", "inf" and numbers beyond float range would get through. */
bool holds_unusable_value (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& child)
{
    return state.getParameter (child.getProperty (id_property).toString()) != nullptr
        && child.hasProperty (value_property)
        && ! std::isfinite (static_cast<float> (child.getProperty (value_property)));
}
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

    // A child with an unusable value is left out; a parameter left without a child keeps its
    // value below. (An attribute repeated in one element reaches no tree: the XML reader keeps
    // its first value only.)
    tree = without_children_refused (tree, [&] (const juce::ValueTree& child) { return ! holds_unusable_value (state, child); });

    // Read before the tree is shared with the value-tree state, whose timer writes into it.
    const auto exact = exact_values (state, tree);

    // Left-out parameters go in the order JUCE itself would add them (by id), so a state
    // that changes no value is saved again with the same bytes.
    juce::StringArray missing;
    for (auto* parameter : parameters_of (state))
        if (! tree.getChildWithProperty (id_property, parameter->paramID).isValid())
            missing.add (parameter->paramID);
    missing.sort (false);

    for (const auto& id : missing)
    {
        juce::ValueTree child (param_type);
        child.setProperty (id_property, id, nullptr);
        child.setProperty (value_property, state.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }

    state.replaceState (tree);

    // JUCE sets a parameter from the new tree only when the stored value differs from the
    // current one once that is snapped to the parameter's steps: a switch that a host left
    // between its steps (0.466 reads as off) kept that value over a restored "off", and the
    // host's display and automation no longer matched the state. Each parameter the element
    // holds is given the exact normalised form of its value, and the host is told.
    for (const auto& [parameter, normalised] : exact)
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    return true;
}
} // namespace quillarbor
