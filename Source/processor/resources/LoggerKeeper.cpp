#include "processor/resources/LoggerKeeper.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace quillarbor
{
namespace
{
/** The module's one current logger: sends each line to the log file in use, holds the lines
    written while an instance is being built and no log file is in use, and sends the rest to
    JUCE's debugger output. */
class Forwarder : public juce::Logger
{
public:
    /** From now on, lines wait for `HandOver`. */
    void Hold()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        target = nullptr;
        holding = true;
    }

    /** Writes the held lines into the logger and sends every later line straight on: a writer
        that found no log file just before the switch (a sibling's audio thread, say) still
        reaches this one, in order, and leaves nothing behind for a log that is opened later. */
    void HandOver (juce::FileLogger& logger)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& line : lines)
            logger.logMessage (line);
        lines.clear();
        holding = false;
        target = &logger;
    }

    /** Later lines go to the debugger output; lines still held wait for the next `HandOver`. */
    void Release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        holding = false;
        target = nullptr;
    }

    juce::FileLogger* Target() const noexcept { return target; }

protected:
    void logMessage (const juce::String& message) override
    {
        // Kept alive by the keeper, like every logger that was ever a target.
        if (auto* logger = target.load())
        {
            logger->logMessage (message);
            return;
        }

        const std::lock_guard<std::mutex> lock (mutex);
        if (auto* logger = target.load()) // handed over meanwhile
            logger->logMessage (message);
        else if (! holding)
            outputDebugString (message);
        else if (lines.size() < max_lines) // a construction that never installs must not grow this forever
            lines.push_back (message);
    }

private:
    static constexpr size_t max_lines = 256;
    std::mutex mutex; // orders the held lines before the first line that goes straight on
    std::vector<juce::String> lines;
    bool holding = false;
    std::atomic<juce::FileLogger*> target { nullptr };
};

struct keeper_state_t
{
    std::mutex mutex; // serialises our own changes of the forwarder and of JUCE's current logger
    std::vector<std::unique_ptr<juce::FileLogger>> kept;
    Forwarder forwarder;

    /** Installs the forwarder unless it is JUCE's current logger already. JUCE's pointer is
        read without a lock by every thread that logs, so it is written only when it changes. */
    void InstallForwarder()
    {
        if (juce::Logger::getCurrentLogger() != &forwarder)
            juce::Logger::setCurrentLogger (&forwarder);
    }

    ~keeper_state_t()
    {
        // Module unload: nothing of ours may stay installed once it is freed.
        if (juce::Logger::getCurrentLogger() == &forwarder)
            juce::Logger::setCurrentLogger (nullptr);
    }
};

keeper_state_t& keeper()
{
    static keeper_state_t state;
    return state;
}
} // namespace

juce::FileLogger& LoggerKeeper::Keep (std::unique_ptr<juce::FileLogger> logger)
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    state.kept.push_back (std::move (logger));
    return *state.kept.back();
}

void LoggerKeeper::HoldEarlyLines()
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    const auto* current = juce::Logger::getCurrentLogger();
    // A log file in use (a sibling's) or a logger of someone else's gets the lines as they come.
    if (current == nullptr || (current == &state.forwarder && state.forwarder.Target() == nullptr))
    {
        state.forwarder.Hold();
        state.InstallForwarder();
    }
}

void LoggerKeeper::Install (juce::FileLogger& logger)
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    state.forwarder.HandOver (logger);
    state.InstallForwarder();
}

void LoggerKeeper::Remove()
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    state.forwarder.Release();
    // Whichever logger is current goes out of use, also one that is not ours.
    if (const auto* current = juce::Logger::getCurrentLogger(); current != nullptr && current != &state.forwarder)
        juce::Logger::setCurrentLogger (nullptr);
}

juce::FileLogger* LoggerKeeper::Current()
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    return juce::Logger::getCurrentLogger() == &state.forwarder ? state.forwarder.Target() : nullptr;
}

size_t LoggerKeeper::KeptCount()
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    return state.kept.size();
}
} // namespace quillarbor
