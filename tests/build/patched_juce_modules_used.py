#!/usr/bin/env python3
"""Every JUCE module that cmake/patches mends is compiled only from its patched copy in the
build folder: no compile command of any target (plug-in, tests, benchmarks, host test program)
takes that module's sources from Debian's folder, and at least one takes them from the copy.
Usage: patched_juce_modules_used.py build/compile_commands.json cmake/patches build/juce-patched-modules"""
import json
import pathlib
import sys

commands_file, patches_dir, copies_dir = (pathlib.Path(a) for a in sys.argv[1:4])
with open(commands_file, encoding="utf-8") as f:
    commands = json.load(f)

# cmake/patches/<module>-<what>.patch
modules = sorted({p.name.split("-", 1)[0] for p in patches_dir.glob("*-*.patch")})

failures = []
for module in modules:
    copy = (copies_dir / module).resolve()
    # A module's own sources: <module>.cpp or <module>_<part>.cpp/.mm in the module's folder.
    sources = [pathlib.Path(e["file"]) for e in commands
               if pathlib.Path(e["file"]).parent.name == module and pathlib.Path(e["file"]).name.startswith(module)]
    from_copy = [s for s in sources if s.resolve().is_relative_to(copy)]
    for other in sorted(set(sources) - set(from_copy)):
        failures.append(f"{module}: compiled from {other}, not from the patched copy")
    if not from_copy:
        failures.append(f"{module}: no compile command takes it from the patched copy {copy}")
    print(f"{module}: {len(from_copy)} of {len(sources)} compile commands from the patched copy")

for failure in failures:
    print("  " + failure)
sys.exit(1 if failures or not modules else 0)
