// holmfast-bots: load bots against a game server (see docs/bots.md). Runs a
// built game's own scripts in many clients without a display, a bot script
// playing each, and reports what they met; `merge` adds shard reports up.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/DescriptorLimit.h"
#include "common/Usage.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "tools/bots/BotReport.h"
#include "tools/bots/BotRunner.h"

namespace {

namespace fs = std::filesystem;
using Holmfast::bots::BotReport;
using Holmfast::bots::BotRunner;
using Holmfast::bots::Progress;
using Holmfast::bots::RunOptions;
using Holmfast::bots::Thresholds;

// 2 is left out of these codes because ParseCommandLine returns it for a usage error, so a calling
// script can tell a mistyped option from a limit that broke.
constexpr int kExitHeld = 0;
constexpr int kExitBroken = 1;  // a threshold did not hold
constexpr int kExitFailed = 3;  // nothing to measure: a file could not be read or written

// Set by the SIGINT and SIGTERM handlers and read by ProgressLine, which passes it on to the
// runner. The handlers do no more than store a flag, since very little else may be done inside a
// signal handler.
std::atomic<bool> stopRequested{false};

// Filled by the command line for a run and for `merge` alike. maxP99 and maxMemoryMiB hold what
// the user typed until ParseLimits turns them into limits; --max-errors is written into limits
// directly.
struct Outputs {
  std::string reportPath;  // the JSON report, if asked for
  std::vector<std::string> maxP99;  // TYPE=MS
  double maxMemoryMiB = 0;
  Thresholds limits;
};

// Called for the program and again for `merge`, both times with the same Outputs, so it does not
// matter which of the two an option was given to. CLI11 keeps references to these fields, so `out`
// must outlive the parse.
void AddOutputOptions(CLI::App& app, Outputs& out) {
  app.add_option("--report", out.reportPath, "write the report as JSON to FILE");
  app.add_option("--max-errors", out.limits.maxErrors, "fail (exit 1) with more than N errors");
  // A vector option would otherwise take every word that follows it: in `merge --max-p99 login=200
  // a.json` it would swallow the report's name. With one value each, several limits are given by
  // repeating the option.
  app.add_option("--max-p99", out.maxP99, "fail (exit 1) when the p99 of TYPE is above MS, or none was marked")
      ->type_name("TYPE=MS")
      ->allow_extra_args(false);
  app.add_option("--max-memory-per-bot", out.maxMemoryMiB, "fail (exit 1) above MiB of memory per bot");
}

// --max-p99 login=200 into the limits; throws CLI::ValidationError.
void ParseLimits(Outputs& out) {
  // A TYPE given twice keeps the last value, since each item overwrites its map entry.
  for (const std::string& item : out.maxP99) {
    const auto eq = item.find('=');
    double ms = 0;
    std::istringstream number(eq == std::string::npos ? "" : item.substr(eq + 1));
    // "login=200" splits at 5 into "login" and 200. Refused are an empty TYPE, a missing "=", a
    // missing or negative number, and "login=200ms", where reading stops before the end of the
    // text.
    if (eq == 0 || eq == std::string::npos || !(number >> ms) || !number.eof() || ms < 0)
      throw CLI::ValidationError("--max-p99", "wants TYPE=MS, not \"" + item + "\"");
    out.limits.maxP99Ms[item.substr(0, eq)] = ms;
  }
  // The option counts in MiB, the limit in bytes: 64 becomes 67108864.
  out.limits.maxMemoryPerBotBytes = out.maxMemoryMiB * 1024 * 1024;
}

// The report as a table, as JSON if asked for, and the limits it broke.
int Conclude(const BotReport& report, const Outputs& out) {
  // Printed before anything that can fail, so the figures of a long run are still on the terminal
  // when the JSON cannot be written.
  std::cout << report.Table() << std::flush;
  if (!out.reportPath.empty()) {
    try {
      engine::files::WriteAtomic(out.reportPath, report.ToJson().dump(2) + "\n");
    } catch (const std::exception& e) {
      std::cerr << "holmfast-bots: cannot write " << out.reportPath << ": " << e.what() << std::endl;
      // The limits are not looked at in this case: a report that was asked for and is not there
      // outranks whether they held.
      return kExitFailed;
    }
  }
  const auto broken = Holmfast::bots::Violations(report, out.limits);
  // Broken limits go to stderr, one a line, so that stdout holds the table alone.
  for (const auto& line : broken) std::cerr << "holmfast-bots: " << line << std::endl;
  return broken.empty() ? kExitHeld : kExitBroken;
}

// "I/N" with 0 <= I < N.
std::pair<std::uint64_t, std::uint64_t> ParseShard(const std::string& text) {
  // "2/8" gives i = 2 and n = 8. "8/8" is refused because slices count from 0, and so is "0/0",
  // which has no slice to run.
  const auto slash = text.find('/');
  std::uint64_t i = 0, n = 0;
  std::istringstream a(text.substr(0, slash)), b(slash == std::string::npos ? "" : text.substr(slash + 1));
  if (slash == std::string::npos || !(a >> i) || !a.eof() || !(b >> n) || !b.eof() || n == 0 || i >= n)
    throw CLI::ValidationError("--shard", "wants I/N with 0 <= I < N, not \"" + text + "\"");
  return {i, n};
}

// HOST:PORT.
void ParseServer(const std::string& text, Holmfast::bots::BotSettings& bot) {
  // Split at the last colon, so a host with colons of its own stays whole: "::1:7000" is host
  // "::1" and port 7000.
  const auto colon = text.rfind(':');
  int port = -1;
  std::istringstream number(colon == std::string::npos ? "" : text.substr(colon + 1));
  // The port is read as an int so that 70000 is seen and refused here; the cast below would wrap
  // it to 4464.
  if (colon == 0 || colon == std::string::npos || !(number >> port) || !number.eof() || port < 1 || port > 65535)
    throw CLI::ValidationError("--server", "wants HOST:PORT, not \"" + text + "\"");
  bot.host = text.substr(0, colon);
  bot.port = static_cast<std::uint16_t>(port);
}

// "12.0 s  bots 200/200 started, 200 running, 198 connected  out 210/s  in 4012/s
// errors 0", over itself on a terminal.
class ProgressLine {
 public:
  void operator()(const Progress& p) {
    // Comes before the early return below, so a stop request gets through even when stderr is no
    // terminal and no line is drawn.
    if (stopRequested) runner->Stop();
    // Rates cover the time since the last line drawn: 2000 more messages in 0.5 s show as 4000/s.
    // A step of 0 s is skipped, as it would divide by zero.
    const double dt = p.seconds - last_.seconds;
    if (!isatty(STDERR_FILENO) || dt <= 0) return;
    const auto rate = [&](std::uint64_t now, std::uint64_t before) { return static_cast<double>(now - before) / dt; };
    // The carriage return draws over the previous line, and the spaces at the end cover what a
    // slightly longer one left behind.
    std::cerr << fmt::format(
                     "\r{0:6.1f} s  bots {1}/{2} started, {3} running, {4} connected  out {5:.0f}/s  in {6:.0f}/s  "
                     "errors {7}   ",
                     p.seconds, p.started, p.bots, p.running, p.connected, rate(p.messagesOut, last_.messagesOut),
                     rate(p.messagesIn, last_.messagesIn), p.errors)
              << std::flush;
    last_ = p;
    shown_ = true;
  }
  // Ends the line drawn last, so that the report's table starts on a line of its own. Nothing is
  // printed when no line was drawn.
  ~ProgressLine() {
    if (shown_) std::cerr << std::endl;
  }
  // Not owned. Run sets it before the bots start, because the call operator follows it without a
  // check once a stop is requested.
  BotRunner* runner = nullptr;

