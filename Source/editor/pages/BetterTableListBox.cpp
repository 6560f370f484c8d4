#include "editor/pages/BetterTableListBox.h"

#include "editor/pages/PresetsModel.h"

BetterTableListBox::BetterTableListBox (const juce::String& name, juce::TableListBoxModel* tableModel)
    : juce::TableListBox (name, tableModel)
{
}

juce::Component* BetterTableListBox::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing)
{
    auto* row = juce::TableListBox::refreshComponentForRow (rowNumber, isRowSelected, existing);
    row->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The description marks a row component already hooked up (they are reused while scrolling).
    if (row->getDescription().isEmpty())
    {
        row->setDescription (" ");
        row->addMouseListener (this, false);
        row->setRepaintsOnMouseActivity (true);
    }
    return row;
}

void BetterTableListBox::mouseEnter (const juce::MouseEvent& e)
{
    auto* presets = dynamic_cast<PresetsModel*> (getModel());
    if (presets == nullptr || e.eventComponent == nullptr)
        return;
    // Each table row sits inside the list's own row component, which knows the row number.
    if (auto* parent = e.eventComponent->getParentComponent())
        presets->SetHoveredRow (getRowNumberOfComponent (parent));
}

void BetterTableListBox::mouseExit (const juce::MouseEvent&)
{
    if (auto* presets = dynamic_cast<PresetsModel*> (getModel()))
        presets->SetHoveredRow (-1);
}
