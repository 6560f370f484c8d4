#include "processor/state/SettingsFileFormat.h"

#include "processor/state/UntrustedXml.h"

namespace
{
constexpr const char* file_tag = "PROPERTIES";
constexpr const char* value_tag = "VALUE";
constexpr const char* name_attribute = "name";
constexpr const char* value_attribute = "val";
} // namespace

bool read_settings_file (const juce::File& file, settings_keys_t& keys)
{
    // Read here rather than by juce::PropertiesFile, whose parser takes any text: deep
    // nesting there took the host down at every instance's start. Decoded as it decoded the
    // file, so that a file it read reads the same.
    const auto root = parse_untrusted_xml (text_from_untrusted_file (file));
    if (root == nullptr || ! root->hasTagName (file_tag))
        return false;

    for (const auto* element : root->getChildWithTagNameIterator (value_tag))
        if (const auto name = element->getStringAttribute (name_attribute); name.isNotEmpty())
        {
            const auto* child = element->getFirstChildElement();
            keys.Set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : element->getStringAttribute (value_attribute));
        }
    return true;
}

bool write_settings_file (const juce::File& file, const settings_keys_t& keys)
{
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement document (file_tag);
    // From the last key to the first, each put in front: a child added at the end is added
    // after a walk through all the others.
    const auto& entries = keys.InOrder();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        auto* element = new juce::XmlElement (value_tag);
        document.prependChildElement (element);
        element->setAttribute (name_attribute, entry->first);
        if (auto child = parse_untrusted_xml (entry->second))
            element->addChildElement (child.release());
        else
            element->setAttribute (value_attribute, entry->second);
    }
    return document.writeTo (file, {});
}
