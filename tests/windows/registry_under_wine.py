#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The registry calls that the About box makes on Windows, run for real: shell/WindowsRegistry.cpp (no
Qt in it) is built for Windows with Debian's MinGW-w64 compiler, the project's warnings as errors, and
run under Wine against values that Wine's own `reg add` wrote. Wine runs headless, in a private prefix
under a temporary folder, and is ended with the test.

    registry_under_wine.py <source folder> <compiler flags...>

The cases are those of the in-memory registry's test (tests/shell/tst_sysinfo.cpp), here read from a
real registry: what a case reads here is what the in-memory registry must give the other tests. Exits 77 (skipped) when the compiler or Wine is
missing, 1 under PIPWICK_REQUIRE_REAL.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

COMPILER = "x86_64-w64-mingw32-g++-posix"
KEY = r"SOFTWARE\Pipwick\Test"
TOOL = r"C:\Program Files\MSInfo\msinfo32.exe"
EXPANDABLE = r"%SystemRoot%\system32\msinfo32.exe"


def text(value):
    """A text as the ANSI call gives it back: its bytes and the terminating NUL, in hexadecimal."""
    return (value.encode("ascii") + b"\0").hex()


# Case, the value as `reg add` writes it (type and data; no type: nothing is written, no data: no /d),
# and what reading it reports (read_registry.cpp's fields). A key that opened must close again (close=0)
# and no read may write past the 1024 bytes it was given (guard=intact); a key that never opened is
# closed all the same and refused (close=6).
CASES = [
    ("text with its NUL", "REG_SZ", TOOL, dict(query=0, type=1, size=len(TOOL) + 1, data=text(TOOL))),
    ("text of just a NUL", "REG_SZ", "", dict(query=0, type=1, size=1, data="00")),
    ("text filling the buffer", "REG_SZ", "x" * 1023, dict(query=0, type=1, size=1024, data=text("x" * 1023))),
    # Too large for the buffer: the size needed comes back, and nothing of the value.
    ("text longer than the buffer", "REG_SZ", "x" * 1024, dict(query=234, type=1, size=1025)),
    ("double word", "REG_DWORD", "16909060", dict(query=0, type=4, size=4, data="04030201")),
    # Read as stored: this call expands nothing.
    ("expandable text is another type", "REG_EXPAND_SZ", EXPANDABLE,
     dict(query=0, type=2, size=len(EXPANDABLE) + 1, data=text(EXPANDABLE))),
    ("binary is another type", "REG_BINARY", "0102", dict(query=0, type=3, size=2, data="0102")),
    # `reg add` ends every text with a NUL: a value of no bytes at all can only be binary.
    ("value of no bytes", "REG_BINARY", None, dict(query=0, type=3, size=0, data="")),
    ("names in another letter case", None, None, dict(query=0, type=1, data=text(TOOL))),
    ("missing value", None, None, dict(query=2)),
    ("missing key", None, None, dict(open=2, close=6)),
]


def value_name(case):
    return "".join(word.capitalize() for word in case.split())


def read_target(case):
    """The key and value that read_registry.exe is asked for."""
    if case == "missing key":
        return KEY + r"\Nothing", "Anything"
    if case == "names in another letter case":
        return KEY.lower(), value_name("text with its NUL").upper()
    return KEY, value_name(case)


def skip(reason):
    print(reason)
    sys.exit(1 if os.environ.get("PIPWICK_REQUIRE_REAL") else 77)


def took(what, begun):
    print(f"{what}: {time.monotonic() - begun:.1f} s")


