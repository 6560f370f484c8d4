#include "editor/WebPages.h"

#include "editor/DetachedLaunch.h"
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

std::vector<std::string>& browser_programs_slot()
{
    static std::vector<std::string> programs;
    return programs;
}

const std::vector<std::string>& usual_browser_programs()
{
    static const std::vector<std::string> programs { "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla",
                                                     "google-chrome", "chromium-browser", "opera", "konqueror" };
    return programs;
}

std::string single_quoted (const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return quoted + "'";
}

// The address goes to a shell: only plain URL characters may pass.
bool safe_for_shell (const std::string& address)
{
    if (! address.starts_with ("https://"))
        return false;
    for (const char c : address)
        if (! juce::CharacterFunctions::isLetterOrDigit (c) && std::string_view ("-._~:/?#[]@&()*+,;=%").find (c) == std::string_view::npos)
            return false;
    return true;
}

// Each program in turn until one succeeds, in the background: a browser that never quits or
// an opener that fails at once leaves nothing behind in the host. Failures go unreported.
void open_in_browser (const std::string& address)
{
    const auto& chosen = browser_programs_slot();
    std::string command;
    for (const auto& program : chosen.empty() ? usual_browser_programs() : chosen)
        command += (command.empty() ? "" : " || ") + single_quoted (program) + " " + single_quoted (address);
    launch_detached (command);
}
} // namespace

void set_web_page_opener (web_page_opener_t opener)
{
    opener_slot() = std::move (opener);
}

void set_browser_programs (std::vector<std::string> programs)
{
    browser_programs_slot() = std::move (programs);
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
