#pragma once

#include "SettledWindow.h"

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

    /** Where the pointer rests while a test does not move it: the stand-in's top-left
        corner, which no page centred in it covers. */
    static constexpr juce::Point<float> resting_place { 5.0f, 5.0f };

    /** Puts the stand-in on the desktop at the screen's top-left corner, once the window
        manager is done with it, with the pointer at its resting place.

        The pointer is the display's, and JUCE remembers the last place it was told of even
        from a window that is gone: left where a test before clicked (a page's close button),
        it would light up whatever a page shown now has there. So it goes to its resting place
        before the window appears (the display then reports it there when the window appears
        under it), and JUCE is told of it once the window has settled. */
    void Show()
    {
        juce::Desktop::setMousePosition (localPointToGlobal (resting_place).roundToInt());
        addToDesktop (0);
        setTopLeftPosition (0, 0);
        setVisible (true);
        ASSERT_TRUE (WaitUntilWindowSettles (*this)) << "the window manager did not settle the stand-in's window";
        Mouse (resting_place, false);
        EXPECT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), this) << "the pointer at rest";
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
