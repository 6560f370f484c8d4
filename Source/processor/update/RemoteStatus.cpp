#include "processor/update/RemoteStatus.h"

#include "processor/Processor.h"
#include "processor/ProductInfo.h"
#include "processor/state/UntrustedXml.h"
#include "processor/update/RemoteStatusFetch.h"

#include <juce_core/juce_core.h>

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <exception>

std::shared_future<quillarbor::ParsedRemoteStatus> remote_status_slot;
std::mutex remote_status_mutex;

namespace
{
/** Stops the fetch in `remote_status_slot`; replaced and used together with it. */
std::stop_source remote_status_stop;

/** Asks the running fetch to stop and drops the shared handle, which then waits for the
    fetch's thread to end (moments, for a fetch that watches its stop token). */
void drop_shared_fetch()
{
    remote_status_stop.request_stop();
    remote_status_slot = {};
}

/** A host may unload the module while a fetch still runs (e.g. with instances it never
    destroyed). The handle's destructor would then join the fetch's thread, waiting for the
    request to end: stop it first. Defined after the handle and its stop source, so it is
    destroyed before them. */
struct stop_fetch_at_unload_t
{
    stop_fetch_at_unload_t() noexcept {}
    ~stop_fetch_at_unload_t()
    {
        const std::lock_guard lock (remote_status_mutex);
        drop_shared_fetch();
    }
};
stop_fetch_at_unload_t stop_fetch_at_unload;

/** A decimal number read the way atol reads it (blanks, a sign, leading digits),
    reduced modulo 256 digit by digit so that no length of digits overflows.
    Returns -1 for a negative number. */
int read_part_modulo_256 (const juce::String& part)
{
    auto text = part.toStdString();
    std::size_t at = 0;
    while (at < text.size() && std::isspace (static_cast<unsigned char> (text[at])))
        ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';

    int residue = 0;
    bool anyNonZero = false;
    for (; at < text.size() && std::isdigit (static_cast<unsigned char> (text[at])); ++at)
    {
        const int digit = text[at] - '0';
        anyNonZero = anyNonZero || digit != 0;
        residue = (residue * 10 + digit) % 256;
    }
    return negative && anyNonZero ? -1 : residue;
}

/** The feed format has no use for entity declarations, which JUCE's parser expands
    (recursively, without a limit); a document type is refused by parse_untrusted_xml. */
bool declares_entities (const juce::String& text)
{
    return text.containsIgnoreCase ("<!ENTITY");
}
} // namespace

int pack_version (const std::string& versionText)
{
    juce::StringArray parts;
    parts.addTokens (juce::String::fromUTF8 (versionText.data(), static_cast<int> (versionText.size())), ".", "");
    if (parts.size() != 3)
        return 0;

    const int major = read_part_modulo_256 (parts[0]);
    const int minor = read_part_modulo_256 (parts[1]);
    const int patch = read_part_modulo_256 (parts[2]);
    if (major < 0 || minor < 0 || patch < 0)
        return 0;
    return (major << 16) | (minor << 8) | patch;
}

quillarbor::ParsedRemoteStatus parse_remote_status (const std::string& feedText)
{
    return parse_remote_status (feedText, juce::Time::currentTimeMillis());
}

quillarbor::ParsedRemoteStatus parse_remote_status (const std::string& feedText, int64_t nowMilliseconds)
{
    quillarbor::ParsedRemoteStatus result;
    if (feedText.empty())
        return result;

    // Parsed from the text in memory: the document has no input source, so it can never open
    // a file or an address named inside the feed. Any warning of the parser ignores the feed.
    const auto text = text_from_untrusted_bytes (feedText.data(), feedText.size());
    if (declares_entities (text))
        return result;
    xml_reading_t reading;
    const auto root = parse_untrusted_xml (text, false, &reading);
    if (root == nullptr || reading.children_left_out > 0 || reading.warning.isNotEmpty())
        return result;

    bool sawNews = false;
    for (const auto* news : root->getChildWithTagNameIterator ("news"))
    {
        sawNews = true;
        const auto expires = news->getStringAttribute ("expires");
        if (expires.isEmpty())
            continue;
        const auto until = juce::Time::fromISO8601 (expires).toMilliseconds();
        if (until != 0 && until >= nowMilliseconds)
        {
            result.news_text = news->getAllSubText().toStdString();
            break;
        }
    }

    bool sawVersion = false;
    for (const auto* version : root->getChildWithTagNameIterator ("version"))
    {
        sawVersion = true;
        const auto id = version->getStringAttribute ("id").toStdString();
        const int packed = pack_version (id);
        if (result.version < packed)
        {
            result.version = packed;
            result.version_text = id;
        }
    }

    result.ok = sawNews || sawVersion;
    return result;
}

