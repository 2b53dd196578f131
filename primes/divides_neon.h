// The vector kernels for 64-bit Arm, with the answers of AnyDivisorInRange and
// AnyDivisorInTable and the same requirements; defined only where __aarch64__ is.
#pragma once

#include <cstdint>

bool AnyDivisorInRangeNeon(int32_t c, int32_t lo, int32_t hi);
bool AnyDivisorInTableNeon(int32_t c, const int32_t* table, int32_t count, int32_t limit);
