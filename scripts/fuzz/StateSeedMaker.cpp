// Seeds for the state fuzzer: the chunk a fresh instance saves, one with every parameter changed,
// each factory preset of the given preset file as a chunk, and a few damaged states.
#include "StateFuzzing.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zelth_fuzz_state_seeds <zelth.presets> <seed folder>\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File preset_file (cwd.getChildFile (argv[1]));
    const juce::File seeds (cwd.getChildFile (argv[2]));
    if (! seeds.createDirectory())
        return 1;

    // Sets up JUCE and the processor, or ends the process. The chunks below need it in place
    // first.
    state_fuzzing::instance_t instance;
    auto& processor = *instance.processor;
    int written = 0;
    auto write = [&] (const juce::String& name, const juce::MemoryBlock& data)
    {
        // Unlike the picture seeds, names are used as given, and an empty chunk is still written
        // and counted.
        if (seeds.getChildFile (name).replaceWithData (data.getData(), data.getSize()))
            ++written;
    };

    // The default chunk must be taken before SetChanged. That call moves every parameter, and the
    // moved values persist for everything after it.
    write ("default", state_fuzzing::Chunk (processor));
    state_fuzzing::SetChanged (processor);
    write ("changed", state_fuzzing::Chunk (processor));

    // Each preset's XML text is wrapped by StateChunkOf into the host's chunk format and written
    // under its index, starting at "preset-0".
    const auto presets = load_presets (preset_file);
    for (size_t i = 0; i < presets.size(); ++i)
        write ("preset-" + juce::String (i), StateChunkOf (presets[i].xml));

    // Damaged states: one id given twice, values that are not finite, values outside their ranges,
    // character references in an id and a value with one value missing, and a root tag that
    // differs only in case.
    const std::pair<const char*, std::string> damaged[] {
        { "duplicate-ids", "<zelth><PARAM id=\"chorus.mix\" value=\"10\"/><PARAM id=\"chorus.mix\" value=\"90\"/></zelth>" },
        { "not-finite", "<zelth><PARAM id=\"reverb.mix\" value=\"nan\"/><PARAM id=\"chorus.tone\" value=\"inf\"/></zelth>" },
        { "out-of-range", "<zelth><PARAM id=\"chorus.grit\" value=\"-1e30\"/><PARAM id=\"bypass\" value=\"0.466\"/></zelth>" },
        { "entities", "<zelth><PARAM id=\"chorus&#46;mode\" value=\"&#x30;.5\"/><PARAM id=\"bypass\"/></zelth>" },
        { "other-tag", "<Zelth><PARAM id=\"chorus.mix\" value=\"70\"/></Zelth>" },
    };
    for (const auto& [name, text] : damaged)
        write (name, StateChunkOf (text));

    std::cout << written << " seeds in " << seeds.getFullPathName() << "\n";
    // The run succeeds only if at least one seed was written.
    return written > 0 ? 0 : 1;
}
