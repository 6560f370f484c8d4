#pragma once

#include "editor/pages/BetterTableListBox.h"
#include "editor/pages/PluginDialog.h"
#include "editor/pages/PresetsModel.h"

/** The preset browser: the factory presets as a table of category and name, with buttons
    for the previous, the next and a random preset. Choosing a row loads its preset. */
class PresetsDialog : public PluginDialog
{
public:
    using BetterTableListBox = ::BetterTableListBox;

    PresetsDialog (quillarbor::PresetCatalogue& catalogue, std::function<void (int)> loadFunction,
                   std::function<void()> onCloseFunction);
    ~PresetsDialog() override;

    /** Showing the page selects the current preset, without loading it again. */
    void setVisible (bool shouldBeVisible) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Selects the row (scrolling to it) and loads its preset; a row outside the list does nothing. */
    void SelectAndLoad (int row);

    PresetsModel& GetModel() noexcept { return model; }
    BetterTableListBox& GetTable() noexcept { return table; }
    juce::TextButton& GetNextButton() noexcept { return next; }
    juce::TextButton& GetPrevButton() noexcept { return prev; }
    juce::TextButton& GetRandomButton() noexcept { return random; }

private:
    int RandomTarget (int selected);

    PresetsModel model;
    BetterTableListBox table;
    juce::TextButton next { "next" };
    juce::TextButton prev { "prev" };
    juce::TextButton random { "surprise me" };
    std::function<void (int)> load;
    juce::Random dice;
};
