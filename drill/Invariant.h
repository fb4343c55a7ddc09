// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of what must always hold in a game, and of the program's own wiring (a window's name, a
// handler's owner). The sanitizer build aborts on a broken one with a clear message, so that the tests
// and random play from outside find it at once; the release build compiles them away.
#pragma once

#ifdef PIPWICK_CHECK_INVARIANTS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void invariantBroken(const char *condition, const char *detail, const char *file, int line)
{
    std::fprintf(stderr, "Pipwick: invariant broken at %s:%d: %s%s%s\n", file, line, condition, *detail ? ": " : "",
                 detail);
    std::abort();
}
#define PIPWICK_INVARIANT(condition) ((condition) ? void(0) : invariantBroken(#condition, "", __FILE__, __LINE__))
// The same, with what was wrong in words; detail is only worked out when the check fails.
#define PIPWICK_INVARIANT_BECAUSE(condition, detail)                                                                   \
    ((condition) ? void(0) : invariantBroken(#condition, (detail), __FILE__, __LINE__))
#else
#define PIPWICK_INVARIANT(condition) void(0)
#define PIPWICK_INVARIANT_BECAUSE(condition, detail) void(0)
#endif
