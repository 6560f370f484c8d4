#!/usr/bin/env python3
"""Every JUCE module that cmake/patches mends is compiled only from its patched copy in the
build folder: no compile command of any target (plug-in, tests, benchmarks, host test program)
takes that module's sources from JUCE's own folder, at least one takes them from the copy, and
no compile command's include path reaches the module in JUCE's own folder (where an include of
one of its headers could find the unpatched one).
Usage: patched_juce_modules_used.py build/compile_commands.json cmake/patches build/juce-patched-modules JUCE_MODULES_DIR"""
import json
import pathlib
import shlex
import sys

commands_file, patches_dir, copies_dir, system_dir = (pathlib.Path(a) for a in sys.argv[1:5])
with open(commands_file, encoding="utf-8") as f:
    commands = json.load(f)

# cmake/patches/<module>-<what>.patch
modules = sorted({p.name.split("-", 1)[0] for p in patches_dir.glob("*-*.patch")})

INCLUDE_FLAGS = ("-I", "-isystem", "-iquote", "-idirafter")


def include_dirs(entry):
    """The folders a compile command searches for headers, as absolute paths."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    found = []
    for i, arg in enumerate(args):
        for flag in INCLUDE_FLAGS:
            if arg == flag and i + 1 < len(args):
                found.append(args[i + 1])
            elif arg.startswith(flag) and arg != flag:
                found.append(arg[len(flag):])
    return [(pathlib.Path(entry["directory"]) / d).resolve() for d in found]


def reaches(include_dir, folder):
    """An include path entry reaches a folder's headers from above (<module>/...) or inside it."""
    return folder.is_relative_to(include_dir) or include_dir.is_relative_to(folder)


failures = []
for module in modules:
    copy = (copies_dir / module).resolve()
    original = (system_dir / module).resolve()
    # A module's own sources: <module>.cpp or <module>_<part>.cpp/.mm in the module's folder.
    sources = [pathlib.Path(e["file"]) for e in commands
               if pathlib.Path(e["file"]).parent.name == module and pathlib.Path(e["file"]).name.startswith(module)]
    from_copy = [s for s in sources if s.resolve().is_relative_to(copy)]
    for other in sorted(set(sources) - set(from_copy)):
        failures.append(f"{module}: compiled from {other}, not from the patched copy")
    if not from_copy:
        failures.append(f"{module}: no compile command takes it from the patched copy {copy}")

    reaching = [(e["file"], d) for e in commands for d in include_dirs(e) if reaches(d, original)]
    for file, folder in reaching[:5]:
        failures.append(f"{module}: {file} is compiled with {folder} on its include path, which reaches {original}")
    if len(reaching) > 5:
        failures.append(f"{module}: ... and {len(reaching) - 5} more such include path entries")
    print(f"{module}: {len(from_copy)} of {len(sources)} compile commands from the patched copy, "
          f"{len(reaching)} include path entries reaching {original}")

for failure in failures:
    print("  " + failure)
sys.exit(1 if failures or not modules else 0)
