#!/usr/bin/env python3
"""Every compile command of the build ends its -ffp-contract flags with "off": plug-in, JUCE's
module sources, tests, benchmarks and generator alike, also after a packager's own flags.
Usage: contraction_off_everywhere.py build/compile_commands.json"""
import json
import re
import shlex
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    commands = json.load(f)

failures = []
for entry in commands:
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    contract = [w for w in words if re.fullmatch(r"-ffp-contract=\w+", w)]
    fast_math = [w for w in words if w in ("-ffast-math", "-Ofast", "-funsafe-math-optimizations")]
    if not contract or contract[-1] != "-ffp-contract=off" or fast_math:
        failures.append(f"{entry['file']}: {' '.join(contract + fast_math) or 'no -ffp-contract'}")

print(f"{len(commands)} compile commands, {len(failures)} that may contract")
for failure in failures:
    print("  " + failure)
sys.exit(1 if failures or not commands else 0)
