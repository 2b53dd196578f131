// What the software extended type is held to: values shown by their bits, and, where long
// double is the x87 format, the moves between the two types' memory layouts.
#pragma once

#include <cstdint>
#include <string>

#include "sinetable/extended.h"

namespace reference {

// Each value as its bits, so that two results compare equal exactly when they are the same.
std::string Show(SoftExtended x);
std::string Show(float x);
std::string Show(double x);

// A float of those bits, made quiet if it is a signalling not-a-number. No read and no
// operation of the table makes a signalling one, and what the x87 unit makes of one depends on
// whether the compiler loads it before the operation or hands it to the operation directly.
float QuietFloat(uint32_t bits);

#if SMALLTOOLS_X87_LONG_DOUBLE
// The same ten bytes as the other type.
long double Long(SoftExtended x);
SoftExtended Soft(long double value);
#endif

}  // namespace reference
