#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>

namespace quillarbor
{
/** What one fetch of the update and news feed found. */
struct ParsedRemoteStatus
{
    /** The feed arrived, parsed and held at least one "news" or "version" element. */
    bool ok = false;
    /** The highest version in the feed, packed as (major << 16) | (minor << 8) | patch. */
    int version = 0;
    /** The "id" text of that version, as the feed wrote it. */
    std::string version_text;
    /** The text of the first news item that has not expired. */
    std::string news_text;
};
} // namespace quillarbor

/** What the update and news notice shows.
    Kinds: 0 no fetch started, 1 still running, 2 failed, 3 nothing to show
    (also when "update_check" is off), 4 an update is offered, 5 a news text. */
struct remote_status_t
{
    int kind = 0;
    std::string text;
};

/** The body of one fetch. */
using remote_status_task_t = std::function<quillarbor::ParsedRemoteStatus()>;

/** The body of a fetch that ends early when its stop is requested; the product's,
    `fetch_remote_status`, is one. */
using remote_status_stoppable_task_t = std::function<quillarbor::ParsedRemoteStatus (std::stop_token)>;

/** The one fetch all instances of the process share; empty until the first start.
    Read, replaced and released only while `remote_status_mutex` is held. */
extern std::shared_future<quillarbor::ParsedRemoteStatus> remote_status_slot;
extern std::mutex remote_status_mutex;

/** Reads a feed held in memory. A feed with a document type declaration is refused
    (the feed needs none, and entity declarations could read files or recurse), and so is
    one that is not valid UTF-8, one nested deeper than `max_xml_nesting`, or one the parser
    warns about. */
quillarbor::ParsedRemoteStatus parse_remote_status (const std::string& feedText);

/** As above, with "now" given in milliseconds since 1970 (UTC) to judge news expiry. */
quillarbor::ParsedRemoteStatus parse_remote_status (const std::string& feedText, int64_t nowMilliseconds);

/** "major.minor.patch" packed as (major << 16) | (minor << 8) | patch, each part
    taken modulo 256. Anything but exactly three parts, or a negative part, gives 0. */
int pack_version (const std::string& versionText);

/** The notice status that a fetch result gives; an update offer wins over news. */
remote_status_t to_remote_status (const quillarbor::ParsedRemoteStatus& parsed);

/** Starts the product's fetch on its own thread and stores it as the shared handle,
    releasing any previous one: a fetch still running is asked to stop, then waited for.
    libcurl is set up on the calling thread first (`prepare_curl_transfers`).
    The caller holds `remote_status_mutex`. */
void start_remote_status_check();

/** As above with another fetch body: the seams for tests. A body that takes no stop
    token is waited for until it ends by itself. */
void start_remote_status_check (remote_status_stoppable_task_t task);
void start_remote_status_check (remote_status_task_t task);

/** The shared handle's status without waiting. The caller holds `remote_status_mutex`. */
remote_status_t poll_remote_status();

/** Whether the shared handle holds a result. The caller holds `remote_status_mutex`. */
bool remote_status_ready();

/** One instance's question for its notice: `member` is the instance's own status,
    `updateCheck` its "update_check" setting. Kinds 2 to 5 are final: once reached
    the shared handle is not polled again. Takes `remote_status_mutex` when it polls. */
remote_status_t ask_remote_status (remote_status_t& member, bool updateCheck);

/** Constructor step, called after `instance_mutex` is released: when the instance
    is primary (the count was 0) and its "update_check" setting is on, starts the
    shared fetch under `remote_status_mutex`. Returns whether it started one. */
bool start_remote_status_if_primary (bool primary, bool updateCheck);

/** As above with another fetch body: the seams for tests. */
bool start_remote_status_if_primary (bool primary, bool updateCheck, remote_status_stoppable_task_t task);
bool start_remote_status_if_primary (bool primary, bool updateCheck, remote_status_task_t task);

/** Destructor step, called after `instance_mutex` is released: when this was the
    last live instance, drops the shared handle under `remote_status_mutex`. A fetch
    still running is asked to stop and then waited for, so that closing a session or
    scanning plug-ins never hangs on the network. With `liveInstances`
    given, the handle is kept when an instance has come alive since the count fell to 0. */
void release_remote_status_if_last (bool wasLastInstance, const std::atomic<int>* liveInstances = nullptr);
