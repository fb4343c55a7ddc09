#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compiles the whole program as a Windows build would, as a syntax and type check. CMake configures the
Windows build here, in a temporary folder: for Windows, with Debian's MinGW-w64 compiler, against
Debian's Qt 6 and SDL2's headers as SDL2's package for Windows gives them (sdl2/SDL2Config.cmake), and
with none of this machine's own programs, headers or libraries (MinGW.cmake). Every file that this
build compiles is compiled with its own command (its definitions, flags and warnings), warnings as
errors and -fsyntax-only: nothing is linked or run, as there is no Windows build of Qt here.

    cross_check.py --source <folder> --cmake <cmake> --generator <name> --make-program <program>
                   --build-type <type> --qt <Qt6_DIR> --linux-compiler <c++> --sdl2-include <folder>...

The files are those of the Windows build's compile_commands.json: a new file is checked as soon as
CMake sees it, the Windows*.cpp files that Linux leaves out are among them, and the files that Linux
alone builds (LINUX_ONLY) are not. The tests' files are checked where they have a Windows branch.
First the check tries itself: a file that calls Linux's eventfd, put into screens/ of a copy of the
tree, must be found there and must fail, by its name. Exits 77 (skipped) when the compiler is missing,
1 under PIPWICK_REQUIRE_REAL.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

COMPILER = "x86_64-w64-mingw32-g++-posix"
HERE = Path(__file__).resolve().parent
PROGRAM_FOLDERS = ("drill", "sound", "media", "forms", "screens", "shell")
WINDOWS_BRANCH = re.compile(r"^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(?:Q_OS_WIN|_WIN32)\b", re.MULTILINE)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q\w*)>")
CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|endif)\b")
OWN_MOC = re.compile(r'^\s*#\s*include\s+"[^"/]+\.moc"', re.MULTILINE)
OBJECT_OF_TARGET = re.compile(r"^(.*)/CMakeFiles/([^/]+)\.dir/")
INCLUDE_FOLDER_OPTIONS = ("-I", "-isystem", "-iquote", "-idirafter")
# Where the build precompiles headers for at least this many files, the check precompiles its own in
# their place, once: the Qt headers that those files include. The build's (all of QtCore for drill, all
# of QtWidgets for media and the folders above it) would take twice as long to make for Windows, and to
# load for each file. One costs about as much to make as four files take without it: the files of a
# precompiled header that serves fewer (the tests') are compiled as written.
PRECOMPILED_PAYS_FROM = 5
# The file the check tries itself with, and what it holds.
PLANTED = Path("screens/LinuxOnlyCall.cpp")
PLANTED_TEXT = """// Linux alone has eventfd: the check of the Windows code must refuse this file.
#include <sys/eventfd.h>

int linuxOnlyCall()
{
    return eventfd(0, 0);
}
"""


@dataclass
class Compile:
    path: Path
    directory: str
    command: list
    # The precompiled header it includes, where that header is made.
    precompiled: str = None
    # What makes the moc output that it includes, the build's own step for its target.
    autogen: list = None


@dataclass
class Result:
    path: Path
    ok: bool
    seconds: float
    output: str


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def arguments_of(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def linux_include_folders(compiler):
    """The Linux compiler's own include folders: Linux's C library and C++ headers."""
    probe = subprocess.run([compiler, "-E", "-x", "c++", "-", "-v"], stdin=subprocess.DEVNULL,
                           capture_output=True, text=True)
    lines = probe.stderr.splitlines()
    begin = lines.index("#include <...> search starts here:")
    end = lines.index("End of search list.")
    return {Path(line.strip()).resolve() for line in lines[begin + 1:end]}


def sdl_configuration(linux_compiler, sdl_include, into):
    """Debian's SDL_config.h holds only `#include <SDL2/_real_SDL_config.h>`, a file that lies in the
    Linux compiler's folder for the architecture, beside Linux's own C headers, which must never reach
    the Windows compiler. That one file is copied into a folder of its own, which is returned; nothing
    where SDL_config.h stands alone. It says what Debian's SDL was built with: Linux's drivers, which
    its headers do not read, and which standard C headers there are, which MinGW-w64 has too."""
    probe = subprocess.run([linux_compiler, "-M", "-x", "c++", *(f"-I{folder}" for folder in sdl_include), "-"],
                           input="#include <SDL_config.h>\n", capture_output=True, text=True)
    if probe.returncode != 0:
        fail(f"SDL's headers cannot be read:\n{probe.stderr}")
    for name in probe.stdout.replace("\\\n", " ").split():
        if name.endswith("/SDL2/_real_SDL_config.h"):
            (into / "SDL2").mkdir(parents=True)
            shutil.copy(name, into / "SDL2")
            return into
    return None


def configure(options, source, build, *definitions):
    """The Windows build of `source`, configured in `build`: its compile_commands.json."""
    command = [options.cmake, "-S", str(source), "-B", str(build), "-G", options.generator,
               f"-DCMAKE_MAKE_PROGRAM={options.make_program}",
               f"-DCMAKE_TOOLCHAIN_FILE={HERE / 'MinGW.cmake'}",
               f"-DCMAKE_CXX_COMPILER={shutil.which(COMPILER)}",
               f"-DCMAKE_BUILD_TYPE={options.build_type}",
               f"-DCMAKE_PROJECT_INCLUDE={HERE / 'LinuxQt.cmake'}",
               "-DCMAKE_FIND_PACKAGE_TARGETS_GLOBAL=ON",
               f"-DQt6_DIR={options.qt}",
               f"-DSDL2_DIR={HERE / 'sdl2'}",
               f"-DPIPWICK_SDL2_INCLUDE_DIRS={';'.join(options.sdl2_include)}",
               *definitions]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"the Windows build of {source} does not configure:\n{result.stdout}{result.stderr}")
    return json.loads((build / "compile_commands.json").read_text())


