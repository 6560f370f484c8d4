#include "processor/Processor.h"

#include "processor/state/StateRestore.h"

namespace quillarbor
{
int Processor::getNumPrograms()
{
    return presets.Count();
}

int Processor::getCurrentProgram()
{
    return presets.current;
}

void Processor::setCurrentProgram (int index)
{
    // No wrapper passes an index outside the catalogue; one that comes anyway is ignored.
    if (! presets.IsValidIndex (index))
        return;

    // The index stays selected even when its entry turns out not to be loadable.
    presets.current = index;

    const auto entry = presets.GetXml (index);
    const auto text = text_from_untrusted_bytes (entry.data(), entry.size());
    auto& state = GetValueTreeState();
    const auto outer = parse_untrusted_xml (text, true);
    if (outer == nullptr || outer->getTagName() != state.state.getType().toString())
        return;

    if (const auto xml = parse_untrusted_xml (text))
        restore_state (state, *xml);
}

const juce::String Processor::getProgramName (int index)
{
    if (! presets.IsValidIndex (index))
        return {};
    return juce::String::fromUTF8 (presets.presets[static_cast<size_t> (index)].id.c_str());
}
} // namespace quillarbor
