#pragma once

#include <map>
#include <string>

/** The help line of each control, by control name (tile, knob or screen). */
extern const std::map<std::string, std::string> help_texts;
