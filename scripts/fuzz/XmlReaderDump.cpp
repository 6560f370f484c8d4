// Reads XML texts with the JUCE reader it is compiled with (Debian's own or this build's mended
// copy) and writes what each gives, for scripts/fuzz-xml-reader.py to compare.
//
//   xml_reader_dump LIMIT < texts > results
//
// Texts and results are separated by zero bytes. A result is "null" or "tree", the parser's
// last error, the children of the document element left out, and the tree as text. With a
// LIMIT of 0 the reader has none, and the children of the document element that nest deeper
// than EXPECTED_LIMIT (the environment's, 32 by default) are removed from the tree first, with
// the attributes repeated in an element after the first: the result a reader with that limit
// must give. Every string of the tree is checked to be valid UTF-8. With FORK_EACH in the
// environment each text is read in a child process with a 0.1 s alarm (Debian's reader loops for
// ever on some texts and reads past the end of others): "killed|SIGNAL" when it does not return.
#include <juce_core/juce_core.h>

#include "XmlTreeDepth.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
bool ValidUtf8 (const juce::String& text)
{
    return juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

/** Checks every name, value and text; keeps the first of each repeated attribute when asked. */
void Walk (juce::XmlElement& root, bool keepFirstOfRepeated)
{
    std::vector<juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();
        if (element->isTextElement())
        {
            if (! ValidUtf8 (element->getText()))
                std::abort();
            continue;
        }
        juce::StringArray names, values;
        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            if (! ValidUtf8 (element->getAttributeName (i)) || ! ValidUtf8 (element->getAttributeValue (i)))
                std::abort();
            if (! names.contains (element->getAttributeName (i)))
            {
                names.add (element->getAttributeName (i));
                values.add (element->getAttributeValue (i));
            }
        }
        if (keepFirstOfRepeated && names.size() != element->getNumAttributes())
        {
            element->removeAllAttributes();
            for (int i = 0; i < names.size(); ++i)
                element->setAttribute (names[i], values[i]);
        }
        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const int limit = argc > 1 ? std::atoi (argv[1]) : 0;
    const char* expected = std::getenv ("EXPECTED_LIMIT");
    const int expectedLimit = expected != nullptr ? std::atoi (expected) : 32;
    std::string all ((std::istreambuf_iterator<char> (std::cin)), std::istreambuf_iterator<char>());
    size_t at = 0;
    while (at < all.size())
    {
        auto end = all.find ('\0', at);
        if (end == std::string::npos)
            end = all.size();
        const auto text = juce::String::fromUTF8 (all.data() + at, (int) (end - at));
        at = end + 1;

        if (std::getenv ("FORK_EACH") != nullptr)
        {
            std::fflush (stdout);
            const auto child = fork();
            if (child != 0)
            {
                int status = 0;
                waitpid (child, &status, 0);
                if (WIFSIGNALED (status))
                {
                    const auto killed = "killed|" + std::to_string (WTERMSIG (status));
                    std::fwrite (killed.data(), 1, killed.size() + 1, stdout);
                }
                continue;
            }
            const itimerval tenthOfASecond { {}, { 0, 100000 } };
            setitimer (ITIMER_REAL, &tenthOfASecond, nullptr);
        }

        juce::XmlDocument document (text);
       #if ZELTH_MENDED_READER
        if (limit > 0)
            document.setMaximumNesting (limit);
       #endif
        auto root = document.getDocumentElement();
        int leftOut = 0;
       #if ZELTH_MENDED_READER
        leftOut = document.getNumChildrenLeftOut();
       #endif
        std::string result;
        if (root == nullptr)
            result = "null|" + document.getLastParseError().toStdString();
        else
        {
            Walk (*root, limit == 0);
            if (limit == 0)
                leftOut = RemoveChildrenDeeperThan (*root, expectedLimit);
            result = "tree|" + document.getLastParseError().toStdString() + "|" + std::to_string (leftOut) + "|"
                   + root->toString (juce::XmlElement::TextFormat().withoutHeader()).toStdString();
        }
        std::fwrite (result.data(), 1, result.size() + 1, stdout); // with its zero byte
        std::fflush (stdout);
        if (std::getenv ("FORK_EACH") != nullptr)
            _exit (0);
    }
    return 0;
}
