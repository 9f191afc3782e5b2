// Describes ZipInterface's unpacking to the class registry, for scripts.
#include "engine/reflect/ClassRegistry.h"
#include "engine/reflect/Variant.h"
#include "patch/DownLoadMgr.h"
#include "patch/ZipInterface.h"

namespace Holmfast {
namespace {

void CallScript(const engine::CallablePtr& function, std::vector<engine::Variant> args) {
  if (function && function->IsAlive()) function->Call(args);
}

}  // namespace

void RegisterZipInterface(engine::ClassRegistry& registry) {
  auto& c = registry.Class<ZipInterface>("ZipInterface", "Holmfast");
  // A script's updater unpacks what it downloaded:
  //   StartUnzip(packageRootUrl, dataFolder, function(fraction) end, function(ok, milliseconds) end)
  // The routine runs on the download manager's object, which outlives scene changes.
  c.Static("StartUnzip", [](const std::string& packageRootUrl, const std::string& dataFolder,
                            engine::CallablePtr proFunc, engine::CallablePtr completeFunc) {
    DownLoadMgr::instance()->StartRoutine(ZipInterface::StartUnzip(
        {packageRootUrl, dataFolder}, [proFunc](float fraction) { CallScript(proFunc, {fraction}); },
        [completeFunc](bool success, double milliseconds) { CallScript(completeFunc, {success, milliseconds}); }));
  });
}

}  // namespace Holmfast
