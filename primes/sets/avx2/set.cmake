divides_set(X86 divides_avx2.cpp)
# Reciprocals that err low, then high, by nearly all that vrcpps may (primes/simde_avx2.h).
divides_twin(avx2-emulated-low avx2_emulated::low::kAvx2Kernels divides_avx2.cpp
             SMALLTOOLS_SIMDE_AVX SMALLTOOLS_AVX2_EMULATED=low SMALLTOOLS_RCP_SIDE=-1)
divides_twin(avx2-emulated-high avx2_emulated::high::kAvx2Kernels divides_avx2.cpp
             SMALLTOOLS_SIMDE_AVX SMALLTOOLS_AVX2_EMULATED=high SMALLTOOLS_RCP_SIDE=1)
divides_test_sources(twins.cpp)
