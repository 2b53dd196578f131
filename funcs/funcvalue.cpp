// funcvalue: asks for one number and reports it with its sine, its cosine and its square root
// on four labelled lines.
#include <cmath>
#include <cstdio>

#include "common/ask.h"
#include "common/output.h"
#include "common/program.h"

int main() {
  StartProgram("funcvalue");

  // The answer is typed on the prompt's own line, so the prompt ends without a newline.
  const float number = AskReal("please enter the number you want to compute", "the number");

  // The number is taken in single precision and only then widened, so the report shows the
  // value that was actually stored (123.456787 for 123.456789). A negative number has no real
  // square root; the library's not-a-number is shown as it is.
  const double x = number;
  PrintOut(stdout, nullptr, "input:\t%.6f\nsine:\t%.6f\ncosine:\t%.6f\nsquare root:\t%.6f\n", x,
           std::sin(x), std::cos(x), std::sqrt(x));

  CloseOut(stdout, nullptr);
  return 0;
}
