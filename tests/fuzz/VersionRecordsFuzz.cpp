// The version records read from text (VersionCfg, BuildVersionCfg,
// GameBuildCfg and the two published server records): text that parses is
// saved and read back to the same record, and its version texts step and
// compare without surprises. The first byte picks the record, the rest is
// the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Application.h"
#include "patch/BuildVersionCfg.h"
#include "patch/GameBuildCfg.h"
#include "patch/UtilVersion.h"
#include "patch/VersionCfg.h"

namespace {

using namespace Holmfast;

std::string RecordPath() { return (fuzz::Scratch() / "record.json").string(); }

// Steps and comparisons of version texts either work or throw NumberFormatError.
void StepAndCompare(const std::string& version, const std::string& other) {
  for (std::uint8_t place = 0; place <= 4; ++place) {
    try {
      BuildVersionCfg::NextVersion(version, place, nullptr);
    } catch (const NumberFormatError&) {
    }
  }
  try {
    fuzz::Check(!Util::CompareVersion(version, version), "no version is lower than itself");
    fuzz::Check(!(Util::CompareVersion(version, other) && Util::CompareVersion(other, version)),
                "of two versions at most one is lower");
  } catch (const NumberFormatError&) {
  }
}

template <class Config>
void LineRoundTrip(const std::string& text) {
  const Config parsed = Config::Parse(text);
  fuzz::Check(Config::Parse(parsed.ToJsonLine()) == parsed, "a record's line reads back to the same record");
}

void Client(const std::string& text) {
  const VersionCfg record = VersionCfg::Create(text);
  record.Save(RecordPath());
  const VersionCfg loaded(RecordPath());
  fuzz::Check(loaded.hasConfig() && loaded.config() == record.config(), "a saved client record loads as it was");
  for (std::uint8_t place = 0; place <= 4; ++place) {
    try {
      record.ViewNextVersion(place);
    } catch (const NumberFormatError&) {
    }
  }
  StepAndCompare(record.version(), record.soft_version());
}

void Build(const std::string& text) {
  BuildVersionCfg record;
  record.LoadByString(text);
  record.Save(RecordPath());
  const BuildVersionCfg loaded(RecordPath());
  fuzz::Check(loaded.hasConfig() && loaded.config() == record.config(),
              "a saved build record loads as it was");
  for (BuildVersionConfig entry : record.config_list()) {
    entry.UpChanelSoftVersion();
    StepAndCompare(entry.version, record.version());
  }
}

void Window(const std::string& text) {
  GameBuildCfg window;
  window.LoadConfigByString(text);
  window.SaveConfig();
  GameBuildCfg loaded;
  loaded.LoadConfig();
  fuzz::Check(loaded.m_Config == window.m_Config, "saved build window settings load as they were");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  // The build window's settings live in the application data folder.
  const std::string folder = fuzz::Scratch().string();
  engine::Application::SetFolders(folder, folder, folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0: Client(text); break;
      case 1: Build(text); break;
      case 2: Window(text); break;
      case 3: LineRoundTrip<VersionCfg::ServerConfig>(text); break;
      default: LineRoundTrip<BuildVersionCfg::ServerConfig>(text); break;
    }
  } catch (const RecordParseError&) {
  }
  return 0;
}
