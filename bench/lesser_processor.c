/* A program started with this library in LD_PRELOAD sees a lesser processor than the one it
   runs on: its cpuid answers without the instruction sets above the one that
   LESSER_PROCESSOR_WIDEST names, "avx2" (no AVX-512), "avx" (no AVX2 either) or "sse" (no AVX
   at all). So the benchmarks can time whole programs as they choose their fast paths on a
   processor without those sets, on the core at hand.

   It uses the kernel's cpuid faulting (arch_prctl ARCH_SET_CPUID, where /proc/cpuinfo lists
   cpuid_fault): every cpuid of the program then traps, and the handler asks the processor
   itself, with faulting lifted for that one instruction, and clears the sets' bits in the
   answer. Where the kernel or the processor has no faulting, or the name is none of the three,
   the program is not run: a benchmark would otherwise time the full processor under the lesser
   one's name. The C library has chosen its own string functions before this runs; hide the
   same sets from it with GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,... (bench/versus -w does
   both). */
#define _GNU_SOURCE
#include <asm/prctl.h>
#include <cpuid.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "cpuid faulting is an x86-64 facility"
#endif

/* The bits that one level clears, and every level below it clears them too. */
struct Hidden {
  uint32_t leaf1_ecx;
  uint32_t leaf7_ebx, leaf7_ecx, leaf7_edx, leaf7_sub1_eax;
};

static struct Hidden hidden;

static void Hide(const char* widest) {
  /* AVX-512: F, DQ, IFMA, PF, ER, CD, BW, VL; VBMI, VBMI2, VNNI, BITALG, VPOPCNTDQ;
     4VNNIW, 4FMAPS, VP2INTERSECT, FP16; BF16. */
  hidden.leaf7_ebx =
      1u << 16 | 1u << 17 | 1u << 21 | 1u << 26 | 1u << 27 | 1u << 28 | 1u << 30 | 1u << 31;
  hidden.leaf7_ecx = 1u << 1 | 1u << 6 | 1u << 11 | 1u << 12 | 1u << 14;
  hidden.leaf7_edx = 1u << 2 | 1u << 3 | 1u << 8 | 1u << 23;
  hidden.leaf7_sub1_eax = 1u << 5;
  if (strcmp(widest, "avx2") == 0) return;
  /* AVX2, and AVX-VNNI, which is encoded in VEX as AVX2 is. */
  hidden.leaf7_ebx |= 1u << 5;
  hidden.leaf7_sub1_eax |= 1u << 4;
  if (strcmp(widest, "avx") == 0) return;
  /* AVX, and FMA and F16C, which need its registers. */
  hidden.leaf1_ecx = 1u << 28 | 1u << 12 | 1u << 29;
}

static long SetCpuid(int enabled) { return syscall(SYS_arch_prctl, ARCH_SET_CPUID, enabled); }

static void Refuse(const char* why) {
  static const char head[] = "lesser_processor: ";
  (void)!write(2, head, sizeof head - 1);
  (void)!write(2, why, strlen(why));
  (void)!write(2, "\n", 1);
  _exit(127);
}

static void OnFault(int signal_number, siginfo_t* info, void* context) {
  (void)info;
  greg_t* reg = ((ucontext_t*)context)->uc_mcontext.gregs;
  const unsigned char* at = (const unsigned char*)reg[REG_RIP];
  if (at[0] != 0x0f || at[1] != 0xa2) {
    /* Not a cpuid: the program's own fault, which happens again with the default action. */
    signal(signal_number, SIG_DFL);
    return;
  }
  const uint32_t leaf = (uint32_t)reg[REG_RAX], subleaf = (uint32_t)reg[REG_RCX];
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (SetCpuid(1) != 0) Refuse("cannot lift cpuid faulting");
  __cpuid_count(leaf, subleaf, a, b, c, d);
  if (SetCpuid(0) != 0) Refuse("cannot restore cpuid faulting");
  if (leaf == 1) c &= ~hidden.leaf1_ecx;
  if (leaf == 7 && subleaf == 0) {
    b &= ~hidden.leaf7_ebx;
    c &= ~hidden.leaf7_ecx;
    d &= ~hidden.leaf7_edx;
  }
  if (leaf == 7 && subleaf == 1) a &= ~hidden.leaf7_sub1_eax;
  reg[REG_RAX] = a;
  reg[REG_RBX] = b;
  reg[REG_RCX] = c;
  reg[REG_RDX] = d;
  reg[REG_RIP] += 2;
}

__attribute__((constructor)) static void Start(void) {
  const char* widest = getenv("LESSER_PROCESSOR_WIDEST");
  if (widest == NULL ||
      (strcmp(widest, "avx2") != 0 && strcmp(widest, "avx") != 0 && strcmp(widest, "sse") != 0))
    Refuse("LESSER_PROCESSOR_WIDEST must be avx2, avx or sse");
  Hide(widest);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO;
  if (sigaction(SIGSEGV, &action, NULL) != 0) Refuse("cannot take SIGSEGV");
  if (SetCpuid(0) != 0) Refuse("this kernel or processor has no cpuid faulting");
}
