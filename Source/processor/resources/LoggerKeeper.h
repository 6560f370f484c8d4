#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillarbor
{
/** Owns the file loggers of all instances for the life of the module, and the one logger that
    the module installs as JUCE's current logger.

    JUCE's current logger is one plain process-wide pointer that any thread may read at any
    moment (an audio thread raising an error, say) without a lock. So the module installs its
    own logger there once, when the first instance takes the log, and takes it out again only
    when the module unloads; that logger forwards each line to the log file in use through an
    atomic pointer. Instances taking or giving up the log change only that pointer. A file
    logger that was ever in use is never freed while the module is loaded either, as a writer
    may still be inside it; a kept logger costs a few hundred bytes and no open file.

    It also holds the lines written while an instance is being built and no log file is in use
    (the first instance's folder and preset faults): the instance's own log file gets them
    once its logger is installed, instead of losing them to the debugger output. */
class LoggerKeeper
{
public:
    /** Keeps a logger alive until the module unloads and returns it. */
    static juce::FileLogger& Keep (std::unique_ptr<juce::FileLogger> logger);

    /** Called by a constructing instance before anything can log: when no log file is in use
        and no other logger is JUCE's current one, lines are held until the next `Install`. */
    static void HoldEarlyLines();

    /** Writes the held lines into the logger, then sends every later line to it. */
    static void Install (juce::FileLogger& logger);

    /** Sends later lines to no log file (JUCE's debugger output, as without a logger). */
    static void Remove();

    /** The log file lines go to now (nullptr when none), for tests and diagnostics. */
    static juce::FileLogger* Current();

    /** Loggers kept so far, for tests and diagnostics. */
    static size_t KeptCount();
};
} // namespace quillarbor
