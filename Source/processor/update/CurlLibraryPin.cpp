#include "processor/update/CurlLibraryPin.h"

#include <curl/curl.h>

#include <dlfcn.h>
#include <link.h>

bool keep_curl_loaded()
{
    static const bool held = []
    {
        // Any address inside libcurl names the object it lives in; the version record is
        // libcurl's own data, so this also finds it when libcurl is linked in statically.
        const void* insideCurl = curl_version_info (CURLVERSION_NOW);
        Dl_info info {};
        link_map* object = nullptr;
        if (insideCurl == nullptr || dladdr1 (insideCurl, &info, reinterpret_cast<void**> (&object), RTLD_DL_LINKMAP) == 0
            || object == nullptr || object->l_name == nullptr)
            return false;

        if (object->l_name[0] == '\0')
            return true; // the program itself, which is never unloaded

        // RTLD_NOLOAD takes the copy already mapped; RTLD_NODELETE keeps it mapped whatever
        // dlclose later does. The handle is never closed.
        return dlopen (object->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    return held;
}
