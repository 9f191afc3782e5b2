#pragma once
// The Java side of a phone, played on the desktop: every class exists unless
// the table removes it, members answer from the table, and every find, call
// and field read is recorded (and each call logged as "java call
// Class.method") so that tests and the log show what a phone would have run.
//
// Without an answer a member gives its type's default: false, 0, 0.0, "",
// and for an object a new object of the target's class (so a singleton's
// "m_instance" or the player's "currentActivity" is there). A reference the
// stand-in did not make is refused with a JavaError. An answer of
// another numeric type is converted to the type asked for; other mismatches
// are a JavaError, as a phone's NoSuchMethodError would be.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/JavaBridge.h"

namespace engine {

class JavaStandIn final : public JavaRuntime {
 public:
  enum class Kind { FindClass, Call, CallStatic, Get, GetStatic };
  struct Record {
    Kind kind = Kind::Call;
    std::string className;  // the class of the target, or the class looked for
    std::string member;     // empty for FindClass
    std::vector<JavaValue> args;
  };
  using Answer = std::function<JavaValue(std::span<const JavaValue> args)>;

  // The answer of `member` (a method or a field, static or not) of the class `className`.
  void SetAnswer(const std::string& className, const std::string& member, JavaValue value);
  void SetAnswer(const std::string& className, const std::string& member, Answer answer);
  // A class FindClass does not find, as in a build without that plug-in.
  void RemoveClass(const std::string& className);
  // Forgets the answers, the removed classes and the record.
  void Reset();

  // An object of the stand-in, of the class `className`, for answers.
  JavaRef NewObject(const std::string& className);
  // The class of a reference this stand-in made ("" for null).
  static std::string ClassNameOf(const JavaRef& ref);

  // The latest 4,096 records, oldest first.
  std::vector<Record> records() const;
  void ClearRecords();

  JavaRef FindClass(const std::string& name) override;
  JavaValue Call(const JavaRef& target, const std::string& method, JavaType result,
                 std::span<const JavaValue> args) override;
  JavaValue CallStatic(const JavaRef& target, const std::string& method, JavaType result,
                       std::span<const JavaValue> args) override;
  JavaValue Get(const JavaRef& target, const std::string& field, JavaType type) override;
  JavaValue GetStatic(const JavaRef& target, const std::string& field, JavaType type) override;

 private:
  void Keep(Record record);  // under the lock
  JavaValue Respond(Kind kind, const JavaRef& target, const std::string& member, JavaType type,
                    std::span<const JavaValue> args);

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Answer> answers_;
  std::set<std::string> removed_;
  std::deque<Record> records_;
};

}  // namespace engine
