#pragma once
// The generic layer every Android bridge calls through: the application's
// Java classes by name and their singletons (the static "m_instance" of the
// class of that name), each handle made on first use and kept for the
// client's lifetime; calls and field reads through the engine's Java
// bridge. Without a type the calls have no result; the typed forms are
// AndroidJavaClassCallStatic<std::int64_t>(...) and so on, for bool,
// int32, int64, float, std::string and engine::JavaRef.
//
// A class that does not exist, and whatever Java throws, reaches the caller
// as engine::JavaError. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/device/JavaBridge.h"

namespace Holmfast {

using JavaArgs = std::vector<engine::JavaValue>;

class JavaHelper {
 public:
  // On the class: instance methods of its class object, and static methods.
  static void AndroidJavaClassCall(const std::string& className, const std::string& methodName, const JavaArgs& args = {}) {
    AndroidJavaClassCall<void>(className, methodName, args);
  }
  static void AndroidJavaClassCallStatic(const std::string& className, const std::string& methodName,
                                         const JavaArgs& args = {}) {
    AndroidJavaClassCallStatic<void>(className, methodName, args);
  }
  template <class R>
  static R AndroidJavaClassCall(const std::string& className, const std::string& methodName, const JavaArgs& args = {}) {
    return engine::JavaBridge::Call<R>(ClassHandle(className), methodName, args);
  }
  template <class R>
  static R AndroidJavaClassCallStatic(const std::string& className, const std::string& methodName,
                                      const JavaArgs& args = {}) {
    return engine::JavaBridge::CallStatic<R>(ClassHandle(className), methodName, args);
  }
  template <class R>
  static R AndroidJavaClassGet(const std::string& className, const std::string& fieldName) {
    return engine::JavaBridge::Get<R>(ClassHandle(className), fieldName);
  }
  template <class R>
  static R AndroidJavaClassGetStatic(const std::string& className, const std::string& fieldName) {
    return engine::JavaBridge::GetStatic<R>(ClassHandle(className), fieldName);
  }

  // On the singleton of the class named `objectName`; the static forms on its class.
  static void AndroidJavaObjectCall(const std::string& objectName, const std::string& methodName,
                                    const JavaArgs& args = {}) {
    AndroidJavaObjectCall<void>(objectName, methodName, args);
  }
  static void AndroidJavaObjectCallStatic(const std::string& objectName, const std::string& methodName,
                                          const JavaArgs& args = {}) {
    AndroidJavaObjectCallStatic<void>(objectName, methodName, args);
  }
  template <class R>
  static R AndroidJavaObjectCall(const std::string& objectName, const std::string& methodName,
                                 const JavaArgs& args = {}) {
    return engine::JavaBridge::Call<R>(ObjectHandle(objectName), methodName, args);
  }
  template <class R>
  static R AndroidJavaObjectCallStatic(const std::string& objectName, const std::string& methodName,
                                       const JavaArgs& args = {}) {
    return engine::JavaBridge::CallStatic<R>(ObjectHandle(objectName), methodName, args);
  }
  template <class R>
  static R AndroidJavaObjectGet(const std::string& objectName, const std::string& fieldName) {
    return engine::JavaBridge::Get<R>(ObjectHandle(objectName), fieldName);
  }
  template <class R>
  static R AndroidJavaObjectGetStatic(const std::string& objectName, const std::string& fieldName) {
    return engine::JavaBridge::GetStatic<R>(ObjectHandle(objectName), fieldName);
  }

  // The cached handles, made on a miss.
  static engine::JavaRef ClassHandle(const std::string& className);
  // A null "m_instance" is not kept: the singleton may not exist yet, and
  // the next call looks again.
  static engine::JavaRef ObjectHandle(const std::string& objectName);

 private:
  // The current client's handles.
  struct Handles {
    std::map<std::string, engine::JavaRef> _androidJavaClassMap;
    std::map<std::string, engine::JavaRef> _androidJavaObjectMap;
  };
  static Handles& handles();
};

}  // namespace Holmfast
