#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A page's drop-down list. A click takes the keys for its menu (Up, Down, Return, Escape);
    once the menu has closed, an entry chosen or not, the list lets them go again and the page
    is drawn again where the menu was.

    Inside a host's window a press on the menu (an entry chosen with the mouse) would move the
    X input focus to the menu's own window, which JUCE brings to the front at each press: when
    that window went, the focus would fall to the window manager, which gives it to another of
    the host's windows. The list's window keeps it instead, and gives it back to the host. */
class DropDown : public juce::ComboBox, private juce::ComponentListener
{
public:
    explicit DropDown (const juce::String& name);
    ~DropDown() override;

    void showPopup() override;

private:
    /** A press on the open menu. */
    void componentBroughtToFront (juce::Component& menu) override;

    static void MenuClosed (int result, DropDown* box);
    void StopWatchingMenu();

    juce::Component::SafePointer<juce::Component> open_menu;
    juce::Rectangle<int> menu_area; // on the screen
};
