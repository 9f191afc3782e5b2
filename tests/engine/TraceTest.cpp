// The frame trace: spans recorded only while it is on, on the threads that
// ran them, nested as they ran, and written as trace-event JSON; an
// engine frame on the manual clock is its phases, one span each.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/io/Files.h"
#include "support/ClientFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

class TraceTest : public testing_support::ClientFixture {
 protected:
  // Recording is static state, so it is switched off even when a test leaves early on a failed
  // assertion.
  void TearDown() override { engine::Trace::Stop(); }

  // The spans written, in the order of the file.
  json Spans() {
    std::string error;
    EXPECT_TRUE(engine::Trace::Write(dir / "trace.json", &error)) << error;
    json all = json::parse(*engine::files::ReadText(dir / "trace.json"));
    json spans = json::array();
    // "X" marks a complete span with a start and a duration. Other events, such as the "M" ones
    // that name threads, are left out.
    for (auto& event : all["traceEvents"])
      if (event["ph"] == "X") spans.push_back(event);
    return spans;
  }

  static std::vector<std::string> Names(const json& spans) {
    std::vector<std::string> names;
    for (auto& span : spans) names.push_back(span["name"]);
    return names;
  }

  testing_support::TempDir dir;
};

TEST_F(TraceTest, OnlyWhatRunsWhileItIsOnIsWritten) {
  { engine::TraceSpan before("before", "test"); }
  engine::Trace::Start();
  {
    // Locals are destroyed in reverse order, so inner ends first and comes first in the file. The
    // quotes and the line break in the detail must be escaped for the JSON to parse.
    engine::TraceSpan outer("outer", "test", "a \"quoted\"\nline");
    engine::TraceSpan inner("inner", "test");
  }
  engine::Trace::Stop();
  { engine::TraceSpan after("after", "test"); }

  const json spans = Spans();
  ASSERT_EQ(Names(spans), (std::vector<std::string>{"inner", "outer"})) << "a span is written when it ends";
  const json& inner = spans[0];
  const json& outer = spans[1];
  EXPECT_EQ(outer["cat"], "test");
  EXPECT_EQ(outer["args"]["detail"], "a \"quoted\"\nline");
  EXPECT_FALSE(inner.contains("args"));
  EXPECT_EQ(inner["tid"], outer["tid"]);
  EXPECT_GE(inner["ts"].get<double>(), outer["ts"].get<double>());
  // Times in the trace-event format are microseconds, so the slack for rounding is one nanosecond.
  EXPECT_LE(inner["ts"].get<double>() + inner["dur"].get<double>(),
            outer["ts"].get<double>() + outer["dur"].get<double>() + 0.001);

  // Starting again drops the spans of the earlier recording; without that, inner and outer would
  // still be written.
  engine::Trace::Start();
  EXPECT_TRUE(Spans().empty()) << "a new trace starts from nothing";
}

TEST_F(TraceTest, EachThreadIsItsOwnTrackUnderItsName) {
  engine::Trace::Start();
  engine::Trace::NameThisThread("main");
  { engine::TraceSpan here("here", "test"); }
  // The thread has ended before the trace is written, so its name and its span must outlast it.
  std::thread([] {
    engine::Trace::NameThisThread("helper");
    engine::TraceSpan there("there", "test");
  }).join();
  std::string error;
  ASSERT_TRUE(engine::Trace::Write(dir / "trace.json", &error)) << error;
  const json all = json::parse(*engine::files::ReadText(dir / "trace.json"));
  std::map<std::string, int> threadOf;
  std::map<int, std::string> nameOf;
  for (auto& event : all["traceEvents"]) {
    // A thread's name comes in an event of its own and is tied to the spans by the tid, so two
    // maps are filled whatever the order of events.
    if (event["ph"] == "M") nameOf[event["tid"]] = event["args"]["name"];
    if (event["ph"] == "X") threadOf[event["name"]] = event["tid"];
  }
  EXPECT_EQ(nameOf[threadOf["here"]], "main");
  EXPECT_EQ(nameOf[threadOf["there"]], "helper");
}

TEST_F(TraceTest, AFrameIsItsPhasesInOrder) {
  auto clockOwner = std::make_unique<engine::ManualClock>();
  // The engine takes ownership of the clock; this pointer stays usable as long as the engine
  // lives.
  auto* clock = clockOwner.get();
  // A variable called engine does not get in the way of engine::Trace below, since a name before
  // :: is looked up only among namespaces and types.
  engine::Engine engine(std::move(clockOwner));
  engine::Trace::Start();
  clock->Advance(1.0 / 30);
  engine.Tick();
  engine::Trace::Stop();
  // The span "frame" encloses the phases, so it ends, and is written, last.
  EXPECT_EQ(Names(Spans()), (std::vector<std::string>{"start", "fixed update", "update", "animation", "late update",
                                                      "gui", "end of frame", "frame"}));
}

TEST_F(TraceTest, TheLastFrameIsItsPartsInTheOrderTheyBegan) {
  auto clockOwner = std::make_unique<engine::ManualClock>();
  auto* clock = clockOwner.get();
  engine::Engine engine(std::move(clockOwner));
  engine::Trace::Start();
  EXPECT_TRUE(engine::Trace::LastFrame().empty()) << "no frame yet";
  // Two frames run so that a count of 1 for each part shows that the first frame is not added in.
  for (int frame = 0; frame < 2; ++frame) {
    clock->Advance(1.0 / 30);
    engine.Tick();
  }
  { engine::TraceSpan after("after the frame", "test"); }
  const auto parts = engine::Trace::LastFrame();
  std::vector<std::string> names;
  double inside = 0;
  for (const auto& part : parts) {
    names.push_back(part.name);
    // The frame's own span covers the others and would double the sum.
    if (part.name != "frame") inside += part.milliseconds;
    EXPECT_EQ(part.count, 1) << part.name << ": one of each in the last frame";
  }
  // Here the order is by beginning, so "frame" comes first, unlike in the written file. The span
  // recorded after the tick is not part of the frame and does not appear.
  EXPECT_EQ(names, (std::vector<std::string>{"frame", "start", "fixed update", "update", "animation", "late update",
                                             "gui", "end of frame"}));
  EXPECT_LE(inside, parts.front().milliseconds + 1e-6) << "the parts lie within their frame";
}

TEST_F(TraceTest, AFileThatCannotBeWrittenIsAnError) {
  engine::Trace::Start();
  std::string error;
  // The folder does not exist and Write does not create it; the failure is returned with a message
  // that names the path.
  EXPECT_FALSE(engine::Trace::Write(dir / "no/such/folder/trace.json", &error));
  EXPECT_EQ(error, "cannot write the trace " + (dir / "no/such/folder/trace.json"));
}

}  // namespace
