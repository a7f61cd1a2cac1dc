// FUZZ_CHECK: the fuzzers' own assertion. A broken invariant prints what
// was expected and aborts, so libFuzzer keeps the input as a crash; it stays
// active in optimised builds, unlike assert.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (false)
