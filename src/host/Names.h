/*
 * Holds the text keys under which managers are registered and messages are matched; lookups
 * compare them exactly, including case.
 */
#pragma once
// Registry names of the managers and names of the facade's messages.
namespace Holmfast {

struct ManagerName {
  static constexpr const char* Lua = "LuaScriptMgr";
  // The facade also looks up the scene's host object by this same text, but through its own
  // literal, so changing this constant leaves that lookup unchanged.
  static constexpr const char* Game = "GameManager";
  static constexpr const char* Network = "NetworkManager";
  static constexpr const char* Resource = "ResourceManager";
};

struct NotiConst {
  static constexpr const char* START_UP = "StartUp";
  static constexpr const char* DISPATCH_MESSAGE = "DispatchMessage";
  static constexpr const char* UPDATE_MESSAGE = "UpdateMessage";
  static constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
  static constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
  static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
};

}  // namespace Holmfast
