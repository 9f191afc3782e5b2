/*
 * Finds Java class and singleton handles by name and keeps them in two maps, so a repeated lookup
 * skips the bridge. ObjectHandle goes through ClassHandle, so one singleton lookup can fill both
 * maps.
 */
#include "device/JavaHelper.h"

namespace Holmfast {

engine::JavaRef JavaHelper::ClassHandle(const std::string& className) {
  if (auto it = _androidJavaClassMap.find(className); it != _androidJavaClassMap.end()) return it->second;
  // If this throws, nothing has been stored, and the next call tries again.
  engine::JavaRef handle = engine::JavaBridge::FindClass(className);
  _androidJavaClassMap.emplace(className, handle);
  return handle;
}

engine::JavaRef JavaHelper::ObjectHandle(const std::string& objectName) {
  if (auto it = _androidJavaObjectMap.find(objectName); it != _androidJavaObjectMap.end()) return it->second;
  auto instance = engine::JavaBridge::GetStatic<engine::JavaRef>(ClassHandle(objectName), "m_instance");
  if (instance) _androidJavaObjectMap.emplace(objectName, instance);
  return instance;
}

}  // namespace Holmfast
