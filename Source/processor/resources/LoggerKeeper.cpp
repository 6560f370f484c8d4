#include "processor/resources/LoggerKeeper.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quillarbor
{
namespace
{
/** Stands in as the current logger while an instance is built without one. */
class EarlyLines : public juce::Logger
{
public:
    /** From now on, lines wait for `HandOver`. */
    void Hold()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        target = nullptr;
    }

    /** Writes the held lines into the logger and sends every later line straight on: a writer
        that picked this holder as the current logger just before the switch (a sibling's audio
        thread, say) still reaches the log, in order, and leaves nothing behind for a log that
        is opened later. */
    void HandOver (juce::FileLogger& logger)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& line : lines)
            logger.logMessage (line);
        lines.clear();
        target = &logger;
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (target != nullptr)
            target->logMessage (message); // kept alive by the keeper, like every installed logger
        else if (lines.size() < max_lines) // a construction that never installs must not grow this forever
            lines.push_back (message);
    }

private:
    static constexpr size_t max_lines = 256;
    std::mutex mutex;
    std::vector<juce::String> lines;
    juce::FileLogger* target = nullptr;
};

struct keeper_state_t
{
    std::mutex mutex; // serialises our own changes of JUCE's current logger
    std::vector<std::unique_ptr<juce::FileLogger>> kept;
    EarlyLines early;

    ~keeper_state_t()
    {
        // Module unload: nothing of ours may stay installed once it is freed.
        const auto* current = juce::Logger::getCurrentLogger();
        const bool ours = current == &early
                          || std::any_of (kept.begin(), kept.end(), [current] (auto& l) { return l.get() == current; });
        if (ours)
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
    if (juce::Logger::getCurrentLogger() == nullptr)
    {
        state.early.Hold();
        juce::Logger::setCurrentLogger (&state.early);
    }
}

void LoggerKeeper::Install (juce::FileLogger& logger)
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    state.early.HandOver (logger);
    juce::Logger::setCurrentLogger (&logger);
}

void LoggerKeeper::Remove()
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    juce::Logger::setCurrentLogger (nullptr);
}

size_t LoggerKeeper::KeptCount()
{
    auto& state = keeper();
    const std::lock_guard<std::mutex> lock (state.mutex);
    return state.kept.size();
}
} // namespace quillarbor
