/*
 * Counts latencies in logarithmic buckets and reads percentiles back from the counts. BucketOf and
 * UpperEdgeMs are two sides of one scale and must change together. The total is kept beside the
 * buckets, so Add and Merge update both, and FromJson refuses data where they differ.
 */
#include "tools/bots/LatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace Holmfast::bots {

std::size_t LatencyHistogram::BucketOf(double ms) {
  const double us = ms * 1000;
  if (!(us >= 1)) return 0;  // below 1 µs, or not a number
  // 1 ms is 1000 µs, log2 is about 9.97, times 8 is 79.7, so bucket 79, whose upper edge is 1.024
  // ms.
  const double index = std::floor(std::log2(us) * kBucketsPerDoubling);
  // Capped while still a double, because casting an infinite value to an integer is undefined.
  return static_cast<std::size_t>(std::min(index, static_cast<double>(kBuckets - 1)));
}

double LatencyHistogram::UpperEdgeMs(std::size_t bucket) {
  return std::exp2(static_cast<double>(bucket + 1) / kBucketsPerDoubling) / 1000;
}

void LatencyHistogram::Add(double ms) {
  // Negative values and NaN count as 0; one NaN would spoil the sum for good.
  if (!(ms >= 0)) ms = 0;
  ++buckets_[BucketOf(ms)];
  ++count_;
  sumMs_ += ms;
  maxMs_ = std::max(maxMs_, ms);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  for (std::size_t i = 0; i < kBuckets; ++i) buckets_[i] += other.buckets_[i];
  count_ += other.count_;
  sumMs_ += other.sumMs_;
  maxMs_ = std::max(maxMs_, other.maxMs_);
}

double LatencyHistogram::Percentile(double p) const {
  if (count_ == 0) return 0;
  // The rank counts from 1: of 10 samples, p 0.99 gives ceil(9.9), the tenth.
  const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(count_))));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    seen += buckets_[i];
    if (seen >= rank) return std::min(UpperEdgeMs(i), maxMs_);
  }
  return maxMs_;
}

nlohmann::json LatencyHistogram::ToJson() const {
  nlohmann::json buckets = nlohmann::json::array();
  for (std::size_t i = 0; i < kBuckets; ++i)
    if (buckets_[i]) buckets.push_back({i, buckets_[i]});
  return {{"count", count_}, {"sumMs", sumMs_}, {"maxMs", maxMs_}, {"buckets", buckets}};
}

bool LatencyHistogram::FromJson(const nlohmann::json& json, LatencyHistogram& out) {
  out = {};
  try {
    for (const auto& entry : json.at("buckets")) {
      const auto index = entry.at(0).get<std::size_t>();
      if (index >= kBuckets) return false;
      // An index listed twice adds up.
      out.buckets_[index] += entry.at(1).get<std::uint64_t>();
    }
    out.count_ = json.at("count").get<std::uint64_t>();
    out.sumMs_ = json.at("sumMs").get<double>();
    out.maxMs_ = json.at("maxMs").get<double>();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  std::uint64_t total = 0;
  for (auto n : out.buckets_) total += n;
  return total == out.count_;
}

}  // namespace Holmfast::bots
