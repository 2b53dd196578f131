// The prime list file: one prime per line in decimal, in table order, nothing else.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes table[0] to table[n - 1] to file, one "%d\n" line each; dies on a failed write.
// name is the file's name, for the message.
void WritePrimeList(std::FILE* file, const char* name, const int32_t* table, int32_t n);
