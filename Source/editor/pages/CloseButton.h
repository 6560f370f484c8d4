#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The cross in a page's title strip: a light glyph on the panel, a black glyph on a light
    square while the mouse is over it. */
class PluginDialogCloseButton : public juce::TextButton
{
public:
    PluginDialogCloseButton();

    void paint (juce::Graphics&) override;

private:
    const juce::String glyph { juce::CharPointer_UTF8 ("\xe2\x9c\x96") }; // U+2716 heavy multiplication x
};
