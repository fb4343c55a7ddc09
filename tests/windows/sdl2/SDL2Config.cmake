# SPDX-License-Identifier: GPL-3.0-or-later
# SDL2's CMake package as SDL2's development package for Windows brings it, with its target SDL2::SDL2,
# for the Windows build that cross_check.py configures: Debian's headers, and the folder that holds
# their configuration (PIPWICK_SDL2_INCLUDE_DIRS). Nothing is linked, so it names no library.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${PIPWICK_SDL2_INCLUDE_DIRS}")
