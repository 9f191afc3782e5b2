#pragma once
// Latencies of one request type in log-sized buckets whose edges are fixed
// for every run and machine: bucket i holds [2^(i/8), 2^((i+1)/8)) µs (bucket
// 0 also everything below 1 µs, the last everything above), so two
// histograms merge exactly by adding their counts, and a percentile of the
// merge is what one run of all the samples would give. A percentile is the
// upper edge of the bucket it falls in (at most 9% above the sample), never
// above the largest sample.
#include <array>
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace Holmfast::bots {

class LatencyHistogram {
 public:
  static constexpr int kBucketsPerDoubling = 8;
  static constexpr std::size_t kBuckets = 32 * kBucketsPerDoubling;  // up to 2^32 µs, over an hour

  void Add(double ms);
  void Merge(const LatencyHistogram& other);

  std::uint64_t count() const { return count_; }
  double maxMs() const { return maxMs_; }
  double sumMs() const { return sumMs_; }
  // The latency below which a share `p` (0..1] of the samples lie; 0 with none.
  double Percentile(double p) const;

  // {"count", "sumMs", "maxMs", "buckets": [[index, count], ...]}, empty buckets left out.
  nlohmann::json ToJson() const;
  // False when `json` is not such a histogram.
  static bool FromJson(const nlohmann::json& json, LatencyHistogram& out);

  static double UpperEdgeMs(std::size_t bucket);
  static std::size_t BucketOf(double ms);

  bool operator==(const LatencyHistogram&) const = default;

 private:
  std::array<std::uint64_t, kBuckets> buckets_{};
  std::uint64_t count_ = 0;
  double sumMs_ = 0;
  double maxMs_ = 0;
};

}  // namespace Holmfast::bots
