#include "editor/pages/DropDown.h"

DropDown::DropDown (const juce::String& name) : juce::ComboBox (name) {}

void DropDown::showPopup()
{
    juce::ComboBox::showPopup();
    // The menu just shown is the modal component; when it goes, so do the keys.
    if (auto* menu = juce::Component::getCurrentlyModalComponent(); menu != nullptr && menu != this)
        juce::ModalComponentManager::getInstance()->attachCallback (menu, juce::ModalCallbackFunction::forComponent (MenuClosed, this));
}

void DropDown::MenuClosed (int, DropDown* box)
{
    if (box != nullptr && box->hasKeyboardFocus (true))
        box->giveAwayKeyboardFocus();
}
