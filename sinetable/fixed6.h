// Reals in fixed notation with six decimals, the way "%.6f" writes a double, and Integers the
// way "%d" writes them: the fields of the sine table's rows, one at a time or a whole row.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest text "%.6f" gives for a double: a sign, 309 digits, the point and six decimals.
inline constexpr std::size_t kMaxFixed6Length = 317;

// Write value as "%.6f" writes it, to p with room for kMaxFixed6Length characters, and return
// the end of the text; the bytes of the room past it may change. FormatFixed6 is the fast one;
// FormatFixed6Plain, the plain twin it is tested against and hands what it cannot do to, is
// std::to_chars.
char* FormatFixed6(char* p, double value);
char* FormatFixed6Plain(char* p, double value);

// FormatFixed6 for the magnitudes of 2^33 or more, inf and nan, which FormatFixed6 hands to it;
// a smaller magnitude is not its to write.
char* FormatFixed6Wide(char* p, double value);

// The room FormatInteger needs: one character more than its longest text, "-2147483648".
inline constexpr std::size_t kIntegerRoom = 12;

// Write value as "%d" writes it, to p with room for kIntegerRoom characters, and return the end
// of the text; the bytes of the room past it may change.
char* FormatInteger(char* p, int32_t value);

// The longest row FormatFixed6Row writes: an Integer, four of the longest reals, five
// separators.
inline constexpr std::size_t kMaxFixed6RowLength = (kIntegerRoom - 1) + 4 * kMaxFixed6Length + 5;

// Write the row "%d\t%.6f\t%.6f\t%.6f\t%.6f\n" of index and the four reals, to p with room for
// kMaxFixed6RowLength characters, and return the end of the text; the bytes of the room past it
// may change. It writes what FormatInteger and FormatFixed6 write field after field, with
// FormatFixed6's path of the reals below 2^33 inline for each of the four. The reals come by
// value, in registers: read back from memory just written, they would wait for the stores.
char* FormatFixed6Row(char* p, int32_t index, double first, double second, double third,
                      double fourth);
