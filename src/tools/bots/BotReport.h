#pragma once
// What a run of bots measured, in a form that adds up: a shard's report
// merged with the others' is the report of one run of all their bots
// (counts add, histograms merge bucket by bucket). Written as JSON
// ("holmfast-bots report", version 1) and as a table for a terminal.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/bots/LatencyHistogram.h"

namespace Holmfast::bots {

struct MessageCounts {
  std::uint64_t out = 0;  // sent by the bots' scripts
  std::uint64_t in = 0;   // handed to the bots' scripts
  bool operator==(const MessageCounts&) const = default;
};

struct BotReport {
  std::uint64_t bots = 0;      // bots started
  std::uint64_t finished = 0;  // bots whose script called bot.Done()
  std::uint64_t connects = 0;      // first connects that succeeded
  std::uint64_t reconnects = 0;    // reconnects that succeeded
  std::uint64_t disconnects = 0;   // connections lost (states 6 to 10)
  std::map<int, MessageCounts> messages;             // by message id
  std::map<std::string, LatencyHistogram, std::less<>> latency;   // by the request type scripts mark
  std::map<std::string, std::uint64_t, std::less<>> errors;       // by kind
  double seconds = 0;          // the longest shard's run, wall time
  double cpuSeconds = 0;       // spent stepping the bots, all threads
  double memoryBytes = 0;      // resident memory the bots added to their processes, at its peak
  std::uint64_t shards = 1;

  std::uint64_t ErrorCount() const;
  double CpuPerBot() const { return bots ? cpuSeconds / static_cast<double>(bots) : 0; }
  double MemoryPerBot() const { return bots ? memoryBytes / static_cast<double>(bots) : 0; }

  void Merge(const BotReport& other);

  nlohmann::json ToJson() const;
  // False, with the reason in *error, for JSON that is not such a report.
  static bool FromJson(const nlohmann::json& json, BotReport& out, std::string* error);
  // The report as text: the totals, then a row per message id and per request type.
  std::string Table() const;

  bool operator==(const BotReport&) const = default;
};

// Limits a run must keep for its exit status to say it held.
struct Thresholds {
  std::int64_t maxErrors = -1;                // -1: no limit
  std::map<std::string, double> maxP99Ms;     // by request type
  double maxMemoryPerBotBytes = 0;            // 0: no limit
};

// One line per limit the report broke; none when every one held.
std::vector<std::string> Violations(const BotReport& report, const Thresholds& limits);

}  // namespace Holmfast::bots