def syntax_command(arguments, precompiled=None):
    """A build command turned into a syntax check, with the precompiled header given or none."""
    command = []
    rest = iter(arguments)
    for argument in rest:
        if argument == "-o":
            next(rest, None)
        elif argument == "-include":
            next(rest, None)
            if precompiled:
                command += [argument, precompiled]
        elif argument != "-c" and (precompiled or argument != "-Winvalid-pch"):
            command.append(argument)
    return command + ["-fsyntax-only", "-Werror"]


def qt_headers(path):
    """The Qt headers that a file includes whatever the platform: none from within an #if."""
    depth = 0
    for line in path.read_text(encoding="utf-8").splitlines():
        if condition := CONDITION.match(line):
            depth += -1 if condition[1] == "endif" else 1
        elif depth == 0 and (included := QT_INCLUDE.match(line)):
            yield included[1]


def precompiled_header(entry, users, into):
    """The check's own precompiled header in place of the build's (`entry` makes it), and the command
    that makes it with the build's flags: the Qt headers that its users include, themselves or
    through a header of their folders."""
    paths = {path for user in users for path in (user.path, *user.path.parent.glob("*.h"))}
    names = sorted({name for path in paths for name in qt_headers(path)})
    header = into / f"{Path(entry['file']).parent.name.removesuffix('.dir')}.hxx"
    header.parent.mkdir(parents=True, exist_ok=True)
    header.write_text("".join(f"#include <{name}>\n" for name in names))
    command = []
    rest = iter(arguments_of(entry))
    for argument in rest:
        if argument in ("-x", "-include", "-o", "-c"):
            next(rest, None)
        else:
            command.append(argument)
    return header, command + ["-x", "c++-header", str(header), "-o", f"{header}.gch", "-Werror"]


def precompiled_of(arguments):
    return arguments[arguments.index("-include") + 1] if "-include" in arguments else None


def include_folders(arguments):
    """Every folder that a command names for its #include, with the option that names it."""
    for option, value in zip(arguments, arguments[1:]):
        if option in INCLUDE_FOLDER_OPTIONS:
            yield option, value
    for argument in arguments:
        if argument.startswith("-I") and argument != "-I":
            yield "-I", argument[2:]


def has_windows_branch(path, headers):
    text = path.read_text(encoding="utf-8")
    return WINDOWS_BRANCH.search(text) or any(Path(h).name in headers for h in INCLUDE.findall(text))


def autogen_of(arguments, directory, cmake, build_type):
    """A file that includes its own moc output (a test's) needs its target's moc step first: here that
    step alone, without the target's libraries, which a build would make first."""
    target = OBJECT_OF_TARGET.match(arguments[arguments.index("-o") + 1])
    info = Path(directory) / target[1] / "CMakeFiles" / f"{target[2]}_autogen.dir" / "AutogenInfo.json"
    return [cmake, "-E", "cmake_autogen", str(info), build_type]


def plan(entries, source, build, linux_folders, options, scratch):
    """The precompiled headers worth making, and every file to check."""
    headers = {p.name for folder in (*PROGRAM_FOLDERS, "tests") for p in (source / folder).rglob("*.h")
               if WINDOWS_BRANCH.search(p.read_text(encoding="utf-8"))}
    by_file = {Path(entry["file"]).resolve(): entry for entry in entries}
    files = []
    for path, entry in by_file.items():
        if not path.is_relative_to(source) or path.is_relative_to(build):
            continue  # moc's and rcc's output, and the precompiled headers' sources
        folder = path.relative_to(source).parts[0]
        if folder in PROGRAM_FOLDERS or (folder == "tests" and has_windows_branch(path, headers)):
            arguments = arguments_of(entry)
            for option, value in include_folders(arguments):
                if Path(value).resolve() in linux_folders:
                    fail(f"{path.relative_to(source)} would be compiled with Linux's own headers ({option} "
                         f"{value}): a call that Linux alone has would pass")
            compile = Compile(path, entry["directory"], arguments, precompiled_of(arguments))
            if OWN_MOC.search(path.read_text(encoding="utf-8")):
                compile.autogen = autogen_of(arguments, entry["directory"], options.cmake, options.build_type)
            files.append(compile)

    served = {}
    for compile in files:
        served.setdefault(compile.precompiled, []).append(compile)
    made, instead = {}, {}
    for header, users in served.items():
        if header and len(users) >= PRECOMPILED_PAYS_FROM:
            entry = by_file[Path(header + ".cxx").resolve()]
            own, command = precompiled_header(entry, users, scratch / "precompiled")
            made[header] = Compile(own, entry["directory"], command)
            instead[header] = str(own)
    for compile in files:
        compile.command = syntax_command(compile.command, instead.get(compile.precompiled))
        compile.precompiled = compile.precompiled if compile.precompiled in made else None
    return made, sorted(files, key=lambda c: c.path)


