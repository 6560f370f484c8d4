#include "editor/pages/ReadOnlyText.h"

ReadOnlyText::ReadOnlyText()
{
    // Monospaced and unwrapped, so tables and licence layouts keep their lines.
    setMultiLine (true, false);
    setScrollbarsShown (true);
    setReadOnly (true);
    setCaretVisible (false);
    setBorder (juce::BorderSize<int> (0));
    setColour (backgroundColourId, juce::Colour { 0x00000000 });
    setColour (outlineColourId, juce::Colour { 0x00000000 });
    setWantsKeyboardFocus (false);
}

void ReadOnlyText::mouseDown (const juce::MouseEvent& e)
{
    // A selection starts: the keys serve to copy it.
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    juce::TextEditor::mouseDown (e);
}

void ReadOnlyText::focusLost (FocusChangeType cause)
{
    setWantsKeyboardFocus (false);
    juce::TextEditor::focusLost (cause);
}
