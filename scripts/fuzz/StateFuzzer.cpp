// One input: any bytes as the host's state chunk, and the same bytes (without a chunk header
// they start with) as the XML text of a preset entry that is then selected. Each starts from the
// same state, and what must hold afterwards is checked; a broken rule aborts.
//
// - Every parameter reads a finite normalised value within [0, 1].
// - The saved chunk, restored, gives the same chunk and the same values again.
// - An input that is no state (no chunk, no XML, another root tag) changes nothing.
// - A parameter whose id is no attribute value anywhere in the input keeps its value.
// - The preset's program is the current one afterwards, and the same text as a preset and as a
//   state chunk gives the same state.
// - The starting state, saved as a chunk, restores exactly, whatever came before.
// - The XML reader keeps to its nesting limit on every text (on a small stack), and reads every
//   text as JUCE's reader does without one, less the document element's children that nest deeper.
#include "StateFuzzing.h"

#include "processor/state/UntrustedXml.h"

#include "SmallStackThread.h"
#include "XmlTreeDepth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
using state_fuzzing::Chunk;

ZelthAudioProcessor& Processor()
{
    static state_fuzzing::instance_t instance;
    return *instance.processor;
}

[[noreturn]] void Broken (const char* rule)
{
    std::fprintf (stderr, "broken: %s\n", rule);
    std::abort();
}

void Require (bool holds, const char* rule)
{
    if (! holds)
        Broken (rule);
}

struct snapshot_t
{
    std::vector<float> values;
    juce::MemoryBlock chunk;

    bool operator== (const snapshot_t&) const = default;
};

/** Prints both snapshots (values and chunk text) when they differ, for the report. */
void RequireSame (const snapshot_t& expected, const snapshot_t& got, const char* rule)
{
    if (got == expected)
        return;
    for (const auto* snapshot : { &expected, &got })
    {
        std::fprintf (stderr, "%s values:", snapshot == &expected ? "expected" : "got");
        for (const auto value : snapshot->values)
            std::fprintf (stderr, " %.9g", static_cast<double> (value));
        std::fprintf (stderr, "\n  chunk: %s\n", snapshot->chunk.getSize() > 8 ? static_cast<const char*> (snapshot->chunk.getData()) + 8 : "");
    }
    Broken (rule);
}

snapshot_t Take (ZelthAudioProcessor& processor)
{
    snapshot_t snapshot;
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        Require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "every parameter reads a finite value within [0, 1]");
        snapshot.values.push_back (value);
    }
    snapshot.chunk = Chunk (processor);
    return snapshot;
}

/** Checks the values, and that the saved chunk restores to itself; returns the snapshot. */
snapshot_t Check (ZelthAudioProcessor& processor)
{
    const auto after = Take (processor);
    processor.setStateInformation (after.chunk.getData(), static_cast<int> (after.chunk.getSize()));
    RequireSame (after, Take (processor), "the saved chunk, restored, gives the same chunk and values");
    return after;
}

/** Whether `id` is the value of an attribute of any element of the document. */
bool Names (const juce::XmlElement& element, const juce::String& id)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeValue (i) == id)
            return true;
    for (auto* child : element.getChildIterator())
        if (Names (*child, id))
            return true;
    return false;
}

/** What the text may change at most: nothing when it is no state, else the parameters it names. */
void RequireOnlyNamedChanged (ZelthAudioProcessor& processor, const snapshot_t& before, const snapshot_t& after, const juce::String& text)
{
    // Read as the processor reads it: a document type declaration makes it no state.
    const auto xml = parse_untrusted_xml (text);
    if (xml == nullptr || xml->getTagName() != processor.GetValueTreeState().state.getType().toString())
    {
        RequireSame (before, after, "an input that is no state changes nothing");
        return;
    }
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]); ranged != nullptr && ! Names (*xml, ranged->paramID))
            Require (after.values[static_cast<size_t> (i)] == before.values[static_cast<size_t> (i)],
                     "a parameter the input does not name keeps its value");
}

