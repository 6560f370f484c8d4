#include "processor/update/RemoteStatusFetch.h"

#include "processor/ProductInfo.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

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

void init_curl_once()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

using curl_handle_t = std::unique_ptr<CURL, decltype (&curl_easy_cleanup)>;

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
           && set (CURLOPT_HTTPGET, 1L)
           && set (CURLOPT_USERAGENT, userAgent.c_str())
           && set (CURLOPT_WRITEFUNCTION, &collect_answer)
           && set (CURLOPT_WRITEDATA, static_cast<void*> (&sink));

    if (ok && ! request.ca_file.empty())
        ok = set (CURLOPT_CAINFO, request.ca_file.c_str());
    return ok;
}
} // namespace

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

std::string download_feed_text (const remote_fetch_t& request)
{
    if (! std::string_view (request.url).starts_with ("https://") || request.max_answer_bytes == 0)
        return {};

    init_curl_once();
    const curl_handle_t curl (curl_easy_init(), &curl_easy_cleanup);
    if (curl == nullptr)
        return {};

    answer_sink_t sink;
    sink.limit = request.max_answer_bytes;
    const auto userAgent = fmt::format ("{}/{}", quillarbor::product::word, quillarbor::product::version_text);
    if (! configure (curl.get(), request, sink, userAgent))
        return {};

    if (curl_easy_perform (curl.get()) != CURLE_OK)
        return {};

    long status = 0;
    if (curl_easy_getinfo (curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299)
        return {};
    return std::move (sink.text);
}

quillarbor::ParsedRemoteStatus fetch_remote_status()
{
    return fetch_remote_status_from (product_feed_request());
}

quillarbor::ParsedRemoteStatus fetch_remote_status_from (const remote_fetch_t& request)
{
    return parse_remote_status (download_feed_text (request));
}
