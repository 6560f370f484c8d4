#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillarbor
{
/** Owns the file loggers of all instances for the life of the module.

    JUCE's current logger is one plain process-wide pointer that any thread may be calling
    through at any moment (an audio thread raising an error, say), so a logger that was ever
    installed is never freed while the module is loaded; the destructor of an instance only
    takes its logger out of use. A kept logger costs a few hundred bytes and no open file.

    It also holds the lines written while an instance is being built and no logger is current
    (the first instance's folder and preset faults): the instance's own log file gets them
    once its logger is installed, instead of losing them to the debugger output. */
class LoggerKeeper
{
public:
    /** Keeps a logger alive until the module unloads and returns it. */
    static juce::FileLogger& Keep (std::unique_ptr<juce::FileLogger> logger);

    /** Called by a constructing instance before anything can log: when no logger is current,
        lines are held until the next `Install`. */
    static void HoldEarlyLines();

    /** Writes the held lines into the logger, then makes it JUCE's current logger. */
    static void Install (juce::FileLogger& logger);

    /** Leaves JUCE without a current logger (lines go to the debugger output). */
    static void Remove();

    /** Loggers kept so far, for tests and diagnostics. */
    static size_t KeptCount();
};
} // namespace quillarbor
