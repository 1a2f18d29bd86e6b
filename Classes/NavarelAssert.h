#pragma once

#include <cstdio>
#include <cstdlib>

// An invariant check that stays on in release builds: a broken invariant
// stops the program where it is found instead of corrupting data later.
#define NAVAREL_ASSERT(condition)                                                                                      \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
