#pragma once

#include "editor/pages/DropDown.h"
#include "editor/pages/PluginDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace quillarbor
{
class Errors;
}

/** The settings page: one drop-down list per setting, each choice written to the settings
    file at once. "scaling" also tells the editor at once, so it re-lays itself out while
    the page stays open; the other settings apply when the page is closed or later. */
class PluginSettings : public PluginDialog, public juce::ComboBox::Listener
{
public:
    struct choice_t
    {
        int value;
        std::string text;
    };

    PluginSettings (quillarbor::Errors* errorSlot, std::function<void()> onCloseFunction);
    ~PluginSettings() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** A row's combo box, found by its title; null when there is no such row. */
    juce::ComboBox* FindRowBox (const std::string& title) const;

    const std::vector<std::unique_ptr<juce::Label>>& RowLabels() const noexcept { return row_labels; }
    const std::vector<std::unique_ptr<DropDown>>& RowBoxes() const noexcept { return row_boxes; }
    const juce::Label& Footnote() const noexcept { return footnote; }

private:
    void AddChoiceRow (const std::string& title, const std::vector<choice_t>& choices, int current);

    std::vector<std::unique_ptr<juce::Label>> row_labels;
    std::vector<std::unique_ptr<DropDown>> row_boxes;
    juce::Label footnote;
    quillarbor::Errors* errors;
};
