#pragma once
// The start-up version check and the client restore: which version record
// is in force (currentVersionCfg), and on phones a data directory
// kept consistent with the installed package.
//
// They are routines for GameManager to run (GameManager's own members of
// the same names call these with the Holmfast:: qualifier):
//
//   co_await Holmfast::CheckVersion_MobilePlatform(complate);        // in CheckClientVersion, on phones
//   StartRoutine(Holmfast::ReloadOrlClientVersion([] { restart; }));  // in RestoreClient
//   Holmfast::LoadVersionForResearchPlatform();                       // desktop players and editors
//
// A routine that fails ends without calling its completion: an unreadable
// package copy shows the failure cue and logs "基础版本信息读取失败."; a
// package copy that does not parse, or whose version cannot be compared,
// and a file that cannot be deleted or written end it with the error
// (logged by the engine as an exception).
#include <functional>
#include <memory>

#include "engine/core/Routine.h"

namespace Holmfast {

class VersionCfg;

// The version record in force (scripts see it as GameManager.versionCfg);
// replaced, never edited.
std::shared_ptr<VersionCfg>& currentVersionCfg();

// What the check is doing, for the start screen to show.
enum class VersionCheckStage { Verifying, ReadFailed, Restoring };
using VersionCheckObserver = void (*)(VersionCheckStage stage);
// Told of each stage; the start-up points the client's at the loading
// indicator. Nothing is told while it is unset.
void SetVersionCheckObserver(VersionCheckObserver observer);

// The phone check. Reads the data copy and the package copy of
// "version.json". The package wins when there is no usable data copy, or
// the data copy's version is lower, or (versions equal or higher) its
// soft_version is lower; then the data directory is cleared (client cache
// kept) and the package record is put in force, else the data record. The
// record in force is saved as the data copy, then `complate` runs.
// A data copy that is not a valid record, or whose version or soft_version
// cannot be compared, counts as absent (logged as an error).
engine::Routine CheckVersion_MobilePlatform(std::function<void()> complate);

// The restore. Puts the package record in force, deletes the client cache
// (DataPath + "clientcatch"), saves the record as the data copy and runs
// `complate`. Patch files stay. An unreadable package copy changes nothing.
engine::Routine ReloadOrlClientVersion(std::function<void()> complate);

// Desktop players and editors: the Windows editor takes
// LoadTestExtranetVersionCfg(); the Windows player the record of
// "version.json" in the streaming-assets folder; the others that in the
// persistent data folder (a missing file gives the default record).
void LoadVersionForResearchPlatform();

// The editor's record: the default, or, with AppConst's TestExtranet, the
// version of line 2 of "<application data>/BuildWindowCfg.json" with the
// channel values of the last entry for its TestExtranetChannelId.
// Throws std::runtime_error when no entry has that channel (the record
// then holds the build version only), RecordParseError for a line 2 that
// does not parse.
void LoadTestExtranetVersionCfg();

}  // namespace Holmfast
