#include "ResolverStandIn.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace
{
struct name_rule_t
{
    bool held = false; // waits until answered
    std::chrono::milliseconds delay { 0 };
    int started = 0;
    int finished = 0;
};

/** Never destroyed: a lookup left waiting may still read it while the program exits. */
struct rules_t
{
    std::mutex mutex;
    std::map<std::string, name_rule_t> names;
};

rules_t& rules()
{
    static auto* const all = new rules_t;
    return *all;
}

using getaddrinfo_fn = int (*) (const char*, const char*, const addrinfo*, addrinfo**);

getaddrinfo_fn system_getaddrinfo()
{
    static const auto next = reinterpret_cast<getaddrinfo_fn> (dlsym (RTLD_NEXT, "getaddrinfo"));
    return next;
}

/** Waits as the rule of `name` says; false when the name has no rule. */
bool wait_as_ruled (const std::string& name)
{
    auto& all = rules();
    const auto start = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock (all.mutex);
        const auto rule = all.names.find (name);
        if (rule == all.names.end())
            return false;
        ++rule->second.started;
    }
    for (;;)
    {
        {
            const std::lock_guard lock (all.mutex);
            const auto& rule = all.names[name];
            if (! rule.held && std::chrono::steady_clock::now() - start >= rule.delay)
                return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace

namespace resolver_stand_in
{
void AnswerLate (const std::string& name, std::chrono::milliseconds delay)
{
    const std::lock_guard lock (rules().mutex);
    auto& rule = rules().names[name];
    rule.held = false;
    rule.delay = delay;
}

void NeverAnswer (const std::string& name)
{
    const std::lock_guard lock (rules().mutex);
    rules().names[name].held = true;
}

void Answer (const std::string& name)
{
    const std::lock_guard lock (rules().mutex);
    auto& rule = rules().names[name];
    rule.held = false;
    rule.delay = std::chrono::milliseconds (0);
}

int LookupsStarted (const std::string& name)
{
    const std::lock_guard lock (rules().mutex);
    const auto rule = rules().names.find (name);
    return rule == rules().names.end() ? 0 : rule->second.started;
}

int LookupsFinished (const std::string& name)
{
    const std::lock_guard lock (rules().mutex);
    const auto rule = rules().names.find (name);
    return rule == rules().names.end() ? 0 : rule->second.finished;
}
} // namespace resolver_stand_in

// Takes the place of the C library's function for the whole process (the program exports it).
extern "C" int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    const auto next = system_getaddrinfo();
    if (next == nullptr)
        return EAI_FAIL;
    if (node == nullptr || ! wait_as_ruled (node))
        return next (node, service, hints, result);

    // The answer: the loopback address, read as a number, so nothing is asked of the network.
    addrinfo numeric {};
    numeric.ai_flags = AI_NUMERICHOST;
    numeric.ai_family = AF_INET;
    numeric.ai_socktype = hints != nullptr ? hints->ai_socktype : 0;
    numeric.ai_protocol = hints != nullptr ? hints->ai_protocol : 0;
    const int answer = next ("127.0.0.1", service, &numeric, result);

    const std::lock_guard lock (rules().mutex);
    ++rules().names[node].finished;
    return answer;
}
