/* funcvalue as a plain C program, the baseline that the start of funcvalue is timed against:
   scanf, printf and the mathematics library, nothing else. */
#include <math.h>
#include <stdio.h>

int main(void) {
  float number;
  printf("please enter the number you want to compute");
  if (scanf("%f", &number) != 1) return 1;
  const double x = number;
  printf("input:\t%.6f\nsine:\t%.6f\ncosine:\t%.6f\nsquare root:\t%.6f\n", x, sin(x), cos(x),
         sqrt(x));
  return fclose(stdout) == 0 ? 0 : 1;
}
