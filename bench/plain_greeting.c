/* greeting as a plain C program, the baseline that the start of greeting is timed against:
   printf and the C library, nothing else. */
#include <stdio.h>

int main(void) {
  for (int i = 0; i < 3; ++i) printf("hello\tworld\n");
  return fclose(stdout) == 0 ? 0 : 1;
}
