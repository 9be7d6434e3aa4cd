// Package figures for bench/run.sh, as key=value lines:
//   package_bench payload DIR BYTES        writes the sample payload
//   package_bench install-payload DIR       writes the installer benchmark's product folder
//   package_bench build DIR OUT.pkg LEVEL INNER   builds a package; INNER receives the same inner stream
//   package_bench read PKG RUNS            reads it RUNS times: best times and peak memory
//   package_bench raw PKG OUT              the body unscrambled without its property bytes, for xz -d
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/payload.h"
#include "dux/file_stream.h"
#include "dux/memory_stream.h"
#include "package/package.h"
#include "tools/vornpack/commands.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Processor time (user and system) of this process: steadier than the clock on a shared machine.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  dux::TDUXFileStream out(path.u16string(), dux::FileMode::Create);
  out.WriteBuffer(bytes.data(), bytes.size());
}

int Build(const fs::path& dir, const fs::path& out, int level, const fs::path& inner) {
  setup::TSetupPackageBuilder builder(setup::kSetupPackageKey);
  for (const auto& input : vornpack::CollectFolder(dir)) {
    dux::TDUXFileStream file(input.file.u16string(), dux::FileMode::OpenRead);
    builder.Add(file, input.name);
  }
  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  builder.Commit(out.u16string(), level);
  const double seconds = Seconds(start), cpu = CpuSeconds() - cpuStart;
  // The same inner stream that the package holds, for xz to compress.
  dux::TDUXFileStream pkg(out.u16string(), dux::FileMode::OpenRead);
  setup::TSetupPackageReader reader(pkg);
  WriteAll(inner, reader.Data().Bytes());
  std::printf("seconds=%.3f\ncpu_seconds=%.3f\nbytes=%lld\ninner=%zu\n", seconds, cpu, (long long)fs::file_size(out),
              reader.Data().Bytes().size());
  return 0;
}

int Read(const fs::path& pkg, int runs) {
  double best = 1e30, bestCpu = 1e30;
  size_t inner = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    dux::TDUXFileStream file(pkg.u16string(), dux::FileMode::OpenRead);
    setup::TSetupPackageReader reader(file);
    best = std::min(best, Seconds(start));
    bestCpu = std::min(bestCpu, CpuSeconds() - cpuStart);
    inner = reader.Data().Bytes().size();
  }
  std::printf("seconds=%.3f\ncpu_seconds=%.3f\ninner=%zu\npeak_rss_kib=%ld\n", best, bestCpu, inner, PeakRssKiB());
  return 0;
}

int Raw(const fs::path& pkg, const fs::path& out) {
  dux::TDUXFileStream file(pkg.u16string(), dux::FileMode::OpenRead);
  file.Seek(12, dux::SeekOrigin::Begin);
  std::string body = file.ReadToEnd();
  setup::TSetupKey key;
  key.Init(setup::kSetupPackageKey);
  key.Apply(body.data(), int64_t(body.size()));
  WriteAll(out, body.substr(5));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "payload" && argc == 4) {
      std::printf("bytes=%lld\n", (long long)bench::WritePayload(argv[2], std::stoll(argv[3])));
      return 0;
    }
    if (cmd == "install-payload" && argc == 3) {
      std::printf("bytes=%lld\n", (long long)bench::WriteInstallPayload(argv[2]));
      return 0;
    }
    if (cmd == "build" && argc == 6) return Build(argv[2], argv[3], std::stoi(argv[4]), argv[5]);
    if (cmd == "read" && argc == 4) return Read(argv[2], std::stoi(argv[3]));
    if (cmd == "raw" && argc == 4) return Raw(argv[2], argv[3]);
    std::fputs(
        "usage: package_bench payload DIR BYTES | install-payload DIR | build DIR OUT LEVEL INNER | read PKG RUNS | "
        "raw PKG OUT\n",
        stderr);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "package_bench: %s\n", e.what());
    return 1;
  }
}
