// Load bots against the real demo game server on loopback: whole clients
// of a package built by the pack code, played by real bot scripts (the one
// docs/bots.md shows among them), on a pool of threads in the test's
// process; and the program itself, whose shard reports merge into the
// report of one run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <thread>

#include "codec/Chlxor.h"
#include "script/ScriptBundles.h"
#include "support/DocBlocks.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/bots/BotReport.h"
#include "tools/bots/BotRunner.h"
#include "tools/bots/LatencyHistogram.h"
#include "tools/server/DemoGameServer.h"

namespace {

using Holmfast::DemoGameServer;
using Holmfast::bots::BotReport;
using Holmfast::bots::BotRunner;
using Holmfast::bots::LatencyHistogram;
using Holmfast::bots::RunOptions;
using testing_support::TempDir;

const std::string kBenchBots = HOLMFAST_SOURCE_DIR "/bench/bots";

// A test game that echoes: each bot sends seed-many (1 to 3) messages 1001,
// one after the other's echo, marks each, and leaves. What a run counts
// follows from the bots' ids and seeds alone.
const char* kEchoBot = R"(
local lobby = require("network/lobby")
local left = bot.seed % 3 + 1
local function ask()
  bot.Begin("echo")
  local buffer = Holmfast.ByteBuffer.New()
  buffer:WriteUShort(1001)
  buffer:WriteInt(bot.id)
  Holmfast.LuaHelper.GetNetManager():SendMessage(buffer)
end
local game = networkmgr.OnSocket
function networkmgr.OnSocket(pid, buffer)
  if pid ~= 1001 then return game(pid, buffer) end
  bot.End("echo")
  left = left - 1
  if left == 0 then return bot.Done() end
  ask()
end
lobby.connect(bot.host, bot.port, ask)
)";

// The lobby game of bench/bots, packed by the pack code as a package.
class BotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("game/StreamingAssets/version.json", "{\"version\":\"1.0.0\"}\n");
    Holmfast::ScriptBundles::Pack(kBenchBots + "/lobby", dir / "game/StreamingAssets/lua");
    Holmfast::Chlxor::Init();
    std::string error;
    ASSERT_TRUE(server.server().Start(&error)) << error;
  }

  RunOptions Options(const std::string& script, std::uint64_t count) {
    RunOptions options;
    options.bot.package = dir / "game";
    options.bot.dataRoot = dir / "data";
    options.bot.port = server.server().port();
    options.bot.script = script;
    options.bot.count = count;
    options.ramp = 100;
    options.durationSeconds = 120;  // a bound: every case's bots end by themselves
    options.threads = 2;
    return options;
  }

  // Waits, with a generous bound, for `done`.
  static bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }

  static std::uint64_t Out(const BotReport& report) {
    return std::accumulate(report.messages.begin(), report.messages.end(), std::uint64_t{0},
                           [](std::uint64_t n, const auto& row) { return n + row.second.out; });
  }

  TempDir dir;
  DemoGameServer server;
};

TEST_F(BotsTest, FiftyBotsOfTheDocumentedScriptLogInChatAndLeave) {
  const std::string script = testing_support::CodeBlockOf(HOLMFAST_SOURCE_DIR "/docs/bots.md", "## The bot script API", "lua");
  const BotReport report = BotRunner(Options(script, 50)).Run();

  EXPECT_EQ(report.bots, 50u);
  EXPECT_EQ(report.finished, 50u);
  EXPECT_EQ(report.errors, (decltype(report.errors){})) << report.Table();
  EXPECT_EQ(report.connects, 50u);
  EXPECT_EQ(report.messages.at(DemoGameServer::kLoginRequest).out, 50u);
  EXPECT_EQ(report.messages.at(DemoGameServer::kChatSend).out, 150u);
  EXPECT_EQ(report.messages.at(DemoGameServer::kLoginReply).in, 50u);
  ASSERT_EQ(report.latency.count("login"), 1u);
  EXPECT_EQ(report.latency.at("login").count(), 50u);
  // Every message the bots sent is one the server saw, and no other.
  EXPECT_EQ(Out(report), server.server().FramesReceived());
  EXPECT_TRUE(Eventually([&] { return server.server().OpenConnections() == 0; })) << "every bot left";
  EXPECT_GT(report.cpuSeconds, 0);
}

