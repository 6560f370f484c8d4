#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A table whose rows show a pointing hand and light up while the mouse is over them: it
    listens to its own row components and tells the model (a PresetsModel) which row is
    hovered. */
class BetterTableListBox : public juce::TableListBox
{
public:
    BetterTableListBox (const juce::String& name, juce::TableListBoxModel* tableModel);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
};
