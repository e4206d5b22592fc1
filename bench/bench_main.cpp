// The benchmarks run with the toolkit initialised, as the engine expects for
// its log.

#include <benchmark/benchmark.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  wxInitializer toolkit;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
