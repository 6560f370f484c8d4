#include "processor/state/XmlNesting.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
using text_pointer_t = juce::String::CharPointerType;

/** juce::XmlDocument's characters of tag and attribute names. */
bool is_name_char (juce::juce_wchar c) noexcept
{
    static constexpr juce::uint32 legal[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if (c >= 0 && c < static_cast<juce::juce_wchar> (std::size (legal) * 32))
        return (legal[c >> 5] & (juce::uint32 (1) << (c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

text_pointer_t end_of_name (text_pointer_t p) noexcept
{
    while (is_name_char (*p))
        ++p;
    return p;
}

/** Walks a text the way juce::XmlDocument reads it, moving through it exactly as the parser
    does, and counts how deep its elements nest instead of building them. Where the parser
    calls itself for an element's children, this counts one level up; where such a call
    returns (an end tag, a child it cannot read, the end of the text), one level down. */
class nesting_scan_t
{
public:
    nesting_scan_t (text_pointer_t text, int levelLimit) noexcept
        : input (text), text_end (text.findTerminatingNull()), limit (levelLimit)
    {
    }

    /** Reads the document as XmlDocument::parseDocumentElement does; false when too deep. */
    bool Document()
    {
        if (input.isEmpty())
            return true;
        SkipWhiteSpace();
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto end = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
            if (end.isEmpty())
                return true; // no document
            input = end + 2;
            SkipWhiteSpace();
        }
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return false;
        Elements (0, false);
        return ! refused;
    }

private:
    enum class element_t { none, closed, opened };

    juce::juce_wchar ReadNextChar() noexcept
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            out_of_data = true;
            --input;
        }
        return c;
    }

    /** Skips space, comments and processing instructions. */
    void SkipWhiteSpace() noexcept
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                out_of_data = true;
                return;
            }
            if (*input != '<')
                return;

            const char* close = nullptr;
            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                close = "-->";
            }
            else if (input[1] == '?')
            {
                input += 2;
                close = "?>";
            }
            else
                return;

            const auto at = input.indexOf (juce::CharPointer_ASCII (close));
            if (at < 0)
            {
                out_of_data = true;
                return;
            }
            input += at + static_cast<int> (std::strlen (close));
        }
    }

    /** An element's start tag, as XmlDocument::readNextElement reads it: none when it is no
        element, opened when its children follow, closed when none do (self-closing, or a
        tag the parser gave up on). */
    element_t ElementStart()
    {
        SkipWhiteSpace();
        if (out_of_data || *input != '<')
            return element_t::none;
        ++input;
        auto end = end_of_name (input);
        if (end == input)
        {
            SkipWhiteSpace();
            end = end_of_name (input);
            if (end == input)
                return element_t::none;
        }
        input = end;

        for (;;)
        {
            SkipWhiteSpace();
            const auto c = *input;
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return element_t::closed;
            }
            if (c == '>')
            {
                ++input;
                return element_t::opened;
            }
            if (! is_name_char (c))
                return element_t::closed;

            input = end_of_name (input);
            SkipWhiteSpace();
            if (ReadNextChar() != '=')
                return element_t::closed;
            SkipWhiteSpace();
            if (*input != '"' && *input != '\'')
                return element_t::closed;
            QuotedString();
        }
    }

    void QuotedString()
    {
        const auto quote = ReadNextChar();
        while (! out_of_data)
        {
            const auto c = ReadNextChar();
            if (c == quote)
                return;
            --input;
            if (c == '&')
            {
                Entity();
                continue;
            }
            for (;;)
            {
                const auto character = *input;
                if (character == quote)
                {
                    ++input;
                    return;
                }
                if (character == '&')
                    break;
                if (character == 0)
                {
                    out_of_data = true;
                    break;
                }
                ++input;
            }
        }
    }

    /** Steps over an entity as XmlDocument::readEntity does. Returns the name of an entity
        the parser does not know (it stands for itself), else nothing. */
    juce::String Entity()
    {
        struct named_t
        {
            const char* text;
            int length;
        };
        static constexpr named_t named[] { { "amp;", 4 }, { "quot;", 5 }, { "apos;", 5 }, { "lt;", 3 }, { "gt;", 3 } };

        ++input;
        for (const auto& [text, length] : named)
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (text), length) == 0)
            {
                input += length;
                return {};
            }

        if (*input == '#')
        {
            ++input;
            if (*input == 'x' || *input == 'X')
            {
                ++input;
                for (int digits = 0; input[0] != ';'; ++input)
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++digits > 8)
                        break;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                for (int digits = 0; input[0] != ';'; ++input)
                {
                    if (input[0] == 0)
                        return {};
                    if (++digits > 12)
                        break;
                }
            }
            else
                return {};

            // The parser steps over the character that ended the reference, even the end.
            if (input.isEmpty())
            {
                refused = true;
                out_of_data = true;
                return {};
            }
            ++input;
            return {};
        }

        const auto semicolon = input.indexOf (static_cast<juce::juce_wchar> (';'));
        if (semicolon < 0)
        {
            out_of_data = true;
            return {};
        }
        juce::String name (input, static_cast<size_t> (semicolon));
        input += semicolon + 1;
        return name;
    }

    /** Text between elements, as the character block of XmlDocument::readChildElements;
        false at the end of the text (every level ends there) or when too deep. */
    bool Text (int depth)
    {
        for (;;)
        {
            const auto c = *input;
            if (c == '<')
            {
                if (! (input[1] == '!' && input[2] == '-' && input[3] == '-'))
                    return true;
                input += 4;
                const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));
                if (close < 0)
                {
                    out_of_data = true;
                    return false;
                }
                input += close + 3;
                continue;
            }
            if (c == 0)
            {
                out_of_data = true;
                return false;
            }
            if (c == '&')
            {
                // The parser reads an unknown entity whose name begins with "<" as elements.
                if (const auto name = Entity(); name.startsWithChar ('<') && name[1] != 0)
                    EntityElements (name, depth);
                if (refused)
                    return false;
                continue;
            }
            for (;; ++input)
            {
                auto next = *input;
                if (next == '\r' && input[1] == '\n')
                    continue;
                if (next == '<' || next == '&')
                    break;
                if (next == 0)
                {
                    out_of_data = true;
                    return false;
                }
            }
        }
    }

    void EntityElements (const juce::String& name, int depth)
    {
        const auto outerInput = input;
        const auto outerOutOfData = out_of_data;
        const auto outerInEntity = in_entity;
        input = name.getCharPointer();
        out_of_data = false;
        in_entity = true;
        Elements (depth, true);
        input = outerInput;
        out_of_data = outerOutOfData;
        in_entity = outerInEntity;
    }

    /** An element at this level; false when the scan stops there. Inside a child of the
        document element that may be cut out, the level is only noted. */
    bool Reach (int level) noexcept
    {
        if (child_open)
            child_deepest = std::max (child_deepest, level);
        else if (level > limit)
            refused = true;
        return ! refused;
    }

    /** A child of the document element ends: cut out when it went too deep. */
    void ChildEnds (text_pointer_t end)
    {
        if (child_open && child_deepest > limit)
            cuts.push_back ({ child_start.getAddress(), end.getAddress() });
        child_open = false;
    }

    /** Elements at `base` levels deep and everything inside them: one element, or as many as
        follow each other when `several`. A loop with a level count where the parser recurses. */
    void Elements (int base, bool several)
    {
        const bool mayCut = cutting && ! in_entity;
        for (;;)
        {
            const auto first = ElementStart();
            if (first == element_t::none || ! Reach (base + 1))
                return;
            if (first == element_t::opened)
            {
                for (int depth = base + 1; depth > base;)
                {
                    // The children of the element at `depth` levels.
                    const auto before = input;
                    SkipWhiteSpace();
                    if (out_of_data)
                        break; // every level ends here
                    if (*input == '<')
                    {
                        const auto c1 = input[1];
                        if (c1 == '/')
                        {
                            const auto close = input.indexOf (static_cast<juce::juce_wchar> ('>'));
                            if (close < 0)
                                break; // every level ends at this end tag
                            input += close + 1;
                            --depth;
                        }
                        else if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                        {
                            input += 9;
                            const auto close = input.indexOf (juce::CharPointer_ASCII ("]]>"));
                            if (close < 0)
                            {
                                out_of_data = true;
                                break;
                            }
                            input += close + 3;
                            continue;
                        }
                        else
                        {
                            const auto start = input;
                            if (mayCut && depth == 1)
                            {
                                child_open = true;
                                child_start = start;
                                child_deepest = 0;
                            }
                            const auto child = ElementStart();
                            if (child == element_t::none)
                            {
                                if (depth == 1)
                                    child_open = false; // no child after all
                                --depth;
                            }
                            else if (! Reach (depth + 1))
                                return;
                            else if (child == element_t::opened)
                                ++depth;
                        }
                        if (mayCut && depth == 1)
                            ChildEnds (input);
                    }
                    else
                    {
                        input = before;
                        if (! Text (depth))
                            break; // the end of the text, or too deep
                    }
                }
                if (refused)
                    return;
                if (mayCut)
                    ChildEnds (text_end);
            }
            if (! several || out_of_data)
                return;
        }
    }

public:
    /** Whether to cut out each child of the document element that nests too deep, rather
        than stop there; where they lie, in the text's bytes. */
    bool cutting = false;
    std::vector<std::pair<const char*, const char*>> cuts;

private:
    text_pointer_t input;
    const text_pointer_t text_end;
    const int limit;
    bool out_of_data = false;
    bool refused = false;
    bool in_entity = false;
    bool child_open = false;
    text_pointer_t child_start = input;
    int child_deepest = 0;
};
} // namespace

bool xml_nesting_within (const juce::String& text, int limit)
{
    return nesting_scan_t (text.getCharPointer(), limit).Document();
}

juce::String xml_without_deep_children (const juce::String& text, int limit)
{
    nesting_scan_t scan (text.getCharPointer(), limit);
    scan.cutting = true;
    scan.Document();
    if (scan.cuts.empty())
        return text;

    juce::MemoryOutputStream kept;
    const char* from = text.toRawUTF8();
    for (const auto& [start, end] : scan.cuts)
    {
        kept.write (from, static_cast<size_t> (start - from));
        from = end;
    }
    kept.write (from, static_cast<size_t> (text.toRawUTF8() + text.getNumBytesAsUTF8() - from));
    return kept.toUTF8();
}
