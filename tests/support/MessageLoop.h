#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's Linux message loop step; a host's event loop runs it in real life. In a program that
// hosts the built bundle it also runs the plug-in's own events, which the plug-in registers
// with the host's run loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message loop for `milliseconds`, or until `done` says so. */
inline void Pump (int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    while ((! done || ! done()) && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