 private:
  Progress last_;
  bool shown_ = false;
};

// Takes its options by value, as it completes them here: the script's text and name, the absolute
// package path and the data root.
int Run(RunOptions options, const std::string& script, Outputs& out) {
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << "holmfast-bots: cannot read the bot script " << script << std::endl;
    return kExitFailed;
  }
  options.bot.script.assign(std::istreambuf_iterator<char>(in), {});
  options.bot.scriptName = fs::path(script).filename().string();
  options.bot.package = fs::absolute(options.bot.package).lexically_normal().string();
  if (!fs::is_directory(options.bot.package)) {
    std::cerr << "holmfast-bots: no package at " << options.bot.package << std::endl;
    return kExitFailed;
  }
  // The bots' data folders, gone with the run.
  const fs::path data = fs::temp_directory_path() / fmt::format("holmfast-bots-{0}", getpid());
  // The process id in the name keeps shards apart that run on one machine at the same time.
  options.bot.dataRoot = data.string();
  holmfast_app::RaiseDescriptorLimit();
  // What the connections' threads log outside every bot would fill the
  // terminal; each bot counts its own errors.
  engine::Log::SetConsoleEnabled(false);
  std::signal(SIGINT, [](int) { stopRequested = true; });
  std::signal(SIGTERM, [](int) { stopRequested = true; });
  // Declared outside the block so that it outlives the runner, which is gone before the data
  // folders are removed.
  BotReport report;
  {
    BotRunner runner(options);
    // Declared after the runner and so destroyed before it, which keeps the pointer to the runner
    // valid for the line's whole life.
    ProgressLine line;
    line.runner = &runner;
    // std::ref keeps the calls on this one object. A copy would have its own last_ and shown_, and
    // this one's destructor would not know that a line was drawn.
    report = runner.Run(std::ref(line));
  }
  std::error_code ignored;
  // The error code keeps a failed clean-up from throwing, which would lose the report of a
  // finished run.
  fs::remove_all(data, ignored);
  return Conclude(report, out);
}

