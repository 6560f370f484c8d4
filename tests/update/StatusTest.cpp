/*
 * Tests the shared remote status: how a parsed fetch result maps to a kind and text, and how one
 * handle runs a single fetch on another thread, started by the first instance and released by the
 * last. The fixture helpers and the tests call poll, ready and start only while holding
 * remote_status_mutex. Each instance keeps its own remote_status_t and refreshes it through
 * ask_remote_status, which keeps a final kind across later fetches. Gated fetches let a test see
 * the running state before the fetch is allowed to finish.
 */
#include "processor/update/RemoteStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using quillarbor::ParsedRemoteStatus;
using namespace std::chrono_literals;

namespace
{
// 1 << 16 is 65536, above the running number 2386, so this reads as an offer of v1.0.0 (kind 4).
// The news entry carries exactly 2386, so its text is shown instead (kind 5).
const ParsedRemoteStatus offer { true, (1 << 16), "1.0.0", "" };
const ParsedRemoteStatus news { true, 2386, "0.9.82", "Read all about it" };
const std::string offer_text = "Update available.\nClick to download: v1.0.0";

/** Starts from and leaves behind an empty shared handle. */
class SharedHandle : public ::testing::Test
{
protected:
    // Releasing as the last instance in both hooks means no handle or running fetch carries over
    // from one test into the next.
    void SetUp() override { release_remote_status_if_last (true); }
    void TearDown() override { release_remote_status_if_last (true); }

    // Takes remote_status_mutex around the read, the same way the tests lock before calling these
    // functions. Polling returns the current status without consuming it.
    static remote_status_t Poll()
    {
        const std::lock_guard lock (remote_status_mutex);
        return poll_remote_status();
    }

    static bool Ready()
    {
        const std::lock_guard lock (remote_status_mutex);
        return remote_status_ready();
    }

    static void WaitUntilReady()
    {
        // Up to 500 tries of 10 ms each, so a fetch gets about five seconds before the assertion
        // fails the test.
        for (int i = 0; i < 500 && ! Ready(); ++i)
            std::this_thread::sleep_for (10ms);
        ASSERT_TRUE (Ready());
    }
};

/** A fetch body that waits until the test lets it finish. */
struct gated_fetch_t
{
    std::promise<void> gate;
    // Declared after gate so the promise exists when its future is taken. Sharing lets each Task
    // copy wait on it while the test keeps the promise.
    std::shared_future<void> opened = gate.get_future().share();
    ParsedRemoteStatus result;

    remote_status_task_t Task()
    {
        // Copies result at call time, so result must be set before Task is called. The fetch then
        // blocks until gate.set_value().
        return [opened = opened, result = result] { opened.wait(); return result; };
    }
};

/** Stands in for the processor's instance count and its per-instance status. */
struct fake_instances_t
{
    int count = 0;
    // Atomic because the fetch lambda increments it on the fetch thread while the test reads it.
    std::atomic<int> fetches { 0 };
    ParsedRemoteStatus result = offer;

    bool Construct (bool updateCheck)
    {
        // Only the call that finds count at 0 is primary. The return value says whether a fetch
        // was started.
        const bool primary = count++ == 0;
        // The lambda captures this and reads result when it runs. A later change to result
        // therefore affects only fetches started afterwards, and the object must outlive the
        // fetch.
        return start_remote_status_if_primary (primary, updateCheck, [this] { ++fetches; return result; });
    }

    // The call whose decrement brings count to 0 is the last instance and releases the handle.
    void Destroy() { release_remote_status_if_last (--count == 0); }
};
} // namespace

