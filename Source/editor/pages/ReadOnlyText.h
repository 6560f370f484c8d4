#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A page's read-only text (monospaced, unwrapped, on the panel), which the user may select and
    copy. It takes the keys only when clicked: showing it (its tab brings it to the front with
    the keyboard focus) leaves them where they are, and once it has lost them it takes them
    again only at the next click. */
class ReadOnlyText : public juce::TextEditor
{
public:
    ReadOnlyText();

    void mouseDown (const juce::MouseEvent&) override;
    void focusLost (FocusChangeType) override;
};
