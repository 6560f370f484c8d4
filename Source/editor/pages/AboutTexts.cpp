/*
 * Builds the three texts shown on the about page's tabs: a short description with the support
 * address filled in, a fixed thanks note, and a licence text that joins the embedded licence files
 * one after another. Each function builds and returns a new juce::String, and none of them shares
 * state with the others.
 */
#include "editor/pages/AboutTexts.h"

#include "ZelthLicences.h"
#include "processor/ProductInfo.h"

#include <fmt/format.h>

juce::String about_text()
{
    // fmt::format puts the support address in place of the single {}; any other brace added to
    // this literal would have to be written doubled, as {{ or }}.
    return juce::String (fmt::format (
        "\nZELTH is a free effect that models two vintage ensemble choruses and a big reverb "
        "(taken from our commercial plugin, VORANTIS).\n\n"
        "Please see docs for license and legal information, or email {} for assistance.\n\n"
        "Thanks!",
        quillarbor::product::support_email));
}

juce::String thanks_text()
{
    return "\nBig thanks to:\n"
           "the people behind JUCE, fmt and curl,\n"
           "the designers of Quicksand, B612 and Noto,\n"
           "everyone who tested the betas and wrote in with bugs, presets and patience,\n"
           "...and you.";
}

namespace
{
// One section of the licence tab: a heading and an embedded text, which is read by its byte count,
// so the text does not have to end in a zero byte.
struct licence_part_t
{
    const char* heading;
    const char* data;
    int size;
};
} // namespace

juce::String licence_text()
{
    // The order of this array is the order of the sections on the tab; the GPL has to stay last,
    // as the intro says.
    const licence_part_t parts[] {
        { "JUCE", ZelthLicences::JUCE_txt, ZelthLicences::JUCE_txtSize },
        { "fmt", ZelthLicences::fmt_txt, ZelthLicences::fmt_txtSize },
        { "libcurl", ZelthLicences::curl_txt, ZelthLicences::curl_txtSize },
        { "Quicksand (interface typeface)", ZelthLicences::Quicksand_txt, ZelthLicences::Quicksand_txtSize },
        { "B612 (display label typeface)", ZelthLicences::B612_txt, ZelthLicences::B612_txtSize },
        { "Noto Sans Symbols 2 (symbol typeface)", ZelthLicences::NotoSansSymbols2_txt,
          ZelthLicences::NotoSansSymbols2_txtSize },
        { "GNU General Public License version 3", ZelthLicences::GPL3_txt, ZelthLicences::GPL3_txtSize },
    };

    // The intro fits the tab's width at 100 %; the licences keep their own lines.
    juce::String text = "zelth is free software under the GNU General Public\n"
                        "License version 3, whose full text is the last one below.\n"
                        "It is built with the following software and typefaces.\n";
    for (const auto& part : parts)
    {
        const juce::String heading (part.heading);
        // Each section follows one blank line, and its heading is underlined with one '=' per
        // character, so "fmt" gets "===".
        text << "\n\n" << heading << "\n" << juce::String::repeatedString ("=", heading.length()) << "\n\n"
             << juce::String::fromUTF8 (part.data, part.size);
    }
    return text;
}