TEST (ToRemoteStatus, KindsAndTexts)
{
    struct row_t
    {
        const char* name;
        ParsedRemoteStatus parsed;
        remote_status_t expected;
    };
    // Row names give the kinds: 2 failed, 3 nothing to show, 4 offer, 5 news. The running number
    // is 2386, so 2386 shows nothing while 2387 makes an offer.
    const std::vector<row_t> rows {
        { "failed", {}, { 2, "" } },
        { "failed despite fields", { false, 1 << 16, "1.0.0", "news" }, { 2, "" } },
        { "nothing to show", { true, 0, "", "" }, { 3, "" } },
        { "the running version", { true, 2386, "0.9.82", "" }, { 3, "" } },
        { "one above", { true, 2387, "0.9.83", "" }, { 4, "Update available.\nClick to download: v0.9.83" } },
        { "news", news, { 5, "Read all about it" } },
        { "offer wins over news", { true, 2387, "0.9.83", "news" }, { 4, "Update available.\nClick to download: v0.9.83" } },
        { "version text is not a pattern", { true, 2387, "{}{0}", "" }, { 4, "Update available.\nClick to download: v{}{0}" } },
    };
    for (const auto& row : rows)
    {
        const auto status = to_remote_status (row.parsed);
        EXPECT_EQ (status.kind, row.expected.kind) << row.name;
        EXPECT_EQ (status.text, row.expected.text) << row.name;
    }
}

TEST_F (SharedHandle, PollsNothingThenRunningThenTheResultWithoutConsumingIt)
{
    EXPECT_EQ (Poll().kind, 0);
    EXPECT_FALSE (Ready());

    gated_fetch_t fetch;
    fetch.result = offer;
    {
        const std::lock_guard lock (remote_status_mutex);
        start_remote_status_check (fetch.Task());
    }
    // While the gated fetch waits, the handle reads kind 1 with empty text and is not ready.
    EXPECT_EQ (Poll().kind, 1);
    EXPECT_EQ (Poll().text, "");
    EXPECT_FALSE (Ready());

    fetch.gate.set_value();
    WaitUntilReady();
    // Three polls in a row return the same offer, so polling leaves the result in place.
    for (int i = 0; i < 3; ++i)
    {
        const auto status = Poll();
        EXPECT_EQ (status.kind, 4);
        EXPECT_EQ (status.text, offer_text);
    }
}

TEST_F (SharedHandle, AFetchThatThrowsReadsAsFailed)
{
    {
        const std::lock_guard lock (remote_status_mutex);
        // The exception must not escape the fetch thread; the status ends as kind 2.
        start_remote_status_check ([]() -> ParsedRemoteStatus { throw std::runtime_error ("no"); });
    }
    WaitUntilReady();
    EXPECT_EQ (Poll().kind, 2);
}

TEST_F (SharedHandle, AskingFollowsTheFetchAndThenKeepsItsFinalKind)
{
    gated_fetch_t fetch;
    fetch.result = offer;
    ASSERT_TRUE (start_remote_status_if_primary (true, true, fetch.Task()));

    remote_status_t member;
    EXPECT_EQ (ask_remote_status (member, true).kind, 1);
    fetch.gate.set_value();
    WaitUntilReady();
    // Once the fetch completes, the member moves from 1 to the final offer, and its text is filled
    // in.
    EXPECT_EQ (ask_remote_status (member, true).kind, 4);
    EXPECT_EQ (member.text, offer_text);

    // A new fetch with another result does not change a final kind.
    ASSERT_TRUE (start_remote_status_if_primary (true, true, [] { return news; }));
    WaitUntilReady();
    EXPECT_EQ (ask_remote_status (member, true).text, offer_text);

    remote_status_t fresh;
    // A member that never held a final kind picks up the second fetch's news.
    EXPECT_EQ (ask_remote_status (fresh, true).kind, 5);
    EXPECT_EQ (fresh.text, "Read all about it");

    // Turning "update_check" off gives "nothing to show", whatever was there.
    EXPECT_EQ (ask_remote_status (member, false).kind, 3);
    EXPECT_EQ (member.text, "");
}

TEST_F (SharedHandle, UpdateCheckOffShowsNothingWhileAFetchRunsOrHasAResult)
{
    gated_fetch_t fetch;
    fetch.result = offer;
    ASSERT_TRUE (start_remote_status_if_primary (true, true, fetch.Task()));

    remote_status_t off;
    // With update_check off, the member reads 3 even while the fetch is still running.
    EXPECT_EQ (ask_remote_status (off, false).kind, 3);
    fetch.gate.set_value();
    WaitUntilReady();
    EXPECT_EQ (ask_remote_status (off, false).kind, 3);
    EXPECT_EQ (off.text, "");

    remote_status_t never;
    EXPECT_EQ (ask_remote_status (never, false).kind, 3);
}

