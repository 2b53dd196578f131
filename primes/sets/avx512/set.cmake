divides_set(X86 divides_avx512.cpp)
# Reciprocals that err low, then high, by nearly all that vrcp14ps may (simde_avx512.h).
divides_twin(avx512-emulated-low avx512_emulated::low::kAvx512Kernels divides_avx512.cpp
             SMALLTOOLS_AVX512_EMULATED=low SMALLTOOLS_RCP14_SIDE=-1)
divides_twin(avx512-emulated-high avx512_emulated::high::kAvx512Kernels divides_avx512.cpp
             SMALLTOOLS_AVX512_EMULATED=high SMALLTOOLS_RCP14_SIDE=1)
divides_test_sources(twins.cpp)