class Wine:
    """Wine, headless, in a prefix of its own under a temporary folder, its output kept in a log."""

    def __init__(self):
        self.work = Path(tempfile.mkdtemp(prefix="pipwick-wine."))
        (self.work / "home").mkdir()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY") and not k.startswith("XDG_")}
        self.env.update(WINEPREFIX=str(self.work / "prefix"), WINEDEBUG="-all",
                        # A home of its own: a new prefix files menu entries for its programs there.
                        HOME=str(self.work / "home"),
                        # No menu entries all the same, and no offer to install Wine's .NET and HTML
                        # engines, which no console program needs.
                        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=")
        # Wine's servers outlive the calls that start them and would hold a pipe open: output goes to a file.
        self.log = open(self.work / "wine.log", "w")

    def start(self, *args, stdout=None):
        return subprocess.Popen(["wine", *args], env=self.env, stdin=subprocess.DEVNULL, stdout=stdout or self.log,
                                stderr=self.log)

    def run(self, *args, stdout=None):
        return self.start(*args, stdout=stdout).wait(timeout=60)

    def end(self, show_log):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=self.log, stderr=self.log)
        self.log.close()
        if show_log:
            lines = (self.work / "wine.log").read_text(errors="replace").splitlines()
            print("Wine's output, at its end:\n" + "\n".join(lines[-40:]))
        shutil.rmtree(self.work, ignore_errors=True)


def check(source, flags, wine):
    # The prefix is made while the program compiles.
    begun = time.monotonic()
    boot = wine.start("wineboot", "--init")
    program = wine.work / "read_registry.exe"
    compiled = subprocess.run([COMPILER, *flags, "-Werror", "-O1", "-static", f"-I{source}/shell",
                               str(source / "tests/windows/read_registry.cpp"),
                               str(source / "shell/WindowsRegistry.cpp"), "-ladvapi32", "-o", str(program)],
                              capture_output=True, text=True, timeout=120)
    took("compiled for Windows", begun)
    if compiled.returncode != 0:
        print("FAIL: read_registry.exe does not compile\n" + compiled.stdout + compiled.stderr)
        return 1
    # Well inside the test's own limit, so that Wine is still ended when it hangs.
    if boot.wait(timeout=150) != 0:
        print(f"FAIL: wineboot exited with {boot.returncode}")
        return 1
    took("Wine prefix made", begun)

    begun = time.monotonic()
    for case, kind, data, _ in CASES:
        if kind is None:
            continue
        args = ["reg", "add", "HKLM\\" + KEY, "/v", value_name(case), "/t", kind, "/f"]
        if data is not None:
            args += ["/d", data]
        if wine.run(*args) != 0:
            print(f"FAIL: reg add for {case!r} failed")
            return 1
    took("values written with reg add", begun)

    begun = time.monotonic()
    output = wine.work / "read.txt"
    with open(output, "w") as out:
        exited = wine.run(str(program), *[part for case, *_ in CASES for part in read_target(case)], stdout=out)
    took("values read", begun)
    lines = output.read_text().splitlines()
    if exited != 0 or len(lines) != len(CASES):
        print(f"FAIL: read_registry.exe exited with {exited} and printed:\n" + "\n".join(lines))
        return 1

    failed = 0
    for (case, _, _, expected), line in zip(CASES, lines):
        reported = dict(field.split("=", 1) for field in line.split())
        if "open" not in expected:
            expected = dict(expected, open=0, guard="intact", close=0)
        wrong = [f"{k}={reported.get(k)}, not {v}" for k, v in expected.items() if reported.get(k) != str(v)]
        print(f"FAIL {case}: {'; '.join(w[:200] for w in wrong)}" if wrong else f"ok   {case}")
        failed += bool(wrong)
    return 1 if failed else 0


def main():
    source = Path(sys.argv[1])
    flags = sys.argv[2:]
    if not shutil.which(COMPILER):
        skip(f"{COMPILER} is missing (Debian's g++-mingw-w64-x86-64-posix)")
    if not shutil.which("wine"):
        skip("wine is missing (Debian's wine and wine64)")
    wine = Wine()
    status = 1
    try:
        status = check(source, flags, wine)
    finally:
        wine.end(show_log=status != 0)
    return status


if __name__ == "__main__":
    sys.exit(main())
