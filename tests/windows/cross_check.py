#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compiles every source file with a Windows branch as a Windows build would, as a syntax and type
check: Debian's MinGW-w64 compiler with the Linux build's own command for the file (its flags and
warnings, from compile_commands.json) and warnings as errors, against Debian's Qt 6 headers. Nothing
is linked or run: there is no Windows build of Qt here.

    cross_check.py <build folder> <source folder>

A file is checked when it, or a header of the project that it includes, tests Q_OS_WIN or _WIN32, and
so is every Windows*.cpp, which the Linux build leaves out. Qt's headers need nothing more: they take
the platform from the compiler, so Q_OS_WIN is in force. Exits 77 (skipped) when the compiler is
missing, 1 under PIPWICK_REQUIRE_REAL.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from pathlib import Path

COMPILER = "x86_64-w64-mingw32-g++-posix"
WINDOWS_BRANCH = re.compile(r"^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(?:Q_OS_WIN|_WIN32)\b", re.MULTILINE)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
CODE_FOLDERS = ("drill", "sound", "media", "forms", "screens", "shell", "tests")


def build_arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def windows_command(arguments):
    """The build's command for one file, turned into a Windows syntax check."""
    command = [COMPILER]
    rest = iter(arguments[1:])
    for argument in rest:
        if argument in ("-o", "-include"):
            # No object file; and the precompiled header is the Linux compiler's: the file is checked
            # as written, as a build without precompiled headers compiles it.
            next(rest, None)
        elif argument not in ("-c", "-Winvalid-pch"):
            command.append(argument)
    return command + ["-fsyntax-only", "-Werror"]


def main():
    build, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    if not shutil.which(COMPILER):
        print(f"{COMPILER} is missing (Debian's g++-mingw-w64-x86-64-posix)")
        sys.exit(1 if os.environ.get("PIPWICK_REQUIRE_REAL") else 77)

    commands = {}
    for entry in json.loads((build / "compile_commands.json").read_text()):
        path = Path(entry["file"]).resolve()
        if path.is_relative_to(source) and not path.is_relative_to(build):  # not moc's output
            commands[path] = (entry["directory"], build_arguments(entry))
    # A Windows*.cpp takes the command of another file of its folder, which is of the same library.
    for path in (p for folder in CODE_FOLDERS for p in (source / folder).glob("Windows*.cpp")):
        sibling = next((p for p in commands if p.parent == path.parent), None)
        if sibling:
            directory, arguments = commands[sibling]
            commands[path] = (directory, [str(path) if a == str(sibling) else a for a in arguments])

    headers = {p.name for folder in CODE_FOLDERS for p in (source / folder).rglob("*.h")
               if WINDOWS_BRANCH.search(p.read_text(encoding="utf-8"))}

    def windows_only_in_part(path):
        if path.name.startswith("Windows"):
            return True
        text = path.read_text(encoding="utf-8")
        return WINDOWS_BRANCH.search(text) or any(Path(h).name in headers for h in INCLUDE.findall(text))

    checked = sorted(filter(windows_only_in_part, commands))
    if not checked:
        print("FAIL: no file with a Windows branch found: the search itself is broken")
        sys.exit(1)

    failed = 0
    for path in checked:
        directory, arguments = commands[path]
        begun = time.monotonic()
        result = subprocess.run(windows_command(arguments), cwd=directory, capture_output=True, text=True)
        print(f"{'ok  ' if result.returncode == 0 else 'FAIL'} {path.relative_to(source)}"
              f" ({time.monotonic() - begun:.1f} s)")
        if result.returncode != 0:
            failed += 1
            print(result.stdout + result.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
