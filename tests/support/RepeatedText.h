#pragma once

#include <string>

/** `piece` written `times` times in a row: the runs of markup the XML tests are made of. */
inline std::string Repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * static_cast<size_t> (times > 0 ? times : 0));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

/** U+FFFD, the replacement character, in UTF-8. */
inline const std::string replacement_character = "\xef\xbf\xbd";
