// The FindPrime of a whole-program baseline: the prime table driver linked with a search of
// the first release (VECTORDIV_SEARCH names which), so that bench/run can time the programs
// end to end against the programs as they were.
#include <cstdint>

#include "bench/primes_vectordiv.h"
#include "primes/findprime.h"

void FindPrime(int32_t n, int32_t* table) { vectordiv::VECTORDIV_SEARCH(n, table); }
