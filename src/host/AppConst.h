#pragma once
// The application's fixed constants and its script-visible settings; the
// settings, and the Lua runtime's folders, are each client's own.
#include <cstdint>
#include <string>

namespace Holmfast {

// Settings, readable and writable by scripts (as statics of AppConst).
struct AppSettings {
  bool LoadOrilRes = false;
  std::string UserId;
  std::int32_t SocketPort = 0;
  std::string SocketAddress;
  bool TestExtranet = false;
  std::int32_t TestExtranetChannelId = 0;
  std::string TestExtranetType = "android";
};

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

  // The current client's settings.
  static AppSettings& Settings();

  // The application data folder followed by "/Holmfast".
  static std::string FrameworkRoot();
};

// Settings fixed when the application is built.
struct BuildSettings {
  // The Java package of the application's Android classes.
  static constexpr const char* JavaPackage = "com.holmfast.game";
};

// Settings of the Lua runtime, computed at the client's first use.
struct LuaConst {
  std::string luaDir;     // script sources in the editor
  std::string osDir;      // "Android" on every platform
  std::string luaResDir;  // <persistent data>/<osDir>/Lua
  std::string zbsDir;     // scripts of the remote Lua debugger
  std::string toluaDir;   // the binding runtime's own scripts in the editor
  bool openLuaSocket = true;
  bool openLuaDebugger = false;

  // The current client's, computed by Compute from its engine folders.
  static const LuaConst& Get();
  static LuaConst Compute();
};

}  // namespace Holmfast
