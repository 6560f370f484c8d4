/*
 * Serves the editor's milliseconds from a replaceable clock kept in a function-local static; while
 * that function is empty, JUCE's system time answers instead.
 */
#include "editor/EditorClock.h"

#include <juce_core/juce_core.h>

namespace
{
std::function<int64_t()>& clock_function()
{
    static std::function<int64_t()> clock;
    return clock;
}
} // namespace

int64_t editor_now()
{
    const auto& clock = clock_function();
    return clock ? clock() : static_cast<int64_t> (juce::Time::currentTimeMillis());
}

void set_editor_clock (std::function<int64_t()> clock)
{
    clock_function() = std::move (clock);
}
