#include "patch/VersionCheck.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Loader.h"
#include "host/AppConst.h"
#include "host/UtilPlatform.h"
#include "patch/BuildVersionCfg.h"
#include "patch/GlobalPath.h"
#include "patch/UtilFiles.h"
#include "patch/UtilVersion.h"
#include "patch/VersionCfg.h"

namespace Holmfast {
namespace {

constexpr const char* kVersionFile = "version.json";
constexpr const char* kReadFailed = "基础版本信息读取失败.";

// The client's observer.
struct StageObserver {
  VersionCheckObserver observer = nullptr;
};

VersionCheckObserver& Observer() { return engine::ClientContext::Current().Get<StageObserver>().observer; }

// The client's version record in force.
struct RecordInForce {
  std::shared_ptr<VersionCfg> record;
};

void Tell(VersionCheckStage stage) {
  if (VersionCheckObserver observer = Observer()) observer(stage);
}

// The text at `url`, or empty when the load failed (a missing file is normal).
constexpr auto LoadText = [](std::string url, std::string& text) -> engine::Routine {
  auto request = engine::Loader::Load(std::move(url));
  co_await request;
  text = request->error().empty() ? request->text() : std::string();
};

bool Comparable(const std::string& version) {
  std::int32_t ignored = 0;
  for (const std::string& part : version_text::Split(version))
    if (!version_text::TryParseInt32(part, ignored)) return false;
  return true;
}

// The data copy as a record, or nullptr when it is absent or unusable. A
// damaged data copy must not keep the client from starting for ever: the
// package then wins, and the check rewrites the data copy.
std::shared_ptr<VersionCfg> UsableDataCopy(const std::string& text) {
  if (text.empty()) return nullptr;
  std::shared_ptr<VersionCfg> record;
  try {
    record = std::make_shared<VersionCfg>(VersionCfg::Create(text));
  } catch (const RecordParseError& e) {
    engine::Log::Error(std::string("Local version information is unreadable and ignored: ") + e.what());
    return nullptr;
  }
  if (!Comparable(record->version()) || !Comparable(record->soft_version())) {
    engine::Log::Error("Local version information is unreadable and ignored: version \"" + record->version() +
                       "\", soft_version \"" + record->soft_version() + "\"");
    return nullptr;
  }
  return record;
}

void ShowReadFailed() {
  Tell(VersionCheckStage::ReadFailed);
  engine::Log::Error(kReadFailed);
}

// The package copy at `path` as a record; nullptr, after the failure cue,
// when it cannot be read. The package copy is the installation itself: if
// it is broken, the caller ends with the error rather than invent a record.
constexpr auto LoadPackageRecord = [](std::string path, std::shared_ptr<VersionCfg>& package) -> engine::Routine {
  std::string jar_ipaVersion;
  co_await LoadText(std::move(path), jar_ipaVersion);
  engine::Log::Info("jar_ipaVersion=" + jar_ipaVersion);

  if (jar_ipaVersion.empty()) {
    ShowReadFailed();
    co_return;
  }
  package = std::make_shared<VersionCfg>(VersionCfg::Create(jar_ipaVersion));
};

// Line 2 of BuildWindowCfg.json (line 1 belongs to the build window).
std::string BuildVersionLine(const std::string& path) {
  std::optional<std::string> text = engine::files::ReadText(path);
  if (!text) return {};
  std::size_t first = text->find('\n');
  if (first == std::string::npos) return {};
  std::size_t end = text->find('\n', first + 1);
  std::string line = text->substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::shared_ptr<VersionCfg>& currentVersionCfg() { return engine::ClientContext::Current().Get<RecordInForce>().record; }

void SetVersionCheckObserver(VersionCheckObserver show) { Observer() = show; }

engine::Routine CheckVersion_MobilePlatform(std::function<void()> complate) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](std::function<void()> complate) -> engine::Routine {
    Tell(VersionCheckStage::Verifying);

    const std::string dataVsPath = GlobalPath::GetPlatFormPath(kVersionFile, true);
    const std::string jar_ipaVsPath = GlobalPath::GetPlatFormPath(kVersionFile, false);
    engine::Log::Info("dataVsPath=" + dataVsPath);
    engine::Log::Info("jar_ipaVsPath=" + jar_ipaVsPath);

    std::string dataVersion;
    co_await LoadText(dataVsPath, dataVersion);
    std::shared_ptr<VersionCfg> package;
    co_await LoadPackageRecord(jar_ipaVsPath, package);
    if (!package) co_return;

    std::shared_ptr<VersionCfg> data = UsableDataCopy(dataVersion);

    bool packageWins = !data || Util::CompareVersion(data->version(), package->version()) ||
                       Util::CompareVersion(data->soft_version(), package->soft_version());
    if (packageWins) {
      Util::deleteTmpFiles(Util::DataPath());
      currentVersionCfg() = package;
    } else {
      currentVersionCfg() = data;
    }
    currentVersionCfg()->Save(GlobalPath::GetLocalPlatFormPath(kVersionFile));

    if (complate) complate();
  };
  return routine(std::move(complate));
}

engine::Routine ReloadOrlClientVersion(std::function<void()> complate) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](std::function<void()> complate) -> engine::Routine {
    Tell(VersionCheckStage::Restoring);
    const std::string jar_ipaVsPath = GlobalPath::GetPlatFormPath(kVersionFile, false);
    engine::Log::Info("jar_ipaVsPath=" + jar_ipaVsPath);

    std::shared_ptr<VersionCfg> package;
    co_await LoadPackageRecord(jar_ipaVsPath, package);
    if (!package) co_return;
    currentVersionCfg() = package;

    const std::string& dataPath = Util::DataPath();
    if (dataPath.empty()) {
      // Without a data directory the cache path would be relative to the
      // working directory; there is no client cache to delete then.
      engine::Log::Error("ReloadOrlClientVersion: no data directory on this platform, client cache not deleted");
    } else if (std::string cache = dataPath + "clientcatch"; engine::files::DirectoryExists(cache)) {
      std::filesystem::remove_all(cache);
    }
    package->Save(GlobalPath::GetLocalPlatFormPath(kVersionFile));

    if (complate) complate();
  };
  return routine(std::move(complate));
}

