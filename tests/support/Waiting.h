#pragma once

#include <chrono>
#include <thread>

/** Seconds on the steady clock since `start`. */
inline double seconds_since (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Asks `done` every 10 ms for up to `seconds`; whether it came true. */
template <typename Condition>
bool wait_until (Condition done, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    while (! done())
    {
        if (seconds_since (start) > seconds)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}
