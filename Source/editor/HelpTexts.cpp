/*
 * Holds the help line for each control name that the editor's hover handler looks up; a name
 * missing here leaves the remote status text on the line. Keys match the tile and knob table names
 * and the screen name.
 */
#include "editor/HelpTexts.h"

const std::map<std::string, std::string> help_texts {
    { "bypass", "Toggles plugin processing on/off." },
    { "chorus.grit", "Controls saturation and noise of the chorus effect." },
    { "chorus.mix", "Controls intensity of the chorus." },
    { "chorus.mode", "Crossfades between two vintage chorus algorithms." },
    { "chorus.s", "Click to toggle a 'faulty output jack' monophonic mode in the chorus." },
    { "chorus.tone", "Controls the tonal balance of the chorus and reverb." },
    { "help", "Opens 'Help' page (external)." },
    { "logo", "Opens 'About' page." },
    { "presets", "Opens 'Presets' page." },
    { "reverb.mix", "Controls size, send level and mix for the reverb." },
    { "settings", "Opens 'Settings' page." },
    { "upgrade", "Opens 'Upgrade' page (external)." },
};
