/*
 * Compresses each page file into a raw Brotli stream at the highest quality, spreading inputs over
 * worker threads that pull indices from a shared counter. one_stream first looks for a cached
 * stream named after the encoder settings and the input's SHA-256, and reuses it only if it
 * decodes back to the input. Otherwise it compresses, verifies and stores the result. The first
 * exception from any worker is kept and rethrown after every thread has joined.
 */
#include "brotli_pack.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "digest.h"
#include "files.h"
#include "gen_error.h"

namespace kgen {
namespace {

// The cache file prefix "q11w22" spells these two values.
constexpr int kQuality = 11;
constexpr int kWindow = 22;

std::string compress(const std::string& raw) {
  // Starting from the encoder's worst-case bound, at least 64 bytes, lets one call suffice; size
  // then shrinks to the bytes actually written.
  size_t size = std::max<size_t>(BrotliEncoderMaxCompressedSize(raw.size()), 64);
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(kQuality, kWindow, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw GenError("Brotli compression failed");
  out.resize(size);
  return out;
}

bool decodes_to(const std::string& stream, const std::string& raw) {
  // One byte more than raw: a stream decoding to longer output either fails for lack of room or
  // reports a larger size, so it cannot match as a prefix.
  std::string back(raw.size() + 1, '\0');
  size_t size = back.size();
  if (BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()), &size,
                              reinterpret_cast<uint8_t*>(back.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS)
    return false;
  return size == raw.size() && std::equal(raw.begin(), raw.end(), back.begin());
}

std::string one_stream(const std::string& raw, const std::filesystem::path& cache_dir) {
  std::filesystem::path cached;
  if (!cache_dir.empty()) {
    // A cache file is used only if it decodes to exactly raw. Otherwise the input is compressed
    // afresh and the file overwritten.
    cached = cache_dir / ("q11w22-" + sha256_hex(raw) + ".br");
    std::error_code ec;
    if (std::filesystem::is_regular_file(cached, ec)) {
      std::string stream = read_file(cached);
      if (decodes_to(stream, raw)) return stream;
    }
  }
  std::string stream = compress(raw);
  if (!decodes_to(stream, raw)) throw GenError("a Brotli stream does not decode to its input");
  if (!cached.empty()) write_if_changed(cached, stream);
  return stream;
}

}  // namespace

std::vector<std::string> compress_all(const std::vector<std::string>& inputs,
                                      const std::filesystem::path& cache_dir) {
  if (!cache_dir.empty()) std::filesystem::create_directories(cache_dir);
  std::vector<std::string> out(inputs.size());
  // Workers claim indices with fetch_add, so each input is compressed once and each out slot has a
  // single writer; out needs no lock.
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < inputs.size();) {
      try {
        out[i] = one_stream(inputs[i], cache_dir);
      } catch (...) {
        std::lock_guard lock(failure_lock);
        // Only the first failure is kept; workers go on draining the remaining indices.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // Hardware concurrency is clamped to 1..64, so an unknown count of 0 becomes 1, then capped by
  // the input count but kept at least 1. For example, 16 cores and 3 inputs give 3 threads.
  size_t n = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 64);
  n = std::min(n, std::max<size_t>(inputs.size(), 1));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < n; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return out;
}

}  // namespace kgen
