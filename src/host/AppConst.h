#pragma once
// The application's fixed constants and its script-visible settings.
#include <cstdint>
#include <string>

namespace Holmfast {

struct AppConst {
  static constexpr bool ExampleMode = true;
  static constexpr bool UpdateMode = false;
  static constexpr bool LuaByteMode = false;
  static constexpr bool LuaBundleMode = true;  // scripts come from bundles
  static constexpr bool DebugMode = false;
  static constexpr std::int32_t TimerInterval = 1;
  static constexpr std::int32_t GameFrameRate = 30;
  static constexpr const char* AppName = "Holmfast";
  static constexpr const char* LuaTempDir = "LuaTmp/";
  static constexpr const char* ExtName = ".bundle3d";
  static constexpr const char* AppPrefix = "Holmfast_";
  // The local development web server.
  static constexpr const char* WebUrl = "http://127.0.0.1:6688/";

  // Settings, readable and writable by scripts.
  static inline bool LoadOrilRes = false;
  static inline std::string UserId;
  static inline std::int32_t SocketPort = 0;
  static inline std::string SocketAddress;
  static inline bool TestExtranet = false;
  static inline std::int32_t TestExtranetChannelId = 0;
  static inline std::string TestExtranetType = "android";

  // The application data folder followed by "/Holmfast".
  static std::string FrameworkRoot();
};

// Settings fixed when the application is built.
struct BuildSettings {
  // The Java package of the application's Android classes.
  static inline std::string JavaPackage = "com.holmfast.game";
};

// Settings of the Lua runtime, computed once at first use.
struct LuaConst {
  std::string luaDir;     // script sources in the editor
  std::string osDir;      // "Android" on every platform
  std::string luaResDir;  // <persistent data>/<osDir>/Lua
  std::string zbsDir;     // scripts of the remote Lua debugger
  std::string toluaDir;   // the binding runtime's own scripts in the editor
  bool openLuaSocket = true;
  bool openLuaDebugger = false;

  static const LuaConst& Get();
};

}  // namespace Holmfast
