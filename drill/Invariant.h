// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of what must always hold in a game. The sanitizer build aborts on a broken one, so that random
// play from outside finds it; the release build compiles them away.
#pragma once

#ifdef PIPWICK_CHECK_INVARIANTS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void invariantBroken(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "Pipwick: invariant broken at %s:%d: %s\n", file, line, condition);
    std::abort();
}
#define PIPWICK_INVARIANT(condition) ((condition) ? void(0) : invariantBroken(#condition, __FILE__, __LINE__))
#else
#define PIPWICK_INVARIANT(condition) void(0)
#endif
