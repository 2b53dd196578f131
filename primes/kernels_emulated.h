// The sets of primes/sets/ compiled against SIMDe, which carries out their instructions lane by
// lane on any processor: for the tests and the fuzz targets only, never in a program and never in
// the table the programs choose from. Each set's set.cmake declares its twins, and its set.h
// their entries. A set that rests on a reciprocal instruction, whose result differs between
// processors within a documented bound, has two builds: one whose reciprocals err low by all but
// a hair of that bound, one that errs high, so that the exactness arguments are tried at their
// margin (primes/simde_avx2.h and sets/avx512/simde_avx512.h say how). The AVX set and the
// Advanced SIMD set divide, correctly rounded, and have one build each (sets/neon/simde_neon.h
// says how SIMDe carries out the latter).
#pragma once

#include <cstdint>
#include <vector>

#include "primes/kernels.h"
#include "primes/sets.h"

// Every emulated build, each usable on every processor, in the order of the folders of their
// sets, the low one of a pair first.
std::vector<Twin<DivideKernels>> EmulatedTwins();

// Their entries alone, in the same order.
std::vector<const DivideKernels*> EmulatedKernels();

// What the tests and the fuzz targets hold to the remainder loops: every set of the table that
// this processor runs, then every emulated build.
std::vector<const DivideKernels*> RunnableKernels();
