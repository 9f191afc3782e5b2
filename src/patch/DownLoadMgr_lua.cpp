// Describes DownLoadMgr to the class registry, for scripts and content.
#include <stdexcept>

#include "engine/reflect/ClassRegistry.h"
#include "patch/DownLoadMgr.h"

namespace Holmfast {
namespace {

// Scripts set the batch's size and count but cannot read them back.
template <class V>
V WriteOnly() {
  // Stands in as the getter; the template parameter only gives it the property's type.
  throw std::logic_error("write-only");
}

}  // namespace

void RegisterDownLoadMgr(engine::ClassRegistry& registry) {
  auto& c = registry.Class<DownLoadMgr, engine::Component>("DownLoadMgr", "Holmfast");
  c.Static("AddTask", [](const std::string& flag, const std::string& url_path, const std::string& local_path,
                         std::int32_t size, engine::CallablePtr doingFun, engine::CallablePtr endFun) {
    DownLoadMgr::AddTask(flag, url_path, local_path, size, std::move(doingFun), std::move(endFun));
  });
  c.Static("stopAllTask", &DownLoadMgr::stopAllTask);
  c.Method("StopAllTask", &DownLoadMgr::StopAllTask);
  c.StaticField("taskFlag", &DownLoadMgr::batch, &DownLoadMgr::Batch::taskFlag);
  c.StaticProperty("allbyes", &WriteOnly<float>, &DownLoadMgr::set_allbyes);
  c.StaticProperty("downloadCount", &WriteOnly<std::int32_t>, &DownLoadMgr::set_downloadCount);
  c.StaticProperty("instance", &DownLoadMgr::instance);
  c.Method("Init", &DownLoadMgr::Init);
}

}  // namespace Holmfast
