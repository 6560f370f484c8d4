#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Calls a function once: the first time a component is showing on the screen in a window.
    Hosts may build an editor only to learn that the plug-in has one and never show it; what
    is meant for the user's eyes waits for this. */
class FirstShowing : private juce::ComponentMovementWatcher
{
public:
    FirstShowing (juce::Component& toWatch, std::function<void()> onFirstShown);

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { Check(); }
    void componentVisibilityChanged() override { Check(); }
    void Check();

    juce::Component& watched;
    std::function<void()> on_first_shown;
    bool shown = false;
};
