#include "editor/pages/DropDown.h"

#include "editor/XInputFocus.h"

DropDown::DropDown (const juce::String& name) : juce::ComboBox (name) {}

DropDown::~DropDown()
{
    StopWatchingMenu();
}

void DropDown::showPopup()
{
    juce::ComboBox::showPopup();
    // The menu just shown is the modal component; when it goes, so do the keys.
    if (auto* menu = juce::Component::getCurrentlyModalComponent(); menu != nullptr && menu != this)
    {
        StopWatchingMenu();
        open_menu = menu;
        menu_area = menu->getScreenBounds();
        menu->addComponentListener (this);
        juce::ModalComponentManager::getInstance()->attachCallback (menu, juce::ModalCallbackFunction::forComponent (MenuClosed, this));
    }
}

void DropDown::componentBroughtToFront (juce::Component& menu)
{
    auto* own = getPeer();
    auto* menus = menu.getPeer();
    if (own == nullptr || menus == nullptr || own == menus)
        return;
    const auto ours = reinterpret_cast<x_input_focus::window_t> (own->getNativeHandle());
    const auto menu_window = reinterpret_cast<x_input_focus::window_t> (menus->getNativeHandle());
    if (x_input_focus::embedded (ours) && x_input_focus::within (x_input_focus::current().window, menu_window))
        x_input_focus::give ({ ours, x_input_focus::revert_to_parent });
}

void DropDown::MenuClosed (int, DropDown* box)
{
    if (box == nullptr)
        return;
    if (box->open_menu != nullptr)
        box->menu_area = box->open_menu->getScreenBounds();
    box->StopWatchingMenu();
    // Drawn again at once where the menu was, not only where the X server reports it uncovered.
    // A menu closed by a chosen entry goes once this message is done, before the drawing.
    if (auto* page = box->getTopLevelComponent(); page != nullptr && ! box->menu_area.isEmpty())
        page->repaint (page->getLocalArea (nullptr, box->menu_area).expanded (2));
    if (box->hasKeyboardFocus (true))
        box->giveAwayKeyboardFocus();
}

void DropDown::StopWatchingMenu()
{
    if (open_menu != nullptr)
        open_menu->removeComponentListener (this);
    open_menu = nullptr;
}