remote_status_t to_remote_status (const quillarbor::ParsedRemoteStatus& parsed)
{
    if (! parsed.ok)
        return { 2, "" };
    if (parsed.version > static_cast<int> (quillarbor::product::version_code))
        return { 4, fmt::format ("Update available.\nClick to download: v{}", parsed.version_text) };
    if (! parsed.news_text.empty())
        return { 5, parsed.news_text };
    return { 3, "" };
}

void start_remote_status_check()
{
    start_remote_status_check (remote_status_stoppable_task_t (
        [] (std::stop_token stop) { return fetch_remote_status (stop); }));
}

void start_remote_status_check (remote_status_task_t task)
{
    if (! task)
        return start_remote_status_check (remote_status_stoppable_task_t {});
    start_remote_status_check (remote_status_stoppable_task_t (
        [task = std::move (task)] (std::stop_token) { return task(); }));
}

void start_remote_status_check (remote_status_stoppable_task_t task)
{
    drop_shared_fetch();
    remote_status_stop = {};
    prepare_curl_transfers(); // here, on the starting thread, never on the fetch's own

    // A fault inside the task reads as a failed fetch, never as an exception in
    // whoever polls the result.
    auto guarded = [task = std::move (task), stop = remote_status_stop.get_token()]() -> quillarbor::ParsedRemoteStatus
    {
        try
        {
            return task ? task (stop) : quillarbor::ParsedRemoteStatus {};
        }
        catch (...)
        {
            return {};
        }
    };

    try
    {
        remote_status_slot = std::async (std::launch::async, std::move (guarded)).share();
    }
    catch (const std::system_error&)
    {
        // No thread to run it on: report a failed fetch rather than none at all.
        std::promise<quillarbor::ParsedRemoteStatus> failed;
        failed.set_value ({});
        remote_status_slot = failed.get_future().share();
    }
}

bool remote_status_ready()
{
    return remote_status_slot.valid()
        && remote_status_slot.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

remote_status_t poll_remote_status()
{
    if (! remote_status_slot.valid())
        return { 0, "" };
    if (! remote_status_ready())
        return { 1, "" };
    return to_remote_status (remote_status_slot.get());
}

remote_status_t ask_remote_status (remote_status_t& member, bool updateCheck)
{
    if (! updateCheck)
    {
        member = { 3, "" };
    }
    else if (member.kind == 0 || member.kind == 1)
    {
        const std::lock_guard lock (remote_status_mutex);
        member = poll_remote_status();
    }
    return member;
}

bool start_remote_status_if_primary (bool primary, bool updateCheck)
{
    return start_remote_status_if_primary (primary, updateCheck, fetch_remote_status);
}

bool start_remote_status_if_primary (bool primary, bool updateCheck, remote_status_stoppable_task_t task)
{
    if (! primary || ! updateCheck)
        return false;
    const std::lock_guard lock (remote_status_mutex);
    start_remote_status_check (std::move (task));
    return true;
}

bool start_remote_status_if_primary (bool primary, bool updateCheck, remote_status_task_t task)
{
    if (! primary || ! updateCheck)
        return false;
    const std::lock_guard lock (remote_status_mutex);
    start_remote_status_check (std::move (task));
    return true;
}

void release_remote_status_if_last (bool wasLastInstance, const std::atomic<int>* liveInstances)
{
    if (! wasLastInstance)
        return;
    const std::lock_guard lock (remote_status_mutex);
    // An instance built meanwhile on another thread became primary and may have started a
    // fetch of its own: that one is not ours to drop.
    if (liveInstances != nullptr && liveInstances->load() != 0)
        return;
    drop_shared_fetch();
}

namespace quillarbor
{
remote_status_t Processor::GetRemoteStatus()
{
    return ask_remote_status (remote_status, published_settings.UpdateCheck());
}
} // namespace quillarbor