TEST_F (SharedHandle, PrimaryWithUpdateCheckOffStartsNoFetch)
{
    fake_instances_t instances;
    // The caller is primary but has update check off, so no fetch starts, start returns false and
    // the handle stays at 0.
    EXPECT_FALSE (instances.Construct (false));
    EXPECT_EQ (Poll().kind, 0);

    remote_status_t member;
    EXPECT_EQ (ask_remote_status (member, true).kind, 0); // on for a reader, but nothing started
    instances.Destroy();
    EXPECT_EQ (instances.fetches.load(), 0);
}

TEST_F (SharedHandle, OneFetchServesAllLiveInstancesAndTheNextFirstInstanceFetchesAgain)
{
    fake_instances_t instances;
    EXPECT_TRUE (instances.Construct (true));  // first: primary, starts the fetch
    EXPECT_FALSE (instances.Construct (true)); // second: reads the shared one
    WaitUntilReady();
    // Two constructions produce exactly one fetch.
    EXPECT_EQ (instances.fetches.load(), 1);

    remote_status_t first, second;
    EXPECT_EQ (ask_remote_status (first, true).kind, 4);
    EXPECT_EQ (ask_remote_status (second, true).kind, 4);

    instances.Destroy(); // the sibling lives on: the handle stays
    remote_status_t third;
    EXPECT_EQ (ask_remote_status (third, true).kind, 4);
    // The surviving instance and a new reader still see the first result, and no second fetch ran.
    EXPECT_EQ (instances.fetches.load(), 1);

    instances.Destroy(); // the last one: the handle is released
    EXPECT_EQ (Poll().kind, 0);

    // Changing result here affects only the fetch that the next primary starts.
    instances.result = news;
    EXPECT_TRUE (instances.Construct (true)); // primary again: a new fetch
    WaitUntilReady();
    EXPECT_EQ (instances.fetches.load(), 2);
    remote_status_t fourth;
    EXPECT_EQ (ask_remote_status (fourth, true).kind, 5);
    instances.Destroy();
}

TEST_F (SharedHandle, ReleasingTheLastInstanceWaitsForARunningFetch)
{
    gated_fetch_t fetch;
    ASSERT_TRUE (start_remote_status_if_primary (true, true, fetch.Task()));

    std::atomic<bool> released { false };
    // Releasing as last, on another thread, should block while the gated fetch is still waiting.
    std::thread last ([&] { release_remote_status_if_last (true); released = true; });
    // The 200 ms pause gives the release time to finish if it did not wait. Still being unfinished
    // shows it is blocked.
    std::this_thread::sleep_for (200ms);
    EXPECT_FALSE (released.load());

    fetch.gate.set_value();
    last.join();
    EXPECT_TRUE (released.load());
    EXPECT_EQ (Poll().kind, 0);
}

TEST_F (SharedHandle, ReleasingANonLastInstanceKeepsTheHandle)
{
    ASSERT_TRUE (start_remote_status_if_primary (true, true, [] { return offer; }));
    WaitUntilReady();
    // Passing false releases nothing, so the completed offer stays pollable.
    release_remote_status_if_last (false);
    EXPECT_EQ (Poll().kind, 4);
}

TEST_F (SharedHandle, TheLastInstanceKeepsAFetchStartedByAnInstanceBuiltMeanwhile)
{
    // Destructor on one thread: the count fell to 0. Before it takes the update lock, a new
    // first instance on another thread counts itself and starts its own fetch.
    std::atomic<int> live { 0 };
    ++live;
    ASSERT_TRUE (start_remote_status_if_primary (true, true, [] { return offer; }));
    WaitUntilReady();

    // With live at 1, counting the newly built instance, this release keeps the handle even though
    // the caller saw its count reach 0.
    release_remote_status_if_last (true, &live);
    EXPECT_EQ (Poll().kind, 4) << "the new instance's fetch must survive";

    --live;
    // With live back at 0, the same call releases the handle and polling returns to 0.
    release_remote_status_if_last (true, &live);
    EXPECT_EQ (Poll().kind, 0);
}
