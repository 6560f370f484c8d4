#include "processor/ProductInfo.h"
#include "processor/update/RemoteStatus.h"
#include "processor/update/RemoteStatusFetch.h"

#include "FeedServer.h"
#include "ResolverStandIn.h"
#include "Sanitizers.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace
{
using clock_type = std::chrono::steady_clock;


/** Threads of this process, as the system lists them. */
int thread_count()
{
    const std::filesystem::path tasks ("/proc/self/task");
    return static_cast<int> (std::distance (std::filesystem::directory_iterator (tasks), std::filesystem::directory_iterator()));
}

/** Loopback HTTPS servers for the tests of one program run, started once. */
class Fetch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<FeedServer>();
        ASSERT_TRUE (prepare_curl_transfers()); // as the first instance does before its fetch starts
    }
    static void TearDownTestSuite() { server.reset(); }

    /** The product's request settings, for an address on the test server, trusting its authority. */
    static remote_fetch_t Trusted (const std::string& url)
    {
        remote_fetch_t request;
        request.url = url;
        request.ca_file = server->ca_file;
        return request;
    }

    static remote_status_t StatusOf (const remote_fetch_t& request)
    {
        return to_remote_status (fetch_remote_status_from (request));
    }

    static bool WasRequested (const std::string& entry)
    {
        const auto requests = server->Requests();
        return std::find (requests.begin(), requests.end(), entry) != requests.end();
    }

    /** Starts the shared fetch of `request` as a primary instance does. */
    static bool StartShared (const remote_fetch_t& request)
    {
        return start_remote_status_if_primary (true, true, remote_status_stoppable_task_t (
            [request] (std::stop_token stop) { return fetch_remote_status_from (request, stop); }));
    }

    static int PolledKind()
    {
        const std::lock_guard lock (remote_status_mutex);
        return poll_remote_status().kind;
    }

    /** Closes the last instance: the seconds that releasing the shared fetch took. */
    static double SecondsToReleaseTheLastInstance()
    {
        const auto start = clock_type::now();
        release_remote_status_if_last (true);
        return seconds_since (start);
    }

    static bool PlainServerWasReached()
    {
        const auto requests = server->Requests();
        return std::any_of (requests.begin(), requests.end(), [] (const std::string& r) { return r.starts_with ("plain "); });
    }

    static inline std::unique_ptr<FeedServer> server;
};
} // namespace

TEST_F (Fetch, FeedsOverHttps)
{
    struct row_t
    {
        std::string path;
        int kind;
        std::string text;
    };
    const std::vector<row_t> rows {
        { "/offer.xml", 4, "Update available.\nClick to download: v0.9.90" },
        { "/news.xml", 5, "Fresh news" },
        { "/current.xml", 3, "" },
        { "/garbage", 2, "" },
        { "/missing", 2, "" }, // a valid feed under an error status
        { "/no-such-feed", 2, "" },
        { "/redirect-https", 5, "Fresh news" }, // a redirect that stays on HTTPS is followed
        { "/redirect-loop", 2, "" },
    };
    for (const auto& row : rows)
    {
        const auto status = StatusOf (Trusted (server->Https (row.path)));
        EXPECT_EQ (status.kind, row.kind) << row.path;
        EXPECT_EQ (status.text, row.text) << row.path;
    }
}

TEST_F (Fetch, RequestsTheProductPathWithTheBuildIdentifier)
{
    const auto pattern = "https://127.0.0.1:" + std::to_string (server->https) + "/updates_{}.xml?v={}";
    const auto status = StatusOf (Trusted (format_build_url (pattern, quillarbor::product::word)));
    EXPECT_EQ (status.kind, 4);
    EXPECT_TRUE (WasRequested (std::string ("https /updates_zelth.xml?v=") + quillarbor::product::build_id));
}

TEST_F (Fetch, FollowsUpToFiveRedirects)
{
    // The product's limit, as a default web request has it; the path counts the hops left.
    for (int hops = 1; hops <= 6; ++hops)
    {
        const auto status = StatusOf (Trusted (server->Https ("/chain/" + std::to_string (hops))));
        EXPECT_EQ (status.kind, hops <= 5 ? 5 : 2) << hops << " redirects";
    }
}

