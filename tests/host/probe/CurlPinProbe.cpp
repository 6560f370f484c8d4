// A module of its own around the plug-in's libcurl keeper, for the host test program: built
// without unique symbols, so that the system really unloads it on dlclose (the bundle, built
// by the usual toolchain, stays mapped for the process's life whatever the host does).
#include "processor/update/CurlLibraryPin.h"

#include <curl/curl.h>

extern "C" __attribute__ ((visibility ("default"))) bool probe_uses_curl()
{
    return curl_version_info (CURLVERSION_NOW) != nullptr;
}

extern "C" __attribute__ ((visibility ("default"))) bool probe_keeps_curl_loaded()
{
    return keep_curl_loaded();
}
