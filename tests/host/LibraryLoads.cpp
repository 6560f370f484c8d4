/*
 * Replaces dlopen for the process: the program's exported dlopen logs each call's name, flags,
 * whether it ran on the main thread and its return address, all under one mutex. It then forwards
 * the call to the next dlopen, found through RTLD_NEXT. Calls() copies the log under the lock,
 * then turns each return address into the calling object's file outside the lock.
 */
#include "LibraryLoads.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace
{
struct raw_call_t
{
    std::string file;
    int mode;
    bool on_main_thread;
    void* return_address;
};

/** Never destroyed: a thread may still load something while the program exits. */
struct log_t
{
    std::mutex mutex;
    std::vector<raw_call_t> calls;
};

log_t& calls()
{
    // The log is allocated once on the heap and never freed, so exit-time destructors cannot
    // remove the mutex from under a late caller.
    static auto* const all = new log_t;
    return *all;
}

using dlopen_fn = void* (*) (const char*, int);

dlopen_fn system_dlopen()
{
    static const auto next = reinterpret_cast<dlopen_fn> (dlsym (RTLD_NEXT, "dlopen"));
    return next;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"), noinline)) void* dlopen (const char* file, int mode)
{
    {
        auto& all = calls();
        const std::lock_guard lock (all.mutex);
        // Only the initial thread has a thread id equal to the process id. A null file is stored
        // as an empty string.
        all.calls.push_back ({ file != nullptr ? file : "", mode, ::syscall (SYS_gettid) == ::getpid(),
                               __builtin_return_address (0) });
    }
    return system_dlopen() (file, mode);
}

namespace library_loads
{
std::vector<call_t> Calls()
{
    std::vector<raw_call_t> raw;
    {
        auto& all = calls();
        const std::lock_guard lock (all.mutex);
        raw = all.calls;
    }
    std::vector<call_t> result;
    for (const auto& r : raw)
    {
        Dl_info info {};
        // dladdr returns 0 for an address in no loaded object, and caller is then empty.
        const bool known = dladdr (r.return_address, &info) != 0 && info.dli_fname != nullptr;
        result.push_back ({ r.file, r.mode, r.on_main_thread, known ? info.dli_fname : "" });
    }
    return result;
}
} // namespace library_loads
