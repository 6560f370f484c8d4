// The bundle's update check in a host process on a machine whose resolver does not answer
// the update host's name (offline): closing the last instance must not wait for the name.
// The program's resolver stand-in answers that name, so nothing leaves the machine.
#include "LibraryLoads.h"
#include "PluginHost.h"
#include "ResolverStandIn.h"
#include "Sanitizers.h"
#include "SettingsWriter.h"
#include "TempFolder.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <string>

namespace
{
/** The update host's name, as this build has it. */
std::string update_host_name()
{
    std::string host = ZELTH_UPDATE_HOST;
    if (const auto scheme = host.find ("://"); scheme != std::string::npos)
        host.erase (0, scheme + 3);
    return host.substr (0, host.find_first_of (":/"));
}

/** Whether a loaded object's file name holding `part` is mapped into this process. */
bool mapped (const std::string& part)
{
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    while (std::getline (maps, line))
        if (line.find (part) != std::string::npos)
            return true;
    return false;
}

/** The probe module (the plug-in's libcurl keeper on its own), loaded until `Unload`. */
class Probe
{
public:
    Probe() : handle (dlopen (ZELTH_CURL_PIN_PROBE, RTLD_NOW | RTLD_LOCAL)) {}
    ~Probe() { Unload(); }

    bool Call (const char* function) const
    {
        const auto entry = reinterpret_cast<bool (*)()> (dlsym (handle, function));
        return entry != nullptr && entry();
    }

    void Unload()
    {
        if (handle != nullptr)
            dlclose (handle);
        handle = nullptr;
    }

    void* handle = nullptr;
};

const std::string probe_file = "zelth_curl_pin_probe";
const std::string curl_file = "libcurl.so";
} // namespace

TEST (UpdateCheckInHost, ClosingTheLastInstanceDoesNotWaitForTheUpdateHostsName)
{
    const auto name = update_host_name();
    ASSERT_FALSE (name.empty());
    resolver_stand_in::NeverAnswer (name); // before any instance asks for it

    TempUserFolder user;
    ASSERT_TRUE (WriteSettingsFile (user, { { "update_check", 1 } }));

    // Describing the bundle makes and drops an instance of its own, whose fetch is stopped
    // (and joined) before it returns: lookups counted from here are the instance's under test.
    const auto types = plugin_host::Describe();
    ASSERT_EQ (types.size(), 1);
    const int lookupsBefore = resolver_stand_in::LookupsStarted (name);
    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (wait_until ([&] { return resolver_stand_in::LookupsStarted (name) > lookupsBefore; }, 5.0))
        << "the only instance alive started no update check";

    const auto start = std::chrono::steady_clock::now();
    plugin.reset();
    const double closed = seconds_since (start);
    if (sanitizers::CheckLimit ("closing within 0.2 s"))
        EXPECT_LT (closed, 0.2);
    RecordProperty ("close_ms", static_cast<int> (closed * 1000.0));

    // The lookups left behind return into libcurl once the name answers.
    resolver_stand_in::Answer (name);
    EXPECT_TRUE (wait_until ([&] { return resolver_stand_in::LookupsFinished (name) == resolver_stand_in::LookupsStarted (name); }, 5.0));
}

TEST (UpdateCheckInHost, LibcurlIsKeptMappedByTheThreadThatMakesTheInstanceNeverByTheFetch)
{
    // Keeping libcurl mapped takes the system loader's lock, which a host unloading the module
    // holds while it waits for the fetch's thread: that thread must never take it.
    const auto name = update_host_name();
    resolver_stand_in::NeverAnswer (name);
    TempUserFolder user;
    ASSERT_TRUE (WriteSettingsFile (user, { { "update_check", 1 } }));

    const int lookupsBefore = resolver_stand_in::LookupsStarted (name);
    auto plugin = plugin_host::Load();
    ASSERT_NE (plugin, nullptr);
    // At its lookup the fetch is past everything it sets up.
    ASSERT_TRUE (wait_until ([&] { return resolver_stand_in::LookupsStarted (name) > lookupsBefore; }, 5.0))
        << "the instance started no update check";

    int keptByTheBundle = 0;
    for (const auto& call : library_loads::Calls())
    {
        if (call.file.find (curl_file) == std::string::npos)
            continue;
        EXPECT_TRUE (call.on_main_thread) << call.caller << " loaded " << call.file << " on another thread";
        if (call.caller.find ("zelth.vst3") != std::string::npos && (call.mode & RTLD_NODELETE) != 0)
            ++keptByTheBundle;
    }
    EXPECT_EQ (keptByTheBundle, 1);

    plugin.reset();
    resolver_stand_in::Answer (name);
    EXPECT_TRUE (wait_until ([&] { return resolver_stand_in::LookupsFinished (name) == resolver_stand_in::LookupsStarted (name); }, 5.0));
}

TEST (UpdateCheckInHost, LibcurlOutlivesAnUnloadedModuleThatKeptIt)
{
    if (mapped (curl_file))
        GTEST_SKIP() << "libcurl was loaded in this process before the test";

    // Not kept: unloading the module takes libcurl with it (the test can see the difference).
    {
        Probe probe;
        ASSERT_NE (probe.handle, nullptr) << dlerror();
        ASSERT_TRUE (probe.Call ("probe_uses_curl"));
        ASSERT_TRUE (mapped (curl_file));
        probe.Unload();
        ASSERT_FALSE (mapped (probe_file)) << "the system did not unload the probe module";
        EXPECT_FALSE (mapped (curl_file));
    }
    // Kept: a resolver thread left behind by a stopped transfer still finds libcurl's code.
    {
        Probe probe;
        ASSERT_NE (probe.handle, nullptr) << dlerror();
        ASSERT_TRUE (probe.Call ("probe_keeps_curl_loaded"));
        probe.Unload();
        ASSERT_FALSE (mapped (probe_file));
        EXPECT_TRUE (mapped (curl_file));
    }
}
