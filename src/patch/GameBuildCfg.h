#pragma once
// Settings of the build window, line 1 of "BuildWindowCfg.json" in the
// application data folder (line 2 is the BuildVersionCfg record).
#include <cstdint>
#include <string>
#include <string_view>

namespace Holmfast {

class GameBuildCfg {
 public:
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;

    template <class Self, class Member>
    static void Members(Self& self, Member&& member) {
      member("x", self.x);
      member("y", self.y);
      member("width", self.width);
      member("height", self.height);
    }
  };

  struct Config {
    bool loadOrilRes = false;
    bool loadPackRes = true;
    bool devFoldout = false;
    bool developmentBuild = false;
    bool autoConnectProfiler = false;
    // Native ahead-of-time compilation of the build; stored as "nativeAot".
    bool nativeAot = true;
    bool makeBase = false;
    bool makePatch = true;
    bool publish = true;
    bool research = false;
    std::string researchVersion = "0.0.0";
    bool openJpush = false;
    Rect position;
    bool testExtranet = false;
    std::int32_t testExtranetChannelId = 0;
    std::string testExtranetType = "android";

    bool operator==(const Config&) const = default;

    template <class Self, class Member>
    static void Members(Self& self, Member&& member) {
      member("loadOrilRes", self.loadOrilRes);
      member("loadPackRes", self.loadPackRes);
      member("devFoldout", self.devFoldout);
      member("developmentBuild", self.developmentBuild);
      member("autoConnectProfiler", self.autoConnectProfiler);
      member("nativeAot", self.nativeAot);
      member("makeBase", self.makeBase);
      member("makePatch", self.makePatch);
      member("publish", self.publish);
      member("research", self.research);
      member("researchVersion", self.researchVersion);
      member("openJpush", self.openJpush);
      member("position", self.position);
      member("testExtranet", self.testExtranet);
      member("testExtranetChannelId", self.testExtranetChannelId);
      member("testExtranetType", self.testExtranetType);
    }

    std::string ToJsonLine() const;
    // Throws RecordParseError.
    static Config Parse(std::string_view json);
  };

  // engine::Application::dataPath() + "/BuildWindowCfg.json"
  static std::string FilePath();

  // Line 1 of the file into m_Config; no file gives the default. A first
  // line that does not parse throws RecordParseError.
  void LoadConfig();
  // Empty text gives the default; otherwise throws RecordParseError.
  void LoadConfigByString(const std::string& json);
  // Replaces the whole file with the one line of m_Config (line 2 is not
  // kept). Throws std::system_error when it cannot be written.
  void SaveConfig() const;
  std::string GetSaveConfigString() const;

  Config m_Config;
};

}  // namespace Holmfast
