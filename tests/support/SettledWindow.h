#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window of the program's own on the display (a top-level JUCE window) is placed and sized
// by the window manager, which answers JUCE's requests late on a busy machine. JUCE takes the
// window's size from the display at every configure event it handles, so one handled while a
// request is still unanswered hands the window the old size again.

/** Runs the message loop until the window manager is done with a top-level window: the display
    shows it as large as JUCE has it, and neither that nor where the display shows it has
    changed for `quietMs`. Call it after putting the window on the screen and after each change
    of its size, before asking what the display shows. False when that did not happen within
    `timeoutMs`. (Where JUCE has the window is left out: it takes the place from the display
    only at configure events, and the window manager may move its frame after the last one.) */
bool WaitUntilWindowSettles (juce::Component& topLevel, int quietMs = 250, int timeoutMs = 5000);
