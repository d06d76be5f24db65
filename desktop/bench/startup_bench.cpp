// Microbenchmarks of start-up's own work: the invoke key (random bytes and their Z85
// encoding) and the building of the application context.
#include <benchmark/benchmark.h>

#include <array>

#include "context.hpp"
#include "skiff/core/random.hpp"
#include "skiff/core/z85.hpp"

namespace {

void BM_MakeInvokeKey(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(skiff::make_invoke_key());
}

void BM_RandomBytes16(benchmark::State& state) {
  std::array<std::uint8_t, 16> bytes;
  for (auto _ : state) {
    skiff::fill_random(bytes);
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_Z85Encode16Bytes(benchmark::State& state) {
  const std::array<std::uint8_t, 16> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                              0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  for (auto _ : state) benchmark::DoNotOptimize(skiff::z85_encode(bytes));
}

void BM_BuildContext(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(corvanta::build_context());
}

BENCHMARK(BM_MakeInvokeKey);
BENCHMARK(BM_RandomBytes16);
BENCHMARK(BM_Z85Encode16Bytes);
BENCHMARK(BM_BuildContext);

}  // namespace
