#pragma once

#include "processor/update/RemoteStatus.h"

#include <cstddef>
#include <string>
#include <stop_token>
#include <string_view>

/** Address patterns with two "{}" placeholders: the product word, then the build identifier. */
namespace url_pattern
{
inline constexpr const char* feed = ZELTH_UPDATE_HOST "/updates_{}.xml?v={}";
inline constexpr const char* download = ZELTH_WEBSITE "/plugins/{}/download/?v={}";
inline constexpr const char* news = ZELTH_WEBSITE "/plugins/{}/#news?v={}";
inline constexpr const char* help = ZELTH_WEBSITE "/plugins/{}/help/?v={}";
inline constexpr const char* buy = ZELTH_WEBSITE "/plugins/{}/buy/?v={}";

static_assert (std::string_view (feed).starts_with ("https://"), "the update feed is fetched over HTTPS only");
} // namespace url_pattern

/** Fills a pattern's two placeholders with the product word and the build identifier.
    A pattern that does not format gives an empty text. */
std::string format_build_url (std::string_view pattern, std::string_view productWord);

/** How the feed is downloaded. The defaults are the product's: HTTPS only with the
    system's certificate and host-name checks, redirects to HTTPS only, bounded times
    and a bounded answer. */
struct remote_fetch_t
{
    std::string url;
    /** A PEM file of extra trusted authorities in place of the system's store;
        empty for the system's. Tests use it to trust their own server. */
    std::string ca_file;
    long connect_timeout_ms = 4000;
    long total_timeout_ms = 8000;
    std::size_t max_answer_bytes = 64 * 1024;
    long max_redirects = 5; // as many as a default web request follows
};

/** The product's request: the feed address of this build. */
remote_fetch_t product_feed_request();

/** Sets libcurl up and keeps it mapped for the rest of the process (see `keep_curl_loaded`):
    on the thread that starts a fetch, before the fetch's thread exists. That thread must never
    do it itself, since keeping libcurl mapped takes the system loader's lock, which a host
    unloading the module holds while it waits for the fetch to end. The first call does the
    work; returns whether transfers may run. */
bool prepare_curl_transfers();

/** Downloads the answer as text; nothing, and an empty text, until `prepare_curl_transfers`
    has succeeded; any failure (refused address, connection, certificate,
    HTTP status outside 2xx, time limit, size limit) gives an empty text. A stop requested
    through `stop` ends the transfer within a few tens of milliseconds, also with an empty text,
    also while the host name is still resolving. */
std::string download_feed_text (const remote_fetch_t& request, std::stop_token stop = {});

/** The task body: downloads the product's feed and parses it. */
quillarbor::ParsedRemoteStatus fetch_remote_status (std::stop_token stop = {});

/** As above for another request: the seam for tests. */
quillarbor::ParsedRemoteStatus fetch_remote_status_from (const remote_fetch_t& request, std::stop_token stop = {});
