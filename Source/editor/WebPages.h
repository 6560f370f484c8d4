#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/** Opens an address in the user's default browser; tests put a recorder in its place. */
using web_page_opener_t = std::function<void (const std::string& address)>;

/** Replaces how pages are opened; an empty function restores the default browser. */
void set_web_page_opener (web_page_opener_t opener);

/** The programs that the default opener tries in turn with the address, until one succeeds;
    an empty list restores the usual ones (the desktop's opener, then common browsers). */
void set_browser_programs (std::vector<std::string> programs);

/** Opens one of the maker's pages (a pattern of `url_pattern`) for this product and build.
    Only the built-in patterns become addresses: nothing from the update feed does. */
void open_web_page (std::string_view pattern);

/** The upgrade tile's page. */
void open_upgrade_page();