TEST_F(BotsTest, ABotWhoseScriptRaisesIsReportedAndTheOthersGoOn) {
  const std::string script = "if bot.id == 3 then error('bot 3 gives up') end\n" + std::string(kEchoBot);
  const BotReport report = BotRunner(Options(script, 8)).Run();

  EXPECT_EQ(report.bots, 8u);
  EXPECT_EQ(report.finished, 7u);
  EXPECT_EQ(report.errors, (decltype(report.errors){{"bot script raised", 1}})) << report.Table();
  EXPECT_EQ(report.connects, 7u);
  EXPECT_EQ(report.messages.at(1001).out, report.messages.at(1001).in);
  EXPECT_EQ(report.latency.at("echo").count(), report.messages.at(1001).in);
}

TEST_F(BotsTest, BotsReconnectAsTheNetworkManagersPolicySaysWhenTheServerDropsThem) {
  // Logged in, each waits for its connection to come back, as the network
  // manager's reconnect policy brings it back, and leaves.
  const char* script = R"(
local lobby = require("network/lobby")
local ups = 0
lobby.connect(bot.host, bot.port, function()
  ups = ups + 1
  if ups == 1 then lobby.login("bot-" .. bot.id, function() end) else bot.Done() end
end)
)";
  // A server's close is no error of the client's; a frame shorter than its
  // header is one (the connection ends in state 7).
  const std::uint8_t kShortFrame[] = {0xE9, 0xC1, 0x02, 0x00, 0x00, 0x00};
  struct Case {
    const char* name;
    std::function<void(Holmfast::ReferenceServer&)> drop;
    decltype(BotReport::errors) errors;
  };
  const Case cases[] = {
      {"closed by the server", [](auto& server) { server.CloseAll(); }, {}},
      {"a malformed frame", [&](auto& server) { server.SendRawToAll({std::begin(kShortFrame), std::end(kShortFrame)}); },
       {{"connection lost: E_NWS_DISCONNECT_RECV_1", 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t acceptedBefore = server.server().AcceptedConnections();
    BotReport report;
    std::thread run([&] { report = BotRunner(Options(script, 20)).Run(); });
    const bool allIn = Eventually([&] { return server.Players() == 20; });
    c.drop(server.server());
    run.join();
    ASSERT_TRUE(allIn) << server.Players() << " players";

    EXPECT_EQ(report.finished, 20u);
    EXPECT_EQ(report.connects, 20u);
    EXPECT_EQ(report.disconnects, 20u);
    EXPECT_EQ(report.reconnects, 20u);
    EXPECT_EQ(server.server().AcceptedConnections() - acceptedBefore, 40u);
    EXPECT_EQ(report.errors, c.errors) << report.Table();
    EXPECT_TRUE(Eventually([&] { return server.Players() == 0; })) << "the bots have left";
  }
}

// What of a report follows from the bots alone, not from timing.
nlohmann::json Counted(const BotReport& report) {
  nlohmann::json json = report.ToJson();
  for (const char* timed : {"seconds", "cpuSeconds", "memoryBytes", "cpuSecondsPerBot", "memoryBytesPerBot", "shards"})
    json.erase(timed);
  for (auto& [type, row] : json["latency"].items()) row = row["count"];
  return json;
}

TEST_F(BotsTest, TwoShardProcessesMergeIntoTheReportOfOneRun) {
  const std::string bot = dir.Write("echo.lua", kEchoBot);
  auto run = [&](const std::string& shard, const std::string& report) {
    return std::vector<std::string>{HOLMFAST_BOTS, "--package", dir / "game", "--server",
                                    "127.0.0.1:" + std::to_string(server.server().port()), "--bot", bot,
                                    "--count", "13", "--ramp", "50", "--seed", "7", "--threads", "2",
                                    "--shard", shard, "--report", report, "--max-errors", "0"};
  };
  // The two shards at once, each with its output in a folder of its own.
  std::vector<testing_support::ProgramOutcome> shards(2);
  dir.Write("first/.keep", "");
  std::thread first([&] { shards[0] = testing_support::RunProgram(run("0/2", dir / "a.json"), dir / "first"); });
  shards[1] = testing_support::RunProgram(run("1/2", dir / "b.json"), dir.path());
  first.join();
  const auto whole = testing_support::RunProgram(run("0/1", dir / "whole.json"), dir.path());
  for (const auto& outcome : {shards[0], shards[1], whole}) ASSERT_EQ(outcome.code, 0) << outcome.out << outcome.err;
  const auto merged = testing_support::RunProgram(
      {HOLMFAST_BOTS, "merge", "--report", dir / "merged.json", dir / "a.json", dir / "b.json"}, dir.path());
  ASSERT_EQ(merged.code, 0) << merged.out << merged.err;

  BotReport a, b, one, both;
  std::string error;
  for (auto [file, report] : {std::pair{"a.json", &a}, {"b.json", &b}, {"whole.json", &one}, {"merged.json", &both}})
    ASSERT_TRUE(BotReport::FromJson(nlohmann::json::parse(dir.Read(file)), *report, &error)) << file << ": " << error;
  EXPECT_EQ(a.bots, 6u) << "ids 0 to 5";
  EXPECT_EQ(b.bots, 7u) << "ids 6 to 12";
  EXPECT_EQ(both.shards, 2u);
  EXPECT_EQ(Counted(both), Counted(one));
  EXPECT_EQ(both.latency.at("echo").count(), one.messages.at(1001).in);
  LatencyHistogram sum = a.latency.at("echo");
  sum.Merge(b.latency.at("echo"));
  EXPECT_EQ(both.latency.at("echo"), sum) << "the merge's histogram is the shards' added bucket by bucket";

  // The limits apply to the merge as to a run.
  const auto limited = testing_support::RunProgram(
      {HOLMFAST_BOTS, "merge", "--max-p99", "echo=0.0001", "--max-p99", "trade=50", dir / "a.json", dir / "b.json"},
      dir.path());
  EXPECT_EQ(limited.code, 1);
  EXPECT_NE(limited.err.find("p99 of echo is"), std::string::npos) << limited.err;
  EXPECT_NE(limited.err.find("no trade was marked"), std::string::npos) << limited.err;
}

TEST(LatencyHistogramTest, PercentilesOfAMergeAreThoseOfAllTheSamples) {
  // Two halves of one set of samples (ms), spread over six decades.
  std::vector<double> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(0.001 * std::pow(1.0139, i));
  LatencyHistogram all, odd, even;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    all.Add(samples[i]);
    (i % 2 ? odd : even).Add(samples[i]);
  }
  odd.Merge(even);
  EXPECT_EQ(odd.count(), all.count());
  for (double p : {0.5, 0.9, 0.99, 1.0}) {
    EXPECT_EQ(odd.Percentile(p), all.Percentile(p)) << p;
    const double exact = samples[static_cast<std::size_t>(std::ceil(p * 1000)) - 1];
    EXPECT_GE(all.Percentile(p), exact) << p;
    EXPECT_LE(all.Percentile(p), exact * 1.0906) << p << ": within a bucket's width";
  }
  EXPECT_EQ(all.Percentile(1.0), all.maxMs());

  LatencyHistogram back;
  ASSERT_TRUE(LatencyHistogram::FromJson(all.ToJson(), back));
  EXPECT_EQ(back, all);
  nlohmann::json broken = all.ToJson();
  broken["count"] = all.count() + 1;
  EXPECT_FALSE(LatencyHistogram::FromJson(broken, back)) << "buckets that do not add up to the count";
}

}  // namespace
