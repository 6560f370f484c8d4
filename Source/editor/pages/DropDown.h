#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A page's drop-down list. A click takes the keys for its menu (Up, Down, Return, Escape);
    once the menu has closed, an entry chosen or not, the list lets them go again. */
class DropDown : public juce::ComboBox
{
public:
    explicit DropDown (const juce::String& name);

    void showPopup() override;

private:
    static void MenuClosed (int result, DropDown* box);
};
