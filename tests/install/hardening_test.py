#!/usr/bin/env python3
"""Checks that the program the installation puts in place is built hardened:
every object linked into it compiled with _FORTIFY_SOURCE=2 (from the build's
compile commands and Ninja's list of what the program is made from), and its
relocations resolved and made read-only at start (BIND_NOW, GNU_RELRO).

    hardening_test.py BUILD_DIR NINJA PROGRAM_TARGET PROGRAM_FILE
"""
import json
import os
import re
import shlex
import subprocess
import sys

FORTIFY = "-D_FORTIFY_SOURCE=2"


def fortified(arguments):
    """Whether the last word on _FORTIFY_SOURCE sets it to 2."""
    last = None
    for argument in arguments:
        if argument.startswith(("-D_FORTIFY_SOURCE", "-U_FORTIFY_SOURCE")):
            last = argument
    return last == FORTIFY


def main():
    build_dir, ninja, target, program = sys.argv[1:5]
    inputs = subprocess.run([ninja, "-C", build_dir, "-t", "inputs", target],
                            check=True, capture_output=True, text=True).stdout.split()
    objects = [name for name in inputs if name.endswith(".o")]
    if not objects:
        print(f"ninja names no object of {target}")
        return 1

    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)
    commands = {}
    for entry in entries:
        arguments = shlex.split(entry["command"])
        output = arguments[arguments.index("-o") + 1]
        commands[os.path.normpath(output)] = arguments

    faults = []
    for name in objects:
        arguments = commands.get(os.path.normpath(name))
        if arguments is None:
            faults.append(f"{name}: no compile command")
        elif not fortified(arguments):
            faults.append(f"{name}: compiled without {FORTIFY}")

    dynamic = subprocess.run(["readelf", "-dW", program], check=True,
                             capture_output=True, text=True).stdout
    if not re.search(r"\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b", dynamic):
        faults.append(f"{program}: relocations not resolved at start (no BIND_NOW)")
    segments = subprocess.run(["readelf", "-lW", program], check=True,
                              capture_output=True, text=True).stdout
    if "GNU_RELRO" not in segments:
        faults.append(f"{program}: no read-only relocations (no GNU_RELRO)")

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(objects)} objects of {target} fortified; BIND_NOW and GNU_RELRO in place")
    return 0


if __name__ == "__main__":
    sys.exit(main())
