// The prime table driver shared by primes-cached and primes-trial: asks for a count n, lets
// the search strategy linked into the program find the first n primes, reports how many
// seconds the search took, asks for a file name and writes the primes there, one per line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "common/ask.h"
#include "common/output.h"
#include "common/program.h"
#include "common/report.h"
#include "primes/findprime.h"
#include "primes/primelist.h"

int main() {
  StartProgram(PROGRAM_NAME);

  const int32_t n = AskInteger("an integer n\n", IntegerForm::kAnyBase, "the count");
  if (n > kMaxPrimes)
    Die("cannot find %d primes: at most %d fit in 32-bit integers", n, kMaxPrimes);
  PrintOut(stdout, nullptr, "The integer n= %d\n", n);

  // malloc says that the table cannot be had by a null pointer, which is answered here, and
  // not by an exception.
  int32_t* table = nullptr;
  if (n > 0) {
    table = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<std::size_t>(n)));
    if (!table) DieOutOfMemory();
  }

  // Nothing but the search lies between the two readings of the clock.
  const std::time_t start = std::time(nullptr);
  FindPrime(n, table);
  const std::time_t end = std::time(nullptr);

  PrintOut(stdout, nullptr, "Using %.2lf sec. \n", std::difftime(end, start));
  const std::string name = AskFileName("Enter the filename:\n", "the file name");

  const Report file = CreateReport(name);
  WritePrimeList(file.stream, name.c_str(), table, n);
  CloseReport(file, name);

  std::free(table);
  CloseOut(stdout, nullptr);
  return 0;
}
