// Reading a 200 MiB file through TLFNFileStream (256 KiB buffer, the launcher's size) in requests
// of 1 byte, 30 bytes (a local header) and 32 KiB (the decoders' chunk), beside plain read() into
// a 32 KiB buffer. The file is made in a temporary folder at start, with the same bytes on every
// run, and read once before timing so that every contender reads from the page cache. At the end
// the times are given as ratios to plain read().

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/buffer_stream.h"

namespace {

constexpr std::size_t kFileSize = 200u << 20;
constexpr int32_t kBufferSize = 256 << 10;
constexpr std::size_t kPlainChunk = 32 << 10;

std::string g_file;

// Writes kFileSize pseudo-random bytes (a fixed xorshift sequence) to `path`.
void MakeFile(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot create " + path);
  std::vector<uint64_t> block(1 << 16);
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t written = 0; written < kFileSize; written += block.size() * 8) {
    for (uint64_t& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    std::fwrite(block.data(), 8, block.size(), out);
  }
  std::fclose(out);
}

void BM_BufferedRead(benchmark::State& state) {
  const auto request = static_cast<std::size_t>(state.range(0));
  std::vector<uint8_t> buffer(request);
  for (auto _ : state) {
    archive::TLFNFileStream stream(g_file, kBufferSize, false,
                                   platform::fmOpenRead | platform::fmShareDenyWrite);
    std::size_t total = 0;
    while (std::size_t n = stream.Read(buffer.data(), request))
      total += n;
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_BufferedRead)->Arg(1)->Arg(30)->Arg(32 << 10)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  std::vector<uint8_t> buffer(kPlainChunk);
  for (auto _ : state) {
    const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
      total += static_cast<std::size_t>(n);
    ::close(fd);
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The console report, followed by each benchmark's real and CPU time as multiples of plain
// read()'s (on a shared machine the CPU time is the steadier of the two).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the benchmark, else its one run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((median || run.run_type == Run::RT_Iteration) && !run.error_occurred) {
        times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto plain = times_.find("BM_PlainRead");
    if (plain == times_.end()) return;
    std::printf("\ntime relative to plain read() of 32 KiB:   real    cpu\n");
    for (const auto& [name, time] : times_) {
      std::printf("  %-38s %6.3f %6.3f\n", name.c_str(), time.first / plain->second.first,
                  time.second / plain->second.second);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;  // real and CPU time
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string folder = (std::filesystem::temp_directory_path() / "stream-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  g_file = folder + "/data.bin";
  MakeFile(g_file);
  {
    std::vector<uint8_t> warm(kPlainChunk);
    const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, warm.data(), warm.size()) > 0) {
    }
    ::close(fd);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