void LoadVersionForResearchPlatform() {
  using engine::Application;
  switch (Application::platform()) {
    case engine::RuntimePlatform::WindowsEditor: LoadTestExtranetVersionCfg(); return;
    case engine::RuntimePlatform::WindowsPlayer:
      currentVersionCfg() = std::make_shared<VersionCfg>(Application::streamingAssetsPath() + "/" + kVersionFile);
      return;
    default:
      currentVersionCfg() = std::make_shared<VersionCfg>(Application::persistentDataPath() + "/" + kVersionFile);
      return;
  }
}

void LoadTestExtranetVersionCfg() {
  currentVersionCfg() = std::make_shared<VersionCfg>();
  if (!AppConst::Settings().TestExtranet) return;

  const std::string path = engine::Application::dataPath() + "/BuildWindowCfg.json";
  std::string line;
  if (!engine::files::Exists(path))
    engine::Log::Error("未找到发布版本初始文件, path=" + path);
  else
    line = BuildVersionLine(path);

  BuildVersionCfg build;
  build.LoadByString(line);

  // The record in force is replaced whole, not edited: build it, then install it.
  VersionCfg::Config cfg;
  cfg.version = build.version();
  bool matched = false;
  for (const BuildVersionCfg::BuildVersionConfig& entry : build.config_list()) {
    if (entry.channel_id != AppConst::Settings().TestExtranetChannelId) continue;
    // The last matching entry wins; its version and package name are not taken.
    matched = true;
    cfg.platform_type = entry.platform_type;
    cfg.channel_id = entry.channel_id;
    cfg.chanel_name = entry.chanel_name;
    cfg.soft_version = entry.soft_version;
    cfg.bugly_appid = entry.bugly_appid;
    cfg.jpush_app_key = entry.jpush_app_key;
    cfg.server_info_url = entry.server_info_url;
    cfg.server_info_channel = entry.server_info_channel;
  }
  currentVersionCfg() = std::make_shared<VersionCfg>(cfg);
  if (!matched)
    throw std::runtime_error("启用了测试外网环境，但未找到需要测试的渠道ID:" +
                             std::to_string(AppConst::Settings().TestExtranetChannelId));
}

}  // namespace Holmfast
