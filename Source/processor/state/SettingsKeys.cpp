#include "processor/state/SettingsKeys.h"

#include <cstdint>

bool settings_keys_t::Set (const juce::String& name, const juce::String& value)
{
    if (name.isEmpty())
        return false;
    const auto [place, added] = places.try_emplace (name, entries.size());
    if (added)
    {
        entries.emplace_back (name, value);
        return true;
    }
    auto& held = entries[place->second].second;
    if (held == value)
        return false;
    held = value;
    return true;
}

const juce::String* settings_keys_t::Find (const juce::String& name) const
{
    const auto place = places.find (name);
    return place != places.end() ? &entries[place->second].second : nullptr;
}

size_t settings_keys_t::name_hash_t::operator() (const juce::String& name) const noexcept
{
    // JUCE's own string hash is one fixed polynomial: a file could hold thousands of names of
    // one hash, and every look-up would compare them all. Evaluated at a point drawn once per
    // process, two names share a hash only by chance.
    constexpr uint64_t prime = (uint64_t (1) << 31) - 1;
    static const uint64_t point = 256 + static_cast<uint64_t> (juce::Random::getSystemRandom().nextInt (static_cast<int> (prime - 256)));
    uint64_t hash = 0;
    for (auto* byte = name.toRawUTF8(); *byte != 0; ++byte)
        hash = (hash * point + static_cast<unsigned char> (*byte)) % prime;
    return static_cast<size_t> (hash);
}
