/*
 * Runs the callback at most once, checking at construction and on each peer or visibility change
 * until the component shows with a peer.
 */
#include "editor/FirstShowing.h"

FirstShowing::FirstShowing (juce::Component& toWatch, std::function<void()> onFirstShown)
    : juce::ComponentMovementWatcher (&toWatch),
      watched (toWatch),
      on_first_shown (std::move (onFirstShown))
{
    Check();
}

void FirstShowing::Check()
{
    if (shown || ! watched.isShowing() || watched.getPeer() == nullptr)
        return;
    shown = true;
    if (on_first_shown)
        on_first_shown();
}
