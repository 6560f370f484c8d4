#pragma once

#include <cstdint>
#include <functional>

/** Wall-clock milliseconds as the editor's frame pacing sees them. */
int64_t editor_now();

/** Replaces the editor's clock (tests step it by hand); an empty function restores the
    system clock. Message thread only. */
void set_editor_clock (std::function<int64_t()> clock);
