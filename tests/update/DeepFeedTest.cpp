// A feed answer nested deeply is ignored as a damaged feed is: fetched from a loopback server
// on a thread with a small stack, as a host's may be, and read quickly.
#include "processor/state/UntrustedXml.h"
#include "processor/update/RemoteStatus.h"
#include "processor/update/RemoteStatusFetch.h"

#include "FeedServer.h"
#include "Sanitizers.h"
#include "SmallStackThread.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct deep_feed_t
{
    const char* name;
    std::string path;
    /** What the notice shows: 4 the update offered, 2 a failed fetch (what the feed gives when ignored). */
    int kind;
};

void PrintTo (const deep_feed_t& feed, std::ostream* os) { *os << feed.name; }

// The answer is capped at 64 KB: 100,000 levels cannot come through a fetch (see below).
const deep_feed_t deep_feeds[] {
    { "AtTheLimit", "/deep/" + std::to_string (max_xml_nesting - 1), 4 },
    { "JustPastTheLimit", "/deep/" + std::to_string (max_xml_nesting + 3), 2 },
    { "Closed9000", "/deep/9000", 2 },
    { "Open10000", "/deep-open/10000", 2 },
    { "Open21000", "/deep-open/21000", 2 },
};

class DeepFeed : public ::testing::TestWithParam<deep_feed_t>
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<FeedServer>();
        ASSERT_TRUE (prepare_curl_transfers());
    }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::unique_ptr<FeedServer> server;
};

TEST_P (DeepFeed, IsIgnoredQuicklyOnASmallStack)
{
    remote_fetch_t request;
    request.url = server->Https (GetParam().path);
    request.ca_file = server->ca_file;

    // The download and then the reading of the answer, timed apart.
    std::string answer;
    remote_status_t status;
    double seconds = 0.0;
    ASSERT_TRUE (RunOnThreadWithStack (small_thread_stack, [&]
    {
        answer = download_feed_text (request, {});
        const auto start = std::chrono::steady_clock::now();
        status = to_remote_status (parse_remote_status (answer));
        seconds = seconds_since (start);
    }));
    ASSERT_FALSE (answer.empty()) << "the server's answer did not come";
    EXPECT_EQ (status.kind, GetParam().kind);
    RecordProperty ("read_ms", static_cast<int> (seconds * 1000.0));
    SKIP_LIMIT_UNDER_SANITIZER ("reading the feed within 1 s");
    EXPECT_LT (seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Answers, DeepFeed, ::testing::ValuesIn (deep_feeds),
                          [] (const ::testing::TestParamInfo<deep_feed_t>& info) { return std::string (info.param.name); });

/** Fetches and reads one answer of the loopback server in this (child) process, and ends it:
    0 when the notice is of `kind`. A reader that loops for ever is ended by the alarm. */
[[noreturn]] void FetchReadAndExit (const std::string& path, int kind)
{
    ::alarm (60);
    FeedServer server;
    prepare_curl_transfers();
    remote_fetch_t request;
    request.url = server.Https (path);
    request.ca_file = server.ca_file;
    remote_status_t status;
    RunOnThreadWithStack (small_thread_stack, [&] { status = to_remote_status (parse_remote_status (download_feed_text (request, {}))); });
    std::_Exit (status.kind == kind ? 0 : 1);
}

// Text after a processing instruction made the reader go back to the instruction for ever: the
// fetch thread spun, and a host could no longer unload the plug-in. It is read past.
TEST (DeepFeedText, TextAfterAnInstructionIsReadNotLoopedOn)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (FetchReadAndExit ("/instruction-then-text.xml", 4), ::testing::ExitedWithCode (0), "");
}

TEST (DeepFeedText, AHundredThousandLevelsAreIgnoredOnASmallStack)
{
    std::string text = "<feed><version id=\"0.9.90\"/>";
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    for (int i = 0; i < 100000; ++i)
        text += "</a>";
    text += "</feed>";

    remote_status_t status;
    double seconds = 0.0;
    ASSERT_TRUE (RunOnThreadWithStack (small_thread_stack, [&]
    {
        const auto start = std::chrono::steady_clock::now();
        status = to_remote_status (parse_remote_status (text));
        seconds = seconds_since (start);
    }));
    EXPECT_EQ (status.kind, 2);
    SKIP_LIMIT_UNDER_SANITIZER ("reading the feed within 1 s");
    EXPECT_LT (seconds, 1.0);
}
} // namespace
