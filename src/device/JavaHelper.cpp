#include "device/JavaHelper.h"

#include "engine/core/ClientContext.h"

namespace Holmfast {

JavaHelper::Handles& JavaHelper::handles() { return engine::ClientContext::Current().Get<Handles>(); }

engine::JavaRef JavaHelper::ClassHandle(const std::string& className) {
  auto& classes = handles()._androidJavaClassMap;
  if (auto it = classes.find(className); it != classes.end()) return it->second;
  engine::JavaRef handle = engine::JavaBridge::FindClass(className);
  classes.emplace(className, handle);
  return handle;
}

engine::JavaRef JavaHelper::ObjectHandle(const std::string& objectName) {
  auto& objects = handles()._androidJavaObjectMap;
  if (auto it = objects.find(objectName); it != objects.end()) return it->second;
  auto instance = engine::JavaBridge::GetStatic<engine::JavaRef>(ClassHandle(objectName), "m_instance");
  if (instance) objects.emplace(objectName, instance);
  return instance;
}

}  // namespace Holmfast