/** The reader keeps to its nesting limit on every text, those it refuses included: it reads on
    a stack with room for the limit and a margin but not for many more levels, and a tree it
    gives is never deeper. It reads every text as JUCE's reader does without a limit, less the
    children of the document element that nest deeper: the same tree without them (each counted
    as left out), the same warning, and no tree where that reader gives none. */
void RequireNestingWithinTheLimit (const juce::String& text)
{
    std::unique_ptr<juce::XmlElement> limited;
    xml_reading_t reading;
    Require (RunOnThreadWithStack (256 * 1024, [&] { limited = parse_untrusted_xml (text, false, &reading); }),
             "a thread to read on");
    if (limited != nullptr)
        Require (XmlTreeDepth (*limited) <= max_xml_nesting, "no tree deeper than the limit");

    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return;
    juce::XmlDocument unlimited (text);
    const auto xml = unlimited.getDocumentElement();
    Require ((xml == nullptr) == (limited == nullptr), "a tree exactly where the reader without a limit gives one");
    if (xml == nullptr)
        return;
    const auto deep = RemoveChildrenDeeperThan (*xml, max_xml_nesting);
    Require (reading.children_left_out == deep, "each deeper child of the document element counted as left out");
    Require (reading.warning == unlimited.getLastParseError(), "the same warning as without a limit");
    Require (limited->isEquivalentTo (xml.get(), false), "the tree without a limit, less the deeper children");
    Require ((parse_untrusted_xml (text) == nullptr) == (deep > 0), "refused without a reading exactly when a child is left out");
}

/** The same starting state for every input, restored from its chunk. */
const snapshot_t& Start (ZelthAudioProcessor& processor)
{
    static const snapshot_t start = [&processor]
    {
        state_fuzzing::SetChanged (processor);
        return Take (processor);
    }();
    processor.setStateInformation (start.chunk.getData(), static_cast<int> (start.chunk.getSize()));
    RequireSame (start, Take (processor), "a saved chunk restores exactly, whatever came before");
    return start;
}

void SetAsPreset (ZelthAudioProcessor& processor, const std::string& text)
{
    auto& catalogue = processor.GetPresets();
    catalogue.presets.resize (1); // "default"
    catalogue.presets.push_back ({ "[argh] Fuzzed", text });
    catalogue.SplitTitles();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = Processor();

    // (a) The bytes as the host's chunk.
    const auto before = Start (processor);
    processor.setStateInformation (data, static_cast<int> (size));
    const auto as_chunk = Check (processor);
    // The text the processor read: the declared length, at most what there is.
    const bool has_header = size > 8 && juce::ByteOrder::littleEndianInt (data) == 0x21324356;
    const auto declared = has_header ? static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (data + 4)) : 0;
    if (has_header && declared > 0)
        RequireOnlyNamedChanged (processor, before, as_chunk,
                                 text_from_untrusted_bytes (reinterpret_cast<const char*> (data) + 8, static_cast<size_t> (std::min (static_cast<int> (size) - 8, declared))));
    else
        RequireSame (before, as_chunk, "an input that is no state changes nothing");

    // (b) The bytes after a chunk header as a preset entry's text, then the same text as a chunk.
    const std::string text = has_header ? std::string (reinterpret_cast<const char*> (data) + 8, size - 8)
                                        : std::string (reinterpret_cast<const char*> (data), size);
    SetAsPreset (processor, text);
    Start (processor);
    processor.setCurrentProgram (1);
    Require (processor.getCurrentProgram() == 1, "the selected program is the current one");
    const auto as_preset = Check (processor);
    RequireOnlyNamedChanged (processor, before, as_preset, text_from_untrusted_bytes (text.data(), text.size()));

    RequireNestingWithinTheLimit (text_from_untrusted_bytes (text.data(), text.size()));

    Start (processor);
    const auto chunk = StateChunkOf (text);
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    RequireSame (as_preset, Take (processor), "a text gives the same state as a preset and as a chunk");
    return 0;
}
