#include "processor/update/RemoteStatusFetch.h"

#include "processor/ProductInfo.h"
#include "processor/update/CurlLibraryPin.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <atomic>
#include <memory>

// libcurl directly rather than juce::URL: JUCE's web streams cannot restrict the
// protocols of redirects, bound the total time or the answer's size, or take a
// trusted-authority file.

namespace
{
struct answer_sink_t
{
    std::string text;
    std::size_t limit = 0;
};

size_t collect_answer (char* data, size_t size, size_t count, void* userData) noexcept
{
    auto& sink = *static_cast<answer_sink_t*> (userData);
    const size_t bytes = size * count;
    if (bytes > sink.limit - sink.text.size())
        return 0; // over the cap: returning short makes libcurl abort the transfer
    try
    {
        sink.text.append (data, bytes);
    }
    catch (...)
    {
        return 0;
    }
    return bytes;
}

/** Set once `prepare_curl_transfers` has succeeded; a fetch thread only reads it. */
std::atomic<bool> curl_prepared { false };

using curl_handle_t = std::unique_ptr<CURL, decltype (&curl_easy_cleanup)>;
using curl_multi_handle_t = std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)>;

/** How long one wait for socket activity lasts at most: the longest a stop request
    goes unnoticed while the server says nothing. */
constexpr int stop_check_interval_ms = 25;

/** Runs one transfer to its end, or until a stop is requested. Driven through a multi
    handle so that no step blocks: a stalled server (no answer, a handshake that never
    ends) cannot hold the thread past the next stop check. */
CURLcode perform_stoppable (CURL* curl, const std::stop_token& stop)
{
    const curl_multi_handle_t multi (curl_multi_init(), &curl_multi_cleanup);
    if (multi == nullptr || curl_multi_add_handle (multi.get(), curl) != CURLM_OK)
        return CURLE_FAILED_INIT;

    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;)
    {
        if (stop.stop_requested())
            break;
        int running = 0;
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
        {
            int left = 0;
            result = CURLE_GOT_NOTHING;
            while (const CURLMsg* message = curl_multi_info_read (multi.get(), &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                    result = message->data.result;
            break;
        }
        if (curl_multi_poll (multi.get(), nullptr, 0, stop_check_interval_ms, nullptr) != CURLM_OK)
        {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle (multi.get(), curl);
    return result;
}

/** Every option must take: a refused safety option means no request at all. */
bool configure (CURL* curl, const remote_fetch_t& request, answer_sink_t& sink, const std::string& userAgent)
{
    const auto set = [curl] (CURLoption option, auto value) { return curl_easy_setopt (curl, option, value) == CURLE_OK; };

    bool ok = set (CURLOPT_URL, request.url.c_str())
           && set (CURLOPT_PROTOCOLS_STR, "https")
           && set (CURLOPT_REDIR_PROTOCOLS_STR, "https")
           && set (CURLOPT_FOLLOWLOCATION, 1L)
           && set (CURLOPT_MAXREDIRS, request.max_redirects)
           && set (CURLOPT_SSL_VERIFYPEER, 1L)
           && set (CURLOPT_SSL_VERIFYHOST, 2L)
           && set (CURLOPT_SSLVERSION, static_cast<long> (CURL_SSLVERSION_TLSv1_2))
           && set (CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms)
           && set (CURLOPT_TIMEOUT_MS, request.total_timeout_ms)
           && set (CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (request.max_answer_bytes))
           && set (CURLOPT_FAILONERROR, 1L)
           && set (CURLOPT_NOSIGNAL, 1L)
           // A stop must not wait for the name to resolve (the system's resolver may take
           // tens of seconds, or never answer offline): removing the transfer leaves
           // libcurl's resolver thread to end by itself.
           && set (CURLOPT_QUICK_EXIT, 1L)
           && set (CURLOPT_HTTPGET, 1L)
           && set (CURLOPT_USERAGENT, userAgent.c_str())
           && set (CURLOPT_WRITEFUNCTION, &collect_answer)
           && set (CURLOPT_WRITEDATA, static_cast<void*> (&sink));

    if (ok && ! request.ca_file.empty())
        ok = set (CURLOPT_CAINFO, request.ca_file.c_str());
    return ok;
}
} // namespace

bool prepare_curl_transfers()
{
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK && keep_curl_loaded();
    curl_prepared.store (ready);
    return ready;
}

std::string format_build_url (std::string_view pattern, std::string_view productWord)
{
    try
    {
        return fmt::format (fmt::runtime (pattern), productWord, quillarbor::product::build_id);
    }
    catch (const fmt::format_error&)
    {
        return {};
    }
}

remote_fetch_t product_feed_request()
{
    remote_fetch_t request;
    request.url = format_build_url (url_pattern::feed, quillarbor::product::word);
    return request;
}

std::string download_feed_text (const remote_fetch_t& request, std::stop_token stop)
{
    if (! std::string_view (request.url).starts_with ("https://") || request.max_answer_bytes == 0)
        return {};

    // Never set up from here: the thread that started this fetch did it (loading libcurl's
    // copy takes the system loader's lock, which a module unload holds while it waits for us).
    if (! curl_prepared.load())
        return {};
    const curl_handle_t curl (curl_easy_init(), &curl_easy_cleanup);
    if (curl == nullptr)
        return {};

    answer_sink_t sink;
    sink.limit = request.max_answer_bytes;
    const auto userAgent = fmt::format ("{}/{}", quillarbor::product::word, quillarbor::product::version_text);
    if (! configure (curl.get(), request, sink, userAgent))
        return {};

    if (stop.stop_requested() || perform_stoppable (curl.get(), stop) != CURLE_OK)
        return {};

    long status = 0;
    if (curl_easy_getinfo (curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299)
        return {};
    return std::move (sink.text);
}

quillarbor::ParsedRemoteStatus fetch_remote_status (std::stop_token stop)
{
    return fetch_remote_status_from (product_feed_request(), stop);
}

quillarbor::ParsedRemoteStatus fetch_remote_status_from (const remote_fetch_t& request, std::stop_token stop)
{
    return parse_remote_status (download_feed_text (request, stop));
}
