// The typed Java bridge against the desktop stand-in, and JavaHelper's
// class and singleton caches over it.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "device/JavaHelper.h"
#include "engine/device/JavaStandIn.h"
#include "support/ClientFixture.h"

namespace {

using engine::JavaBridge;
using engine::JavaError;
using engine::JavaRef;
using engine::JavaStandIn;
using engine::JavaValue;
using Holmfast::JavaHelper;
using Kind = JavaStandIn::Kind;

JavaStandIn& standIn() { return JavaBridge::standIn(); }

// Each case a fresh client, with a stand-in that has recorded nothing.
using JavaBridgeTest = testing_support::ClientFixture;
using JavaHelperTest = testing_support::ClientFixture;

// The member defaults to empty because a class lookup is recorded without one, so
// Count(Kind::FindClass, "a.Sdk") counts lookups of that class.
int Count(Kind kind, const std::string& className, const std::string& member = "") {
  int n = 0;
  // The comparison chain gives a bool, which adds 1 for a matching record and 0 otherwise.
  for (auto& r : standIn().records()) n += r.kind == kind && r.className == className && r.member == member;
  return n;
}

TEST_F(JavaBridgeTest, TypedResultsConvertBetweenNumberKindsOnly) {
  // An answer is stored under class and member, not under the way it is read: the static and
  // instance calls and field reads below all draw on these four.
  standIn().SetAnswer("a.B", "count", std::int64_t{7});
  standIn().SetAnswer("a.B", "ratio", 0.25f);
  standIn().SetAnswer("a.B", "name", std::string("bee"));
  standIn().SetAnswer("a.B", "ready", true);
  JavaRef b = JavaBridge::FindClass("a.B");
  EXPECT_EQ(JavaBridge::CallStatic<std::int32_t>(b, "count"), 7);
  EXPECT_EQ(JavaBridge::CallStatic<std::int64_t>(b, "count"), 7);
  EXPECT_FLOAT_EQ(JavaBridge::CallStatic<float>(b, "count"), 7.0f);
  EXPECT_EQ(JavaBridge::GetStatic<std::int32_t>(b, "ratio"), 0) << "a float read as an int truncates, as Java's cast does";
  EXPECT_EQ(JavaBridge::Call<std::string>(b, "name"), "bee");
  EXPECT_TRUE(JavaBridge::Get<bool>(b, "ready"));
  // Outside the number kinds nothing is converted: a number is no bool, a bool no string and a
  // string no object, so each of these throws instead of giving a default.
  EXPECT_THROW(JavaBridge::CallStatic<bool>(b, "count"), JavaError);
  EXPECT_THROW(JavaBridge::CallStatic<std::string>(b, "ready"), JavaError);
  EXPECT_THROW(JavaBridge::CallStatic<JavaRef>(b, "name"), JavaError);
  JavaBridge::CallStatic(b, "name");  // a void call ignores what there is
}

TEST_F(JavaBridgeTest, FloatsBecomeIntegersAsJavaCastsThem) {
  // Fractions are cut toward zero, so -2.9 gives -2. A float beyond the 32-bit range stops at the
  // nearer end, and NaN becomes 0. A plain C++ cast of the last three would be undefined.
  const std::pair<float, std::int32_t> cases[] = {
      {2.9f, 2}, {-2.9f, -2}, {1e10f, INT32_MAX}, {-1e10f, INT32_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  JavaRef c = JavaBridge::FindClass("a.Cast");
  for (auto [answer, expected] : cases) {
    standIn().SetAnswer("a.Cast", "value", answer);
    EXPECT_EQ(JavaBridge::CallStatic<std::int32_t>(c, "value"), expected) << answer;
  }
  // 1e30 is too large even for 64 bits, so it stops at INT64_MAX.
  standIn().SetAnswer("a.Cast", "value", 1e30f);
  EXPECT_EQ(JavaBridge::CallStatic<std::int64_t>(c, "value"), INT64_MAX);
  // 4294967296 + 5 needs 33 bits. Integers narrow by dropping the high bits, unlike floats, which
  // stop at the limit, so 5 is left.
  standIn().SetAnswer("a.Cast", "value", (std::int64_t{1} << 32) + 5);
  EXPECT_EQ(JavaBridge::CallStatic<std::int32_t>(c, "value"), 5) << "a long keeps its low 32 bits";
}

TEST_F(JavaBridgeTest, UnansweredMembersGiveTheirTypesDefault) {
  JavaRef c = JavaBridge::FindClass("a.C");
  // The same unanswered member is read as five types: the type asked for decides the default.
  EXPECT_FALSE(JavaBridge::CallStatic<bool>(c, "x"));
  EXPECT_EQ(JavaBridge::CallStatic<std::int32_t>(c, "x"), 0);
  EXPECT_EQ(JavaBridge::CallStatic<std::int64_t>(c, "x"), 0);
  EXPECT_EQ(JavaBridge::CallStatic<float>(c, "x"), 0.0f);
  EXPECT_EQ(JavaBridge::CallStatic<std::string>(c, "x"), "");
  // An object is the exception among the defaults: it comes back non-null, so code that reads a
  // singleton can go on without an answer being set.
  JavaRef object = JavaBridge::GetStatic<JavaRef>(c, "m_instance");
  ASSERT_TRUE(object) << "an unanswered object is an object of the target's class";
  EXPECT_EQ(JavaStandIn::ClassNameOf(object), "a.C");
  EXPECT_EQ(JavaStandIn::ClassNameOf(JavaBridge::CurrentActivity()), JavaBridge::PlayerClass);
}

TEST_F(JavaBridgeTest, RecordsEveryFindCallAndReadWithItsArguments) {
  JavaRef d = JavaBridge::FindClass("a.D");
  // One value of each kind, with a null reference last. 1 << 40 does not fit in 32 bits, so a long
  // cut short on the way would show.
  std::vector<JavaValue> args{std::string("text"), true, std::int32_t{3}, std::int64_t{1} << 40, 1.5f, JavaRef{}};
  JavaBridge::CallStatic(d, "Static", args);
  JavaBridge::Call(d, "OnClass");
  JavaBridge::Get<std::int32_t>(d, "field");
  JavaBridge::GetStatic<std::int32_t>(d, "staticField");
  auto records = standIn().records();
  // One class lookup and the four uses after it, kept in the order they were made.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].kind, Kind::FindClass);
  EXPECT_EQ(records[0].className, "a.D");
  EXPECT_EQ(records[1].kind, Kind::CallStatic);
  EXPECT_EQ(records[1].member, "Static");
  // Compares types as well as values, so an int recorded as a long would fail.
  EXPECT_EQ(records[1].args, args);
  EXPECT_EQ(records[2].kind, Kind::Call);
  EXPECT_EQ(records[3].kind, Kind::Get);
  EXPECT_EQ(records[4].kind, Kind::GetStatic);
  EXPECT_EQ(records[4].member, "staticField");
}

TEST_F(JavaBridgeTest, MissingClassesAndNullObjectsAreErrorsForTheCaller) {
  standIn().RemoveClass("a.Gone");
  // Written out instead of EXPECT_THROW because the message is checked too; FAIL covers the case
  // where nothing is thrown.
  try {
    JavaBridge::FindClass("a.Gone");
    FAIL() << "a removed class was found";
  } catch (const JavaError& e) {
    EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: a.Gone");
  }
  // The helper lets the bridge's error through to its caller.
  EXPECT_THROW(JavaHelper::AndroidJavaClassCallStatic("a.Gone", "Run"), JavaError);
  EXPECT_THROW(JavaBridge::Call(JavaRef{}, "Run"), JavaError);
}

TEST_F(JavaBridgeTest, AnInstalledRuntimeTakesTheCalls) {
  // What a phone build does: its own runtime, installed before the first call.
  struct Phone : engine::JavaRuntime {
    JavaRef FindClass(const std::string&) override { return JavaRef{std::make_shared<int>(1)}; }
    JavaValue Call(const JavaRef&, const std::string&, engine::JavaType, std::span<const JavaValue>) override {
      return std::string("phone");
    }
    JavaValue CallStatic(const JavaRef&, const std::string&, engine::JavaType, std::span<const JavaValue>) override {
      // Answers with an int whatever type is asked for, so the refusal of a String below has to
      // come from the bridge's own typed layer.
      return std::int32_t{42};
    }
    JavaValue Get(const JavaRef&, const std::string&, engine::JavaType) override { return true; }
    JavaValue GetStatic(const JavaRef&, const std::string&, engine::JavaType) override { return std::monostate{}; }
  };
  JavaBridge::SetRuntime(std::make_shared<Phone>());
  JavaRef c = JavaBridge::FindClass("x");
  EXPECT_EQ(JavaBridge::CallStatic<std::int32_t>(c, "m"), 42);
  EXPECT_EQ(JavaBridge::Call<std::string>(c, "m"), "phone");
  EXPECT_FALSE(JavaBridge::GetStatic<JavaRef>(c, "m")) << "nothing is a null object";
  EXPECT_THROW(JavaBridge::CallStatic<std::string>(c, "m"), JavaError) << "an int where a String was asked for";
  EXPECT_TRUE(standIn().records().empty());
  JavaBridge::SetRuntime(nullptr);
  JavaBridge::FindClass("x");
  EXPECT_EQ(standIn().records().size(), 1u) << "back to the stand-in";
  EXPECT_THROW(JavaBridge::CallStatic(c, "m"), JavaError) << "the phone's reference is not misread as the stand-in's";
  EXPECT_EQ(JavaStandIn::ClassNameOf(c), "");
}

TEST_F(JavaBridgeTest, TheRecordKeepsTheLatestCallsOnly) {
  JavaRef poll = JavaBridge::FindClass("a.Poll");
  // Each call carries its own number, so the arguments show which records were kept.
  for (std::int32_t i = 0; i < 5000; ++i) JavaBridge::CallStatic(poll, "Frame", std::vector<JavaValue>{i});
  auto records = standIn().records();
  ASSERT_EQ(records.size(), 4096u);
  // The lookup and 5000 calls make 5001 records, of which the last 4096 stay: calls 904 to 4999.
  // The lookup and calls 0 to 903 have been dropped.
  EXPECT_EQ(records.front().args.at(0), JavaValue(std::int32_t{5000 - 4096}));
  EXPECT_EQ(records.back().args.at(0), JavaValue(std::int32_t{4999}));
}

TEST_F(JavaHelperTest, ASecondCallForTheSameClassReusesTheCachedHandle) {
  standIn().SetAnswer("a.Sdk", "Level", std::int32_t{4});
  EXPECT_EQ(JavaHelper::AndroidJavaClassCallStatic<std::int32_t>("a.Sdk", "Level"), 4);
  JavaHelper::AndroidJavaClassCallStatic("a.Sdk", "Run", {std::string("x")});
  JavaHelper::AndroidJavaClassCall("a.Sdk", "Run");
  EXPECT_EQ(JavaHelper::AndroidJavaClassGetStatic<std::int32_t>("a.Sdk", "Level"), 4);
  EXPECT_EQ(JavaHelper::AndroidJavaClassGet<std::int32_t>("a.Sdk", "Level"), 4);
  // Five helper calls of four kinds have used the class by now, yet it was looked up once.
  EXPECT_EQ(Count(Kind::FindClass, "a.Sdk"), 1);
  EXPECT_EQ(Count(Kind::CallStatic, "a.Sdk", "Run"), 1);
  EXPECT_EQ(Count(Kind::Call, "a.Sdk", "Run"), 1);
  JavaRef first = JavaHelper::ClassHandle("a.Sdk");
  EXPECT_EQ(JavaHelper::ClassHandle("a.Sdk"), first);
}

TEST_F(JavaHelperTest, ObjectCallsGoToTheClassSingletonReadOnce) {
  JavaRef singleton = standIn().NewObject("a.Single");
  // The helper takes the class's singleton from its static field m_instance, so this answer
  // decides which object the calls below reach.
  standIn().SetAnswer("a.Single", "m_instance", singleton);
  standIn().SetAnswer("a.Single", "Name", std::string("one"));
  EXPECT_EQ(JavaHelper::AndroidJavaObjectCall<std::string>("a.Single", "Name"), "one");
  JavaHelper::AndroidJavaObjectCallStatic("a.Single", "Reset");
  JavaHelper::AndroidJavaObjectGet<std::string>("a.Single", "Name");
  JavaHelper::AndroidJavaObjectGetStatic<std::string>("a.Single", "Name");
  EXPECT_EQ(JavaHelper::ObjectHandle("a.Single"), singleton);
  // The count names m_instance, so the static read of "Name" just above does not add to it.
  EXPECT_EQ(Count(Kind::GetStatic, "a.Single", "m_instance"), 1) << "the singleton is read once";
  EXPECT_EQ(Count(Kind::FindClass, "a.Single"), 1);
  EXPECT_EQ(Count(Kind::Call, "a.Single", "Name"), 1);
  EXPECT_EQ(Count(Kind::Get, "a.Single", "Name"), 1);
}

TEST_F(JavaHelperTest, ANullSingletonIsNotKept) {
  // The null has to be set by hand: an unanswered m_instance would give a usable object.
  standIn().SetAnswer("a.Late", "m_instance", JavaValue{});
  // The failed call must leave nothing in the cache, or the singleton created next would never be
  // seen.
  EXPECT_THROW(JavaHelper::AndroidJavaObjectCall("a.Late", "Go"), JavaError);
  JavaRef created = standIn().NewObject("a.Late");
  standIn().SetAnswer("a.Late", "m_instance", created);
  JavaHelper::AndroidJavaObjectCall("a.Late", "Go");
  EXPECT_EQ(JavaHelper::ObjectHandle("a.Late"), created);
  // One read found null and one found the new object; ObjectHandle then used the cached object
  // without a third read.
  EXPECT_EQ(Count(Kind::GetStatic, "a.Late", "m_instance"), 2);
  // Just the second try is recorded, since the first threw before a call on the object was made.
  EXPECT_EQ(Count(Kind::Call, "a.Late", "Go"), 1);
}

}  // namespace
