#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A window on the display that is always as large as its content, as a host's window is
    around an editor of fixed size: the content sizes the window, never the other way round.

    On a busy machine the window manager answers late, and openbox has been seen to hand the
    window a size it had before after granting the new one. Such a size is kept from the
    content: the window asks for the content's size again instead. */
class ContentSizedWindow : public juce::DocumentWindow, private juce::AsyncUpdater
{
public:
    /** Shows `content` (not owned) at `topLeft`, under the display's own title bar or, without
        `titleBar`, with none at all (a full-height view then fits the screen). The window goes
        onto the display only once it has the content's size, so that the window manager never
        sees JUCE's default size. */
    ContentSizedWindow (const juce::String& title, juce::Component& content, juce::Point<int> topLeft, bool titleBar = true);
    ~ContentSizedWindow() override;

    /** Whether the window has its content's size (plus the borders it draws itself). */
    bool FitsContent();

    void resized() override;

private:
    void handleAsyncUpdate() override;
};
