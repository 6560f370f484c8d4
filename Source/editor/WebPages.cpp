#include "editor/WebPages.h"

#include "processor/ProductInfo.h"
#include "processor/update/RemoteStatusFetch.h"

#include <juce_core/juce_core.h>

namespace
{
web_page_opener_t& opener_slot()
{
    static web_page_opener_t opener;
    return opener;
}

// JUCE hands the address to a shell inside double quotes: only plain URL characters may pass.
bool safe_for_shell (const std::string& address)
{
    if (! address.starts_with ("https://"))
        return false;
    for (const char c : address)
        if (! juce::CharacterFunctions::isLetterOrDigit (c) && std::string_view ("-._~:/?#[]@&()*+,;=%").find (c) == std::string_view::npos)
            return false;
    return true;
}

void open_in_browser (const std::string& address)
{
    juce::Process::openDocument (juce::String (address), {}); // failures go unreported
}
} // namespace

void set_web_page_opener (web_page_opener_t opener)
{
    opener_slot() = std::move (opener);
}

void open_web_page (std::string_view pattern)
{
    const auto address = format_build_url (pattern, quillarbor::product::word);
    if (! safe_for_shell (address))
        return;
    if (const auto& opener = opener_slot())
        opener (address);
    else
        open_in_browser (address);
}

void open_upgrade_page()
{
    open_web_page (url_pattern::buy);
}
