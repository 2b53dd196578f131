divides_set(AARCH64 divides_neon.cpp)
divides_twin(neon-emulated neon_emulated::kNeonKernels divides_neon.cpp SMALLTOOLS_SIMDE_NEON)
