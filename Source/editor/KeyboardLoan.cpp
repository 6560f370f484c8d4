#include "editor/KeyboardLoan.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
/** Every editor's loan in the process (the message thread's). */
std::vector<KeyboardLoan*>& loans()
{
    static std::vector<KeyboardLoan*> all;
    return all;
}

/** Whether a window is one of this plug-in's: any editor's, any menu's. */
bool of_this_plugin (x_input_focus::window_t window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            peer != nullptr && x_input_focus::within (window, reinterpret_cast<x_input_focus::window_t> (peer->getNativeHandle())))
            return true;
    return false;
}
} // namespace

KeyboardLoan::KeyboardLoan (juce::Component& ownEditor) : editor (ownEditor)
{
    loans().push_back (this);
    editor.addComponentListener (this);
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    WatchTopLevel();
}

KeyboardLoan::~KeyboardLoan()
{
    // The editor closes: our window goes with it, and X would hand the focus to the host's
    // window that holds ours, not to the one that had it.
    GiveBack();
    std::erase (loans(), this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
    editor.removeComponentListener (this);
    if (top_level != nullptr)
        top_level->removeComponentListener (this);
}

void KeyboardLoan::GiveBack()
{
    const auto host = std::exchange (lent, {});
    const auto ours = OurWindow();
    if (host.window != 0 && ours != 0 && x_input_focus::within (x_input_focus::current().window, ours))
        x_input_focus::hand_back (host, ours);
}

void KeyboardLoan::componentBroughtToFront (juce::Component& component)
{
    if (&component != top_level.getComponent())
        return;
    const auto ours = OurWindow();
    if (ours == 0 || ! x_input_focus::embedded (ours))
        return;
    // Noted only while the host has the keys: a press while ours hold them keeps the note.
    const auto now = x_input_focus::current();
    if (now.window == 0 || x_input_focus::within (now.window, ours))
        return;
    // Another editor of ours has them: they go back to where that editor got them from.
    for (const auto* other : loans())
        if (const auto theirs = other->OurWindow(); other != this && theirs != 0 && x_input_focus::within (now.window, theirs))
        {
            lent = other->lent;
            return;
        }
    if (! of_this_plugin (now.window)) // a menu's window, say
        lent = now;
}

void KeyboardLoan::componentParentHierarchyChanged (juce::Component&)
{
    WatchTopLevel();
}

void KeyboardLoan::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && editor.isParentOf (focused))
        return;
    GiveBack();
}

void KeyboardLoan::mouseDown (const juce::MouseEvent& e)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! editor.isParentOf (focused) || e.eventComponent == focused || focused->isParentOf (e.eventComponent))
        return;
    focused->giveAwayKeyboardFocus(); // the focus change gives the keys back
}

void KeyboardLoan::WatchTopLevel()
{
    auto* now = editor.getTopLevelComponent();
    if (now == top_level.getComponent())
        return;
    if (top_level != nullptr)
        top_level->removeComponentListener (this);
    top_level = now;
    // The editor itself is watched already; a top-level of its own is watched for presses.
    if (now != nullptr && now != &editor)
        now->addComponentListener (this);
}

x_input_focus::window_t KeyboardLoan::OurWindow() const
{
    auto* peer = editor.getPeer();
    return peer != nullptr ? reinterpret_cast<x_input_focus::window_t> (peer->getNativeHandle()) : 0;
}
