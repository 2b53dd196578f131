divides_set(X86 divides_avx.cpp)
divides_twin(avx-emulated avx_emulated::kAvxKernels divides_avx.cpp SMALLTOOLS_SIMDE_AVX
             SMALLTOOLS_RCP_SIDE=0)
