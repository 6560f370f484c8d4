#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace juce
{
// JUCE's Linux message loop step; the host's event loop runs it in real life.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Lets the message loop deliver what is pending (window mapping, posted messages) for a while. */
inline void pump_messages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** A dark stand-in for the editor (864 x 1080 design units at the given UI scale) with a
    window on the virtual display, so pages inside it have a peer, real mouse events and
    a look. */
class StandInEditor : public juce::Component
{
public:
    explicit StandInEditor (float uiScale = 1.0f)
    {
        setSize (juce::roundToInt (864.0f * uiScale), juce::roundToInt (1080.0f * uiScale));
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour { 0xff1b1d22 }); }

    /** Puts the stand-in on the desktop at the screen's top-left corner. */
    void Show()
    {
        addToDesktop (0);
        setTopLeftPosition (0, 0);
        setVisible (true);
        pump_messages (50);
    }

    ~StandInEditor() override
    {
        if (isOnDesktop())
            removeFromDesktop();
    }

    /** Sends one mouse event to the window, as the windowing system would. */
    void Mouse (juce::Point<float> positionInEditor, bool buttonDown)
    {
        auto* peer = getPeer();
        ASSERT_NE (peer, nullptr);
        // JUCE asks the display where the pointer is (for hovering), so put it there too.
        juce::Desktop::setMousePosition (localPointToGlobal (positionInEditor).roundToInt());
        const auto mods = buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::noModifiers;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInEditor,
                                juce::ModifierKeys (mods), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
};
