// Micro-benchmarks of the conversion core, in bytes per second of history text.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>

#include "convert/converted_history.h"
#include "convert/line_converter.h"
#include "textio/log_reader.h"

namespace {

// The fixed seed gives the same history for the same size. The size is checked only between
// messages, so the last one stays whole and the text can end a little past `bytes`.
std::string Text(std::size_t bytes) {
  std::mt19937 random(7);
  std::string text = "1\r\n2\r\n3\r\n4\r\n5\r\n";
  while (text.size() < bytes) {
    text += random() % 2 ? "--->>>---\r\n" : "---<<<---\r\n";
    text += "#Fox  24.12.2007 18:05:33 :\r\n";
    for (unsigned i = 0, n = 1 + random() % 3; i < n; ++i) {
      // One letter repeated 10 to 69 times, then CR LF.
      text += std::string(10 + random() % 60, 'a' + static_cast<char>(random() % 26)) + "\r\n";
    }
  }
  return text;
}

// A file in memory, read through its /proc path like any other file.
std::string MemoryFile(const std::string& text) {
  int fd = memfd_create("ravelin-bench", 0);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::abort();
  }
  // The descriptor stays open because the path resolves only while it does. Opening the path
  // starts at byte 0, though the write left this descriptor at the end.
  return "/proc/self/fd/" + std::to_string(fd);
}

// Takes the converter's lines and drops them, so that no output cost is timed; DoNotOptimize keeps
// the compiler from discarding the work behind them.
struct Nowhere {
  void WriteNextLine(std::string_view line) { benchmark::DoNotOptimize(line.data()); }
};

void BM_ReadLines(benchmark::State& state) {
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  const std::string path = MemoryFile(text);
  // Made once outside the loop, so their setup is not timed. Opening and closing the file is,
  // which weighs more at 16 KiB than at 16 MiB.
  ravelin::TextBuffers buffers;
  for (auto _ : state) {
    ravelin::LogReader file(buffers);
    file.Open(path);
    std::string_view line;
    while (file.NextLine(line)) {
      benchmark::DoNotOptimize(line.data());
    }
    file.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLines)->Arg(16 << 10)->Arg(16 << 20);

// Line by line: every line read, converted and handed on on its own.
void BM_ConvertLineByLine(benchmark::State& state) {
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  const std::string path = MemoryFile(text);
  ravelin::TextBuffers buffers;
  Nowhere nowhere;
  for (auto _ : state) {
    ravelin::LogReader file(buffers);
    file.Open(path);
    // A new converter for each pass, since each starts again at the history's first line.
    ravelin::LineConverter converter;
    std::string_view line;
    while (file.NextLine(line)) {
      converter.Take(line, nowhere);
    }
    file.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConvertLineByLine)->Arg(16 << 20);

// As a run converts: plain lines in bulk, into blocks of output.
void BM_ConvertInBlocks(benchmark::State& state) {
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  const std::string path = MemoryFile(text);
  ravelin::TextBuffers buffers;
  ravelin::LineBlock block(ravelin::TextBuffers::kBlockSize);
  for (auto _ : state) {
    ravelin::LogReader file(buffers);
    file.Open(path);
    ravelin::ConvertedHistory converted(file, block);
    std::string_view bytes;
    while (converted.Next(bytes)) {
      benchmark::DoNotOptimize(bytes.data());
    }
    file.Close();
  }
  // Counts the input bytes, not the converted ones, so the rate compares directly with the
  // line-by-line benchmark.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConvertInBlocks)->Arg(16 << 10)->Arg(16 << 20);

// Sets no byte count, so the result is the time per header line.
void BM_RewriteHeaderLine(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    ravelin::RewriteHeaderLine("#Red Owl  24.12.2007 18:05:33 :", out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RewriteHeaderLine);

}  // namespace

BENCHMARK_MAIN();
