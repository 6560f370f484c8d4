#!/usr/bin/env python3
"""The plug-in is a guest in the host's process: its module imports none of the C library's
functions that tune or trim every allocator arena of the process (the host's own included).
Usage: no_process_wide_allocator_calls.py path/to/zelth.so"""
import subprocess
import sys

PROCESS_WIDE = {"malloc_trim", "mallopt"}

symbols = subprocess.run(["nm", "-D", "--undefined-only", sys.argv[1]],
                         check=True, capture_output=True, text=True).stdout.split()
imported = sorted({s.split("@")[0] for s in symbols} & PROCESS_WIDE)
print(f"{sys.argv[1]}: " + (", ".join(imported) if imported else "no process-wide allocator calls"))
sys.exit(1 if imported else 0)
