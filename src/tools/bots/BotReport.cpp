/*
 * Holds the arithmetic of a run's results: adding reports up, turning them into JSON and back,
 * printing them and checking them against limits. Counts and histograms are the stored state,
 * while the per-bot figures and percentiles are worked out from them whenever needed. That is why
 * Merge touches only stored fields and FromJson skips the derived ones that ToJson writes. Table
 * and Violations read a finished report and change nothing.
 */
#include "tools/bots/BotReport.h"

#include <fmt/format.h>

#include <algorithm>

namespace Holmfast::bots {

std::uint64_t BotReport::ErrorCount() const {
  std::uint64_t n = 0;
  for (const auto& [kind, count] : errors) n += count;
  return n;
}

// Adds `other` into this report, field by field. A default report already counts one shard, so
// merging into one leaves `shards` one too high unless the caller sets it.
void BotReport::Merge(const BotReport& other) {
  bots += other.bots;
  finished += other.finished;
  connects += other.connects;
  reconnects += other.reconnects;
  disconnects += other.disconnects;
  for (const auto& [id, counts] : other.messages) {
    // operator[] starts an id not met before at zero, so ids only one side has are kept.
    messages[id].out += counts.out;
    messages[id].in += counts.in;
  }
  for (const auto& [type, histogram] : other.latency) latency[type].Merge(histogram);
  for (const auto& [kind, count] : other.errors) errors[kind] += count;
  // Shards count as running side by side, so 60 s merged with 62 s gives 62 s, not 122 s. CPU time
  // and memory are sums, which keeps their division by the summed bots right.
  seconds = std::max(seconds, other.seconds);
  cpuSeconds += other.cpuSeconds;
  memoryBytes += other.memoryBytes;
  shards += other.shards;
}

nlohmann::json BotReport::ToJson() const {
  nlohmann::json messageRows = nlohmann::json::object();
  // JSON object keys are strings, so the numeric id becomes text here and FromJson turns it back
  // with stoi.
  for (const auto& [id, counts] : messages) messageRows[std::to_string(id)] = {{"out", counts.out}, {"in", counts.in}};
  nlohmann::json latencyRows = nlohmann::json::object();
  for (const auto& [type, h] : latency) {
    auto row = h.ToJson();
    // The percentiles are for whoever reads the file. FromJson rebuilds the histogram from its
    // buckets and never looks at them, so they can't disagree after a merge.
    row["p50Ms"] = h.Percentile(0.50);
    row["p90Ms"] = h.Percentile(0.90);
    row["p99Ms"] = h.Percentile(0.99);
    latencyRows[type] = row;
  }
  // FromJson demands this format, version and bucketsPerDoubling, so a change to any of them makes
  // it refuse reports written before.
  return {{"format", "holmfast-bots report"},
          {"version", 1},
          {"histogram", {{"unit", "us"}, {"bucketsPerDoubling", LatencyHistogram::kBucketsPerDoubling},
                         {"upperEdge", "2^((i+1)/8)"}}},
          {"shards", shards},
          {"bots", bots},
          {"finished", finished},
          {"connects", connects},
          {"reconnects", reconnects},
          {"disconnects", disconnects},
          {"messages", messageRows},
          {"latency", latencyRows},
          {"errors", errors},
          {"seconds", seconds},
          {"cpuSeconds", cpuSeconds},
          {"memoryBytes", memoryBytes},
          {"cpuSecondsPerBot", CpuPerBot()},
          {"memoryBytesPerBot", MemoryPerBot()}};
}

// Clears `out` first and fills it in order, so after a false return it may hold part of the report
// and must not be used. `error` may be null.
bool BotReport::FromJson(const nlohmann::json& json, BotReport& out, std::string* error) {
  out = {};
  try {
    // at() throws when the key is absent or `json` is no object, and the catch below turns that
    // into a false return.
    if (json.at("format") != "holmfast-bots report" || json.at("version") != 1) {
      if (error) *error = "not a holmfast-bots report of version 1";
      return false;
    }
    // A bucket is stored by index alone, and the same index means another latency under other
    // edges, so such counts could not be merged.
    if (json.at("histogram").at("bucketsPerDoubling") != LatencyHistogram::kBucketsPerDoubling) {
      if (error) *error = "its histograms have other bucket edges";
      return false;
    }
    json.at("shards").get_to(out.shards);
    json.at("bots").get_to(out.bots);
    json.at("finished").get_to(out.finished);
    json.at("connects").get_to(out.connects);
    json.at("reconnects").get_to(out.reconnects);
    json.at("disconnects").get_to(out.disconnects);
    for (const auto& [id, row] : json.at("messages").items())
      out.messages[std::stoi(id)] = {row.at("out").get<std::uint64_t>(), row.at("in").get<std::uint64_t>()};
    for (const auto& [type, row] : json.at("latency").items())
      if (!LatencyHistogram::FromJson(row, out.latency[type])) {
        if (error) *error = "the latency histogram of " + type + " does not add up";
        return false;
      }
    json.at("errors").get_to(out.errors);
    json.at("seconds").get_to(out.seconds);
    json.at("cpuSeconds").get_to(out.cpuSeconds);
    json.at("memoryBytes").get_to(out.memoryBytes);
  } catch (const std::exception& e) {
    // Besides the JSON library's errors this takes in what stoi throws for a message id that is no
    // number or too large for an int.
    if (error) *error = e.what();
    return false;
  }
  return true;
}

std::string BotReport::Table() const {
  std::string out = fmt::format(
      "bots {0} ({1} finished) in {2:.1f} s{3}\n"
      "connects {4}, reconnects {5}, disconnects {6}, errors {7}\n"
      "cpu {8:.3f} s per bot, memory {9:.2f} MiB per bot\n",
      bots, finished, seconds, shards > 1 ? fmt::format(", {0} shards", shards) : "", connects, reconnects,
      disconnects, ErrorCount(), CpuPerBot(), MemoryPerBot() / (1024 * 1024));
  // A section's heading is printed only when it has rows, so a run without messages, latencies or
  // errors shows just the totals.
  if (!messages.empty()) out += fmt::format("\n{0:>8} {1:>12} {2:>12}\n", "message", "out", "in");
  for (const auto& [id, counts] : messages) out += fmt::format("{0:>8} {1:>12} {2:>12}\n", id, counts.out, counts.in);
  if (!latency.empty())
    out += fmt::format("\n{0:<16} {1:>9} {2:>9} {3:>9} {4:>9} {5:>9}\n", "request", "count", "p50 ms", "p90 ms",
                       "p99 ms", "max ms");
  for (const auto& [type, h] : latency)
    out += fmt::format("{0:<16} {1:>9} {2:>9.2f} {3:>9.2f} {4:>9.2f} {5:>9.2f}\n", type, h.count(), h.Percentile(0.5),
                       h.Percentile(0.9), h.Percentile(0.99), h.maxMs());
  if (!errors.empty()) out += "\nerrors\n";
  for (const auto& [kind, count] : errors) out += fmt::format("{0:>8}  {1}\n", count, kind);
  return out;
}

std::vector<std::string> Violations(const BotReport& report, const Thresholds& limits) {
  std::vector<std::string> out;
  // The sign is tested before the cast, as -1 would turn into a huge unsigned number. A limit of 0
  // allows no error at all.
  if (limits.maxErrors >= 0 && report.ErrorCount() > static_cast<std::uint64_t>(limits.maxErrors))
    out.push_back(fmt::format("{0} errors, at most {1} allowed", report.ErrorCount(), limits.maxErrors));
  for (const auto& [type, limit] : limits.maxP99Ms) {
    // A limit on a type nobody marked counts as broken, so a misspelt type or a script that never
    // got that far can't pass unnoticed.
    auto it = report.latency.find(type);
    if (it == report.latency.end() || it->second.count() == 0)
      out.push_back(fmt::format("no {0} was marked, so its p99 is unknown", type));
    else if (const double p99 = it->second.Percentile(0.99); p99 > limit)
      out.push_back(fmt::format("p99 of {0} is {1:.2f} ms, at most {2} ms allowed", type, p99, limit));
  }
  // A value equal to the limit still holds. With no bots the memory per bot is 0, which breaks no
  // limit.
  if (limits.maxMemoryPerBotBytes > 0 && report.MemoryPerBot() > limits.maxMemoryPerBotBytes)
    out.push_back(fmt::format("{0:.2f} MiB of memory per bot, at most {1:.2f} MiB allowed",
                              report.MemoryPerBot() / (1024 * 1024), limits.maxMemoryPerBotBytes / (1024 * 1024)));
  return out;
}

}  // namespace Holmfast::bots
