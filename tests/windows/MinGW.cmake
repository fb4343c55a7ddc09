# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build that cross_check.py configures, with Debian's MinGW-w64 compiler (given as
# CMAKE_CXX_COMPILER). A Windows machine has none of this machine's programs, headers and libraries:
# they are looked for among the compiler's own alone, so that a build file that needs pkg-config, gzip
# or a Linux library on Windows fails here, and no folder of Linux's headers reaches the compiler.
# Packages are found where they are given (Qt6_DIR, SDL2_DIR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
