#include "engine/device/JavaStandIn.h"

#include <limits>
#include <type_traits>

#include "engine/core/Log.h"

namespace engine {
namespace {

// What a stand-in reference points to.
struct StandInObject {
  std::string className;
};

// The stand-in's own deleter marks its references: one made by another
// runtime (kept across SetRuntime) is refused instead of misread.
struct StandInDeleter {
  void operator()(StandInObject* object) const { delete object; }
};

const StandInObject* Own(const JavaRef& ref) {
  return ref && std::get_deleter<StandInDeleter>(ref.native) ? static_cast<const StandInObject*>(ref.native.get())
                                                             : nullptr;
}

const StandInObject& ObjectOf(const JavaRef& ref, const std::string& member) {
  if (!ref) throw JavaError("java.lang.NullPointerException: " + member + " on a null reference");
  const StandInObject* object = Own(ref);
  if (!object) throw JavaError(member + " on a reference the desktop stand-in did not make");
  return *object;
}

// The record keeps the latest calls only: a desktop session that polls the
// battery every frame must not grow without end.
constexpr std::size_t kKeptRecords = 4096;

// A float as Java casts it to an integer: NaN is 0, and what lies beyond
// the type's range is its end (a plain C++ cast would be undefined there).
template <class N>
N FromFloat(float f) {
  if (f != f) return 0;
  if (f >= static_cast<float>(std::numeric_limits<N>::max())) return std::numeric_limits<N>::max();
  if (f <= static_cast<float>(std::numeric_limits<N>::min())) return std::numeric_limits<N>::min();
  return static_cast<N>(f);
}

// `value` as `type`: numbers convert between their kinds as Java casts do
// (a long to an int keeps its low 32 bits), nothing else converts.
JavaValue Typed(JavaValue value, JavaType type, const std::string& where) {
  auto number = [&](auto zero) -> JavaValue {
    using N = decltype(zero);
    if (auto* i = std::get_if<std::int32_t>(&value)) return static_cast<N>(*i);
    if (auto* l = std::get_if<std::int64_t>(&value)) return static_cast<N>(*l);
    if (auto* f = std::get_if<float>(&value)) {
      if constexpr (std::is_integral_v<N>) return FromFloat<N>(*f);
      else return *f;
    }
    throw JavaError("the stand-in's answer of " + where + " is no " + JavaTypeName(type));
  };
  switch (type) {
    case JavaType::Void: return std::monostate{};
    case JavaType::Int: return number(std::int32_t{});
    case JavaType::Long: return number(std::int64_t{});
    case JavaType::Float: return number(0.0f);
    case JavaType::Bool:
      if (std::holds_alternative<bool>(value)) return value;
      break;
    case JavaType::String:
      if (std::holds_alternative<std::string>(value)) return value;
      break;
    case JavaType::Object:
      if (std::holds_alternative<JavaRef>(value) || std::holds_alternative<std::monostate>(value)) return value;
      break;
  }
  throw JavaError("the stand-in's answer of " + where + " is no " + JavaTypeName(type));
}

}  // namespace

void JavaStandIn::SetAnswer(const std::string& className, const std::string& member, JavaValue value) {
  SetAnswer(className, member, [value = std::move(value)](std::span<const JavaValue>) { return value; });
}

void JavaStandIn::SetAnswer(const std::string& className, const std::string& member, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[{className, member}] = std::move(answer);
}

void JavaStandIn::RemoveClass(const std::string& className) {
  std::lock_guard lock(mutex_);
  removed_.insert(className);
}

void JavaStandIn::Reset() {
  std::lock_guard lock(mutex_);
  answers_.clear();
  removed_.clear();
  records_.clear();
}

JavaRef JavaStandIn::NewObject(const std::string& className) {
  return JavaRef{std::shared_ptr<StandInObject>(new StandInObject{className}, StandInDeleter{})};
}

std::string JavaStandIn::ClassNameOf(const JavaRef& ref) {
  const StandInObject* object = Own(ref);
  return object ? object->className : std::string();
}

std::vector<JavaStandIn::Record> JavaStandIn::records() const {
  std::lock_guard lock(mutex_);
  return {records_.begin(), records_.end()};
}

void JavaStandIn::ClearRecords() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void JavaStandIn::Keep(Record record) {
  if (records_.size() == kKeptRecords) records_.pop_front();
  records_.push_back(std::move(record));
}

JavaRef JavaStandIn::FindClass(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    Keep({Kind::FindClass, name, "", {}});
    if (removed_.contains(name)) throw JavaError("java.lang.ClassNotFoundException: " + name);
  }
  return NewObject(name);
}

JavaValue JavaStandIn::Call(const JavaRef& target, const std::string& method, JavaType result,
                            std::span<const JavaValue> args) {
  return Respond(Kind::Call, target, method, result, args);
}

JavaValue JavaStandIn::CallStatic(const JavaRef& target, const std::string& method, JavaType result,
                                  std::span<const JavaValue> args) {
  return Respond(Kind::CallStatic, target, method, result, args);
}

JavaValue JavaStandIn::Get(const JavaRef& target, const std::string& field, JavaType type) {
  return Respond(Kind::Get, target, field, type, {});
}

JavaValue JavaStandIn::GetStatic(const JavaRef& target, const std::string& field, JavaType type) {
  return Respond(Kind::GetStatic, target, field, type, {});
}

JavaValue JavaStandIn::Respond(Kind kind, const JavaRef& target, const std::string& member, JavaType type,
                               std::span<const JavaValue> args) {
  const std::string className = ObjectOf(target, member).className;
  const std::string where = className + "." + member;
  if (kind == Kind::Call || kind == Kind::CallStatic) Log::Info("java call " + where);
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    Keep({kind, className, member, {args.begin(), args.end()}});
    if (auto it = answers_.find({className, member}); it != answers_.end()) answer = it->second;
  }
  // Outside the lock: an answer may keep state of its own, or ask the stand-in again.
  if (answer) return Typed(answer(args), type, where);
  switch (type) {
    case JavaType::Void: return std::monostate{};
    case JavaType::Bool: return false;
    case JavaType::Int: return std::int32_t{0};
    case JavaType::Long: return std::int64_t{0};
    case JavaType::Float: return 0.0f;
    case JavaType::String: return std::string();
    case JavaType::Object: return NewObject(className);
  }
  return std::monostate{};
}

}  // namespace engine