TEST_F (Fetch, RedirectToPlainHttpIsRefused)
{
    const auto status = StatusOf (Trusted (server->Https ("/redirect-plain")));
    EXPECT_EQ (status.kind, 2);
    EXPECT_TRUE (WasRequested ("https /redirect-plain"));
    EXPECT_FALSE (PlainServerWasReached());
}

TEST_F (Fetch, PlainHttpAddressIsNeverOpened)
{
    // The plain server holds a valid feed; asking it must still fail without a request.
    EXPECT_EQ (download_feed_text (Trusted (server->Plain ("/offer.xml"))), "");
    EXPECT_EQ (download_feed_text (Trusted ("HTTP://127.0.0.1:" + std::to_string (server->plain) + "/offer.xml")), "");
    EXPECT_FALSE (PlainServerWasReached());
}

TEST_F (Fetch, UntrustedCertificateIsRefused)
{
    // Without the test's authority only the system's store is used, which does not know it.
    auto request = Trusted (server->Https ("/offer.xml"));
    request.ca_file.clear();
    EXPECT_EQ (StatusOf (request).kind, 2);
}

TEST_F (Fetch, CertificateForAnotherHostIsRefused)
{
    // Signed by the trusted authority, but for another host name.
    EXPECT_EQ (StatusOf (Trusted (server->WrongHost ("/offer.xml"))).kind, 2);
}

TEST_F (Fetch, AnswerAboveTheSizeCapIsRefused)
{
    for (const auto* path : { "/huge", "/huge-declared" })
    {
        EXPECT_EQ (StatusOf (Trusted (server->Https (path))).kind, 2) << path;
        EXPECT_TRUE (WasRequested (std::string ("https ") + path)) << path;
    }
    // The same answer passes once the cap allows it: it is the cap that refused it.
    auto roomy = Trusted (server->Https ("/huge"));
    roomy.max_answer_bytes = 4 * 1024 * 1024;
    EXPECT_EQ (StatusOf (roomy).kind, 4);
}

TEST_F (Fetch, TricklingAnswerEndsAtTheTotalTime)
{
    auto request = Trusted (server->Https ("/trickle"));
    request.total_timeout_ms = 1500;
    const auto start = clock_type::now();
    EXPECT_EQ (download_feed_text (request), "");
    const auto elapsed = seconds_since (start);
    EXPECT_GE (elapsed, 1.0);
    EXPECT_LT (elapsed, 1.5 + 3.0);
}

TEST_F (Fetch, SilentServerEndsAtTheConnectionTimeout)
{
    auto request = Trusted (server->Silent ("/offer.xml"));
    request.connect_timeout_ms = 1000;
    request.total_timeout_ms = 30000;
    const auto start = clock_type::now();
    EXPECT_EQ (download_feed_text (request), "");
    EXPECT_LT (seconds_since (start), 1.0 + 3.0);
}

TEST_F (Fetch, ProductRequestIsBoundedInSeconds)
{
    const auto request = product_feed_request();
    EXPECT_EQ (request.url, format_build_url (url_pattern::feed, "zelth"));
    EXPECT_TRUE (request.url.starts_with ("https://"));
    EXPECT_TRUE (request.ca_file.empty()); // the system's trusted authorities
    EXPECT_GT (request.connect_timeout_ms, 0);
    EXPECT_LE (request.connect_timeout_ms, request.total_timeout_ms);
    EXPECT_LE (request.total_timeout_ms, 15000);
    EXPECT_GT (request.max_answer_bytes, 0u);
    EXPECT_LE (request.max_answer_bytes, 1024u * 1024u);
}

TEST_F (Fetch, LastInstanceReleaseStopsAStalledFetchAtOnce)
{
    // The product's limits (seconds long); only the address and the trusted authority differ.
    // A server that answers part of the headers and then nothing, and one that accepts the
    // connection and never starts the handshake: closing a session must not wait for either.
    struct row_t
    {
        std::string url;
        std::string logged; // the request the server logs once it got it; empty when it logs none
    };
    const std::vector<row_t> rows {
        { server->Https ("/stall"), "https /stall" },
        { server->Silent ("/offer.xml"), "" },
    };
    for (const auto& row : rows)
    {
        const auto request = Trusted (row.url);
        release_remote_status_if_last (true);
        ASSERT_TRUE (StartShared (request));

        if (! row.logged.empty())
        {
            for (int i = 0; i < 200 && ! WasRequested (row.logged); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            ASSERT_TRUE (WasRequested (row.logged));
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300)); // well inside the connection
        }
        EXPECT_EQ (PolledKind(), 1) << row.url; // still stalled

        const double released = SecondsToReleaseTheLastInstance();
        EXPECT_LT (released, 0.2) << row.url;
        RecordProperty (row.logged.empty() ? "release_ms_silent" : "release_ms_stall", static_cast<int> (released * 1000.0));
        EXPECT_EQ (PolledKind(), 0) << row.url;
    }
}

