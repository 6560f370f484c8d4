#pragma once

#include <string>

/** What the update and news notice shows: a kind (0 none) and its text. */
struct remote_status_t
{
    int kind = 0;
    std::string text;
};
