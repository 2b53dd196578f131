// sinetable as a careful C programmer would port it, the baseline that whole runs of sinetable
// are timed against: the dialogue with scanf, the arithmetic in long double, one printf per
// row.
#include <cmath>
#include <cstdio>

namespace {

void Row(int i, float x) {
  const double csin = std::sin(static_cast<double>(x));
  const long double w = x;
  const auto msin = static_cast<float>(w * w * w / -6.0L + w);
  const auto error =
      static_cast<double>(static_cast<long double>(csin) - static_cast<long double>(msin));
  std::printf("%d\t%.6f\t%.6f\t%.6f\t%.6f\n", i, static_cast<double>(x), csin,
              static_cast<double>(msin), error);
}

}  // namespace

int main() {
  float min, max, step;
  std::printf("please enter the min value\n");
  if (std::scanf("%f", &min) != 1) return 1;
  std::printf("please enter the max value\n");
  if (std::scanf("%f", &max) != 1) return 1;
  std::printf("please enter the step value\n");
  if (std::scanf("%f", &step) != 1) return 1;

  const long double quotient = (static_cast<long double>(max) - static_cast<long double>(min)) /
                               static_cast<long double>(step);
  const double steps = std::floor(static_cast<double>(quotient));
  if (!(steps > -2147483648.0 && steps < 2147483647.0)) return 1;
  const int k = static_cast<int>(steps);
  std::printf("min\t\tmax\t\tstep\t\tn\t\tname\n");
  std::printf("%.6f\t%.6f\t%.6f\t%d\t%s\n", static_cast<double>(min), static_cast<double>(max),
              static_cast<double>(step), k + 1, "Dorvane");
  std::printf("i\t\tx\t\tCsin\t\tMsin\t\tError\n");
  float x = 0;
  for (int i = 0; i <= k; ++i) {
    x = static_cast<float>(static_cast<long double>(i) * static_cast<long double>(step) +
                           static_cast<long double>(min));
    Row(i, x);
  }
  if (k >= 0 && x != max) Row(k + 1, max);
  return std::fclose(stdout) == 0 ? 0 : 1;
}
