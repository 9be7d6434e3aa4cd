// CRC-32 of the packages against memcpy over the same buffer: the checksum should not be what limits reading.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "dux/crc32.h"

namespace {

std::string Buffer(size_t size) {
  std::string b(size, '\0');
  uint32_t x = 12345;
  for (char& c : b) c = char((x = x * 1664525u + 1013904223u) >> 24);
  return b;
}

void BM_CRC32(benchmark::State& state) {
  const std::string buffer = Buffer(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(dux::TDUXHashCRC32::HashOf(buffer.data(), buffer.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
  const std::string buffer = Buffer(size_t(state.range(0)));
  std::string dest(buffer.size(), '\0');
  for (auto _ : state) {
    std::memcpy(dest.data(), buffer.data(), buffer.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// 256 KiB stays in the cache; 16 MiB is the size of a package's inner stream.
BENCHMARK(BM_CRC32)->Arg(256 << 10)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_Memcpy)->Arg(256 << 10)->Arg(16 << 20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
