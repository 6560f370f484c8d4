#pragma once

#include "editor/XInputFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The keys that the editor's components borrow from the host, and give back.

    In a host's window the host keeps the X input focus on a window of its own. A component of
    ours that uses keys (the presets list, a drop-down's open menu, a text being selected) takes
    the focus to our window when it is clicked; a click on anything else takes nothing. This
    notes the host's window at every press in our window, before JUCE gives a component the
    keys, and hands the focus back to it once no component of ours has the keyboard focus: the
    component is done (a click elsewhere in the editor, a drop-down's menu closed), its page
    closed, or the editor closes. A focus the user has moved elsewhere meanwhile stays there.

    A window of this plug-in (another editor's, a menu's) is never noted: a press while another
    editor has the keys takes over that editor's note. The keys go back as a window manager
    gives them (x_input_focus::hand_back): a GTK host's top-level, noted when the press came
    before GTK had moved the focus to its own focus window, passes them on to that window.

    In a top-level window of its own (no host) JUCE's own handling of the focus is left alone. */
class KeyboardLoan : private juce::ComponentListener, private juce::FocusChangeListener, private juce::MouseListener
{
public:
    explicit KeyboardLoan (juce::Component& editor);
    ~KeyboardLoan() override;

    KeyboardLoan (const KeyboardLoan&) = delete;
    KeyboardLoan& operator= (const KeyboardLoan&) = delete;

    /** Gives the focus back to the host's window that had it, if our window holds it. */
    void GiveBack();

private:
    /** A press in our window: JUCE's X11 window brings itself to the front at each one. */
    void componentBroughtToFront (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void globalFocusChanged (juce::Component* focused) override;
    /** A click on a component that is not (inside) the one with the keys ends its use of them. */
    void mouseDown (const juce::MouseEvent&) override;

    void WatchTopLevel();
    x_input_focus::window_t OurWindow() const;

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> top_level;
    x_input_focus::focus_t lent;
};