// The limits are judged on the merged report, not on each shard's. One unreadable input ends the
// merge with exit 3 and no total, since a sum short of a shard would look like a whole run.
int Merge(const std::vector<std::string>& inputs, const Outputs& out) {
  BotReport merged;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::ifstream in(inputs[i], std::ios::binary);
    BotReport shard;
    std::string error;
    // With exceptions off, bad JSON comes back as a discarded value, so a file that did not open,
    // broken text and JSON of another shape all end in the one message below.
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!in.is_open() || json.is_discarded() || !BotReport::FromJson(json, shard, &error)) {
      std::cerr << fmt::format("holmfast-bots: {0} is not a report{1}\n", inputs[i],
                               error.empty() ? "" : ": " + error);
      return kExitFailed;
    }
    // The first shard is taken as it is, so the total starts from a real report and not from the
    // defaults of an empty one.
    if (i == 0)
      merged = shard;
    else
      merged.Merge(shard);
  }
  return Conclude(merged, out);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"holmfast-bots: many clients of a built game in one process, each played by a bot script,\n"
               "against a game server; a report of what they met, and an exit status saying whether\n"
               "the limits given held."};
  app.name("holmfast-bots");
  RunOptions options;
  // "0/1" is the one slice that holds every bot, so a run without --shard goes through the same
  // parser.
  std::string server, script, shard = "0/1";
  Outputs out;
  app.add_option("--package", options.bot.package, "the built game's folder")->check(CLI::ExistingDirectory);
  app.add_option("--server", server, "the game server, HOST:PORT");
  app.add_option("--bot", script, "the bot script that plays each client")->check(CLI::ExistingFile);
  app.add_option("--count", options.bot.count, "bots in the whole run, all shards")->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--ramp", options.ramp, "bots started a second, all shards together (0: all at once)")
      ->capture_default_str()->check(CLI::NonNegativeNumber);
  app.add_option("--duration", options.durationSeconds, "seconds the run lasts at most")->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--seed", options.bot.seed, "the run's seed; each bot's bot.seed follows from it and its id")
      ->capture_default_str();
  app.add_option("--threads", options.threads, "threads the bots run on (0: one per core)")->capture_default_str();
  app.add_option("--fps", options.frameRate, "frames a second each bot runs")->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--shard", shard, "run the I-th of N slices of the bots (ids, seeds and ramp share)")
      ->capture_default_str();
  AddOutputOptions(app, out);
  std::vector<std::string> inputs;
  auto* merge = app.add_subcommand("merge", "add shard reports up into the report of one run");
  merge->add_option("reports", inputs, "the shards' JSON reports")->required()->check(CLI::ExistingFile);
  AddOutputOptions(*merge, out);
  // Runs inside the parse, so what ParseLimits, ParseServer and ParseShard throw is handled as a
  // usage error with exit 2. The limits come first because `merge` uses them too.
  app.callback([&] {
    ParseLimits(out);
    if (*merge) return;
    // These three are not marked as required where they are declared, because `merge` must parse
    // without them.
    for (const char* needed : {"--package", "--server", "--bot"})
      if (!*app.get_option(needed)) throw CLI::RequiredError(needed);
    ParseServer(server, options.bot);
    std::tie(options.shardIndex, options.shardCount) = ParseShard(shard);
  });
  if (auto exitCode = holmfast_app::ParseCommandLine(app, argc, argv)) return *exitCode;
  return *merge ? Merge(inputs, out) : Run(options, script, out);
}