TEST_F (Fetch, StoppedFetchReadsAsFailedAndMakesNoRequest)
{
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ (download_feed_text (Trusted (server->Https ("/news.xml?stopped")), stopped.get_token()), "");
    EXPECT_FALSE (WasRequested ("https /news.xml?stopped"));
    // The same request without a stop arrives: it is the stop that refused it.
    EXPECT_NE (download_feed_text (Trusted (server->Https ("/news.xml?running")), std::stop_source().get_token()), "");
}

TEST_F (Fetch, ReplacingAStalledFetchStopsIt)
{
    const auto stalled = Trusted (server->Https ("/stall"));
    const auto news = Trusted (server->Https ("/news.xml"));
    std::unique_lock lock (remote_status_mutex);
    start_remote_status_check (remote_status_stoppable_task_t (
        [stalled] (std::stop_token stop) { return fetch_remote_status_from (stalled, stop); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    const auto start = clock_type::now();
    start_remote_status_check (remote_status_stoppable_task_t (
        [news] (std::stop_token stop) { return fetch_remote_status_from (news, stop); }));
    EXPECT_LT (seconds_since (start), 0.2);
    for (int i = 0; i < 500 && ! remote_status_ready(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (poll_remote_status().kind, 5); // the new fetch's result, not the stopped one's
    lock.unlock();
    release_remote_status_if_last (true);
}

TEST_F (Fetch, StalledFetchReadsAsFailed)
{
    auto request = Trusted (server->Https ("/stall"));
    request.total_timeout_ms = 1000;
    EXPECT_EQ (StatusOf (request).kind, 2);
}

TEST_F (Fetch, LastInstanceReleaseDoesNotWaitForTheNameToResolve)
{
    // The product's request and limits for a host whose name the stand-in resolver answers
    // late, or not at all (an offline machine): closing the last instance must not wait for it.
    struct row_t
    {
        std::string name;
        bool answers; // late by itself; otherwise only when the test lets it
    };
    const std::vector<row_t> rows {
        { "feed-answers-late.invalid", true },
        { "feed-never-answers.invalid", false },
    };
    // ThreadSanitizer starts a thread of its own with a program's first thread: here, before
    // the threads are counted.
    std::thread ([] {}).join();
    for (const auto& row : rows)
    {
        if (row.answers)
            resolver_stand_in::AnswerLate (row.name, std::chrono::seconds (2));
        else
            resolver_stand_in::NeverAnswer (row.name);

        auto request = product_feed_request();
        request.url = "https://" + row.name + "/updates_zelth.xml";
        release_remote_status_if_last (true);
        const int threadsBefore = thread_count();
        ASSERT_TRUE (StartShared (request));
        ASSERT_TRUE (wait_until ([&] { return resolver_stand_in::LookupsStarted (row.name) == 1; }, 5.0)) << row.name;
        EXPECT_EQ (PolledKind(), 1) << row.name; // still resolving

        const double released = SecondsToReleaseTheLastInstance();
        if (sanitizers::CheckLimit ("releasing within 0.2 s"))
            EXPECT_LT (released, 0.2) << row.name;
        RecordProperty (row.answers ? "release_ms_late_name" : "release_ms_unanswered_name", static_cast<int> (released * 1000.0));
        EXPECT_EQ (PolledKind(), 0) << row.name;

        // The lookup left behind returns into libcurl once the name answers, and its thread
        // ends by itself.
        if (! row.answers)
            resolver_stand_in::Answer (row.name);
        EXPECT_TRUE (wait_until ([&] { return resolver_stand_in::LookupsFinished (row.name) == 1; }, 5.0)) << row.name;
        EXPECT_TRUE (wait_until ([&] { return thread_count() <= threadsBefore; }, 5.0)) << row.name;
    }
}
