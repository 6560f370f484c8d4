#!/usr/bin/env python3
"""What the build's objects were compiled from, as ninja recorded it (the compiler's dependency
files): every file that a patch in cmake/patches changes is, in the build's patched copy, a
dependency of some object, and no object depends on any file of a patched module in JUCE's own
folder. So touching or re-patching a patched header or source rebuilds what uses it.
Usage: patched_juce_dependencies.py NINJA BUILD_DIR cmake/patches build/juce-patched-modules JUCE_MODULES_DIR"""
import functools
import os
import pathlib
import subprocess
import sys

ninja, build_dir, patches_dir, copies_dir, system_dir = sys.argv[1], *(pathlib.Path(a) for a in sys.argv[2:6])

resolve = functools.cache(lambda path: os.path.realpath(build_dir / path))

# ninja -t deps: "<object>: #deps N, ..." followed by one indented line per dependency.
deps = {}
listing = subprocess.run([ninja, "-C", str(build_dir), "-t", "deps"], check=True,
                         capture_output=True, text=True).stdout
for line in listing.splitlines():
    if line and not line[0].isspace():
        current = deps.setdefault(line.split(": #deps", 1)[0], set())
    elif line.strip():
        current.add(resolve(line.strip()))
if not deps:
    sys.exit("ninja has recorded no dependencies: build first")


def patched_files(patch):
    """The files a -p1 patch changes or adds, relative to its module's folder."""
    for line in patch.read_text(encoding="utf-8").splitlines():
        if line.startswith("+++ ") and not line.startswith("+++ /dev/null"):
            yield pathlib.Path(*pathlib.Path(line[4:].split("\t")[0]).parts[1:])


failures = []
for patch in sorted(patches_dir.glob("*-*.patch")):
    module = patch.name.split("-", 1)[0]
    for file in patched_files(patch):
        copied = os.path.realpath(copies_dir / module / file)
        users = [o for o, d in deps.items() if copied in d]
        print(f"{patch.name}: {copied} is a dependency of {len(users)} objects")
        if not users:
            failures.append(f"no object depends on {copied}, which {patch.name} changes")

modules = sorted({p.name.split("-", 1)[0] for p in patches_dir.glob("*-*.patch")})
for module in modules:
    original = os.path.realpath(system_dir / module)
    stale = sorted((o, d) for o, ds in deps.items() for d in ds if d.startswith(original + "/"))
    print(f"{module}: {len(stale)} dependencies on files in {original}")
    failures += [f"{o} depends on {d}" for o, d in stale[:5]]
    if len(stale) > 5:
        failures.append(f"... and {len(stale) - 5} more dependencies on {original}")

for failure in failures:
    print("  " + failure)
sys.exit(1 if failures or not modules else 0)