def run(compile):
    begun = time.monotonic()
    result = None
    if compile.autogen:
        result = subprocess.run(compile.autogen, capture_output=True, text=True)
    if not result or result.returncode == 0:
        result = subprocess.run(compile.command, cwd=compile.directory, capture_output=True, text=True)
    return Result(compile.path, result.returncode == 0, time.monotonic() - begun, result.stdout + result.stderr)


def check(made, files):
    """Compiles every file, side by side, each after the precompiled header it uses."""
    with ThreadPoolExecutor(os.cpu_count() or 1) as pool:
        headers = {header: pool.submit(run, compile) for header, compile in made.items()}

        def after_header(compile):
            header = headers[compile.precompiled].result()
            if not header.ok:
                return Result(compile.path, False, 0.0, "its precompiled header failed (above)")
            return run(compile)

        # The files that need no header first, while the headers are made.
        ordered = sorted(files, key=lambda c: c.precompiled is not None)
        results = list(pool.map(lambda c: after_header(c) if c.precompiled else run(c), ordered))
    return sorted(results, key=lambda r: r.path), [h.result() for h in headers.values()]


def check_fails_on_linux_call(options, source, scratch):
    """A copy of the tree with PLANTED in it: the Windows build must compile the file, and fail on it."""
    copy = scratch / "planted"
    shutil.copytree(source, copy, ignore=shutil.ignore_patterns(".git", "build*", "__pycache__"))
    (copy / PLANTED).write_text(PLANTED_TEXT)
    entries = configure(options, copy, scratch / "planted-build", "-DPIPWICK_TESTS=OFF")
    planted = [e for e in entries if Path(e["file"]).resolve() == (copy / PLANTED).resolve()]
    if not planted:
        fail(f"a new file in {PLANTED.parent}/ is not among the Windows build's files: the check would miss it")
    arguments = arguments_of(planted[0])
    result = run(Compile(copy / PLANTED, planted[0]["directory"], syntax_command(arguments)))
    named = [line.replace(f"{copy}/", "") for line in result.output.splitlines()
             if str(PLANTED) in line and "error" in line]
    if result.ok or not named:
        fail(f"{PLANTED} calls Linux's eventfd, yet compiles for Windows:\n{result.output}")
    print(f"A Linux call in a new file fails, as it should: {named[0]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("source", "cmake", "generator", "make-program", "build-type", "qt", "linux-compiler"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--sdl2-include", nargs="+", required=True)
    options = parser.parse_args()
    source = Path(options.source).resolve()
    if not shutil.which(COMPILER):
        print(f"{COMPILER} is missing (Debian's g++-mingw-w64-x86-64-posix)")
        sys.exit(1 if os.environ.get("PIPWICK_REQUIRE_REAL") else 77)

    begun = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="pipwick-windows-") as scratch:
        scratch = Path(scratch)
        sdl_config = sdl_configuration(options.linux_compiler, options.sdl2_include, scratch / "sdl-config")
        if sdl_config:
            options.sdl2_include.append(str(sdl_config))
        check_fails_on_linux_call(options, source, scratch)

        build = scratch / "build"
        entries = configure(options, source, build, "-DPIPWICK_TESTS=ON")
        made, files = plan(entries, source, build, linux_include_folders(options.linux_compiler), options,
                           scratch)
        if not any(c.path.name.startswith("Windows") for c in files):
            fail("no Windows*.cpp among the Windows build's files: the search itself is broken")
        results, headers = check(made, files)

    for header in headers:
        print(f"{'ok  ' if header.ok else 'FAIL'} the Qt headers of {header.path.stem}'s files, precompiled "
              f"({header.seconds:.1f} s)")
        if not header.ok:
            print(header.output)
    failed = [r for r in results if not r.ok]
    for result in results:
        print(f"{'ok  ' if result.ok else 'FAIL'} {result.path.relative_to(source)} ({result.seconds:.1f} s)")
        if not result.ok:
            print(result.output)
    print(f"{len(results)} files compiled for Windows, {len(failed)} failed, in {time.monotonic() - begun:.0f} s")
    sys.exit(1 if failed or not all(h.ok for h in headers) else 0)


if __name__ == "__main__":
    main()
