#pragma once

#include "Sanitizers.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

/** The stack of a host's worker thread that is given little (256 KB); more under a sanitizer,
    whose frames are several times larger. */
inline constexpr std::size_t small_thread_stack = sanitizers::active == nullptr ? 256 * 1024 : 1024 * 1024;

/** Runs `body` on a thread of its own with a stack of `stackBytes` (a std::thread cannot be
    given one) and waits for it to end, calling `whileWaiting` meanwhile (a message loop, say,
    for a body that needs one). False when the system made no such thread. */
inline bool RunOnThreadWithStack (std::size_t stackBytes, std::function<void()> body, const std::function<void()>& whileWaiting = {})
{
    struct run_t
    {
        std::function<void()> body;
        std::atomic<bool> done { false };
    } run { std::move (body) };

    pthread_attr_t attributes;
    if (::pthread_attr_init (&attributes) != 0)
        return false;
    pthread_t thread {};
    const bool made = ::pthread_attr_setstacksize (&attributes, stackBytes) == 0
                   && ::pthread_create (&thread, &attributes, [] (void* argument) -> void*
                                        {
                                            auto& r = *static_cast<run_t*> (argument);
                                            r.body();
                                            r.done = true;
                                            return nullptr;
                                        }, &run) == 0;
    ::pthread_attr_destroy (&attributes);
    if (! made)
        return false;
    while (! run.done)
    {
        if (whileWaiting)
            whileWaiting();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ::pthread_join (thread, nullptr);
    return true;
}
