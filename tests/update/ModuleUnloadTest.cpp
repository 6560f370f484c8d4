// A host may unload the plug-in's module while the update fetch still runs. Here the
// plug-in's code is linked into the program, so the module's unload is the program's exit:
// the same static destructors run, in a child process of the test.
#include "processor/update/RemoteStatus.h"
#include "processor/update/RemoteStatusFetch.h"

#include "ResolverStandIn.h"
#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
using clock_type = std::chrono::steady_clock;

/** In the child: starts the product's fetch of a name that never resolves, says so through
    `ready` once the lookup runs, and exits the way a module is unloaded. */
[[noreturn]] void fetch_then_exit (const std::string& name, int ready)
{
    auto request = product_feed_request();
    request.url = "https://" + name + "/updates_zelth.xml";
    start_remote_status_if_primary (true, true, remote_status_stoppable_task_t (
        [request] (std::stop_token stop) { return fetch_remote_status_from (request, stop); }));

    const auto start = clock_type::now();
    while (resolver_stand_in::LookupsStarted (name) == 0)
    {
        if (clock_type::now() - start > std::chrono::seconds (10))
            ::_exit (2);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    if (::write (ready, "r", 1) != 1)
        ::_exit (3);
    std::exit (0);
}
} // namespace

TEST (ModuleUnload, StopsARunningFetchBeforeWaitingForIt)
{
    const std::string name = "feed-during-unload.invalid";
    resolver_stand_in::NeverAnswer (name);

    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    std::fflush (nullptr); // nothing buffered here is written twice
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ::close (ready[0]);
        fetch_then_exit (name, ready[1]);
    }
    ::close (ready[1]);

    pollfd wait { ready[0], POLLIN, 0 };
    char byte = 0;
    const bool running = ::poll (&wait, 1, 15000) == 1 && ::read (ready[0], &byte, 1) == 1;
    ::close (ready[0]);
    const auto unloading = clock_type::now();

    // Without a stop the exit would wait for the fetch: 4 s (the product's connection time
    // limit), or for ever while the resolver does not answer. With it, the fetch ends within
    // its stop check and the rest is the process's own teardown.
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid (child, &status, WNOHANG)) == 0 && clock_type::now() - unloading < std::chrono::seconds (15))
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    const double seconds = std::chrono::duration<double> (clock_type::now() - unloading).count();
    if (ended == 0)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
    }

    ASSERT_TRUE (running) << "the child's fetch never started its lookup";
    ASSERT_EQ (ended, child) << "the exit still waits after " << seconds << " s";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
    // ThreadSanitizer alone waits a second at every exit, for the reports of other threads.
    if (sanitizers::CheckLimit ("an exit within a second"))
        EXPECT_LT (seconds, 1.0);
    RecordProperty ("unload_ms", static_cast<int> (seconds * 1000.0));
}
