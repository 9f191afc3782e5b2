// The release loop end to end on loopback: two builds made by holmfast-pack,
// the release between them served by the HTTP file server of this process
// (or by nginx as docs/server.md configures it), and a headless emulated
// phone running the host's update module, holmfast.update.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/HttpTestServer.h"
#include "engine/io/Files.h"
#include "patch/VersionCfg.h"
#include "support/BackgroundProgram.h"
#include "support/DocBlocks.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/ZipPackage.h"
#include "tools/server/HttpFileServer.h"
#include "support/SetupSkip.h"

namespace {
namespace fs = std::filesystem;
using testing_support::ProgramOutcome;
using testing_support::TempDir;

// The game around the updater: it says which scripts run (as the module
// MARKER says), updates, and quits once it plays.
constexpr const char* kGame = R"(game = {}
local function say(what)
  print(string.format("test: %s %s with %s", what, Holmfast.GameManager.versionCfg.version,
                      require("MARKER").text))
end
function game.OnApplicationQuit() end
function game.Main(kind)
  say("started (" .. kind .. ") at")
  require("holmfast.update").run("test", os.getenv("HOLMFAST_DEMO_PATCH_URL"), function(updating)
    if not updating then
      say("playing")
      Engine.Application.Quit()
    end
  end)
end
)";

// A Lua module whose `text` shows in the log which build's scripts are running. The text is put
// between quotes unescaped, so it must hold no quote or backslash.
std::string Marker(const std::string& text) { return "return { text = \"" + text + "\" }\n"; }

// Each test gets a package installed at 1.0.0 and a release folder leading to 1.1.0. The data
// folder outlives each Start within a test, so a second Start acts as the next launch of the same
// installed game.
class UpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeRelease("network/marker"); }

  // Both builds, the release between them and the installed package, with
  // the marker module at `marker` (a script path without ".lua").
  void MakeRelease(const std::string& marker) {
    // Checked before any packing, so that a machine which cannot draw offscreen skips without
    // building anything.
    std::string error;
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    MakeBuild("1.0.0", marker, Marker("scripts v1"), "");
    // The builds differ in two things: the text of the marker module, and notes.txt, which only
    // this one has. The game script is the same in both.
    MakeBuild("1.1.0", marker, Marker("scripts v2"), "build-1.1.0/notes.txt");
    // The release is worked out from the two finished build folders, so both MakeBuild calls must
    // come first.
    Pack({"release", "--from", dir_ / "build-1.0.0", "--to", dir_ / "build-1.1.0", "--out", dir_ / "release"});
    // The installed package: the 1.0.0 build as the assets of a zip.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "build-1.0.0"))
      if (entry.is_regular_file())
        entries["assets/" + entry.path().lexically_relative(dir_ / "build-1.0.0").generic_string()] =
            dir_.Read(entry.path().lexically_relative(dir_.path()).string());
    testing_support::WriteZip(dir_ / "game.apk", entries);
  }

  // Takes the words by value, since the program's path is put in front of them. A failed run shows
  // the packer's stderr.
  void Pack(std::vector<std::string> words) {
    words.insert(words.begin(), HOLMFAST_PACK);
    auto run = testing_support::RunProgram(words, dir_.path());
    ASSERT_EQ(run.code, 0) << run.err;
  }

  // Both builds carry the package's record at 1.0.0; the release steps it.
  void MakeBuild(const std::string& name, const std::string& markerPath, const std::string& marker,
                 const std::string& extra) {
    // The Lua sources stay in a folder beside the build, so that only their bundles end up in it.
    const std::string lua = "lua-" + name;
    std::string game = kGame;
    // The placeholder occurs once in the script and is 6 characters long. With "network/marker"
    // the game requires "network/marker", and the module is written to network/marker.lua under
    // the same source folder.
    game.replace(game.find("MARKER"), 6, markerPath);
    dir_.Write(lua + "/game.lua", game);
    dir_.Write(lua + "/" + markerPath + ".lua", marker);
    dir_.Write("build-" + name + "/version.json", R"({"version":"1.0.0","chanel_name":"test"})");
    if (!extra.empty()) dir_.Write(extra, "a file the new build adds");
    // Runs last because it packs the scripts written above.
    Pack({"bundle", "lua", dir_ / lua, dir_ / ("build-" + name + "/lua")});
  }

  // Returns nothing for a file that cannot be opened, which keeps a missing file apart from an
  // empty one. Binary mode matters for the archives.
  static std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // One start of the phone against the patch server at `url`.
  ProgramOutcome Start(const std::string& url) {
    // The child inherits this variable and the game script reads it with os.getenv. The last
    // argument allows overwriting, so a later Start in the same test can point at another server.
    setenv("HOLMFAST_DEMO_PATCH_URL", url.c_str(), 1);
    // The game quits by itself once it plays. The package and data folder are the same on every
    // call; only the URL changes.
    return testing_support::RunProgram({HOLMFAST_PLAYER, "--platform", "android", "--package", dir_ / "game.apk",
                                        "--data", dir_ / "data", "--headless", "--seconds", "60"},
                                       dir_.path());
  }

  // Reads the version the data folder records, not that of the package, which stays at 1.0.0.
  std::string DataVersion() {
    auto text = ReadFile(dir_ / "data/version.json");
    return text ? Holmfast::VersionCfg::Create(*text).version() : "(none)";
  }

  // Serves the release folder.
  std::string ServeRelease() {
    // emplace replaces any server held from before, and the member keeps the new one running after
    // this method returns.
    files_.emplace(Holmfast::HttpFileServer::Options{dir_ / "release"});
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(files_->Start(&error)) << error;
    return "http://127.0.0.1:" + std::to_string(files_->port()) + "/";
  }

  // The player logs on stderr.
  static bool Has(const ProgramOutcome& run, const std::string& text) {
    // Looks anywhere in the log, so the checks made with it show that a line appeared, not in
    // which order.
    return run.err.find(text) != std::string::npos;
  }

  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the server goes first, then the folder it
  // serves.
  std::optional<Holmfast::HttpFileServer> files_;
};

TEST_F(UpdateFlowTest, TheUpdateIsAppliedAndTheSecondStartHasNothingToDo) {
  const std::string url = ServeRelease();
  // One process run covers the whole update: the scripts start at 1.0.0, install the release, are
  // started again with the kind "ReStart", and then play at 1.1.0.
  auto first = Start(url);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(Has(first, "test: started (game) at 1.0.0 with scripts v1")) << first.err;
  EXPECT_TRUE(Has(first, "test: update to 1.1.0 installed (2 files); restarting the scripts")) << first.err;
  EXPECT_TRUE(Has(first, "test: started (ReStart) at 1.1.0 with scripts v2")) << first.err;
  EXPECT_TRUE(Has(first, "test: playing 1.1.0 with scripts v2")) << first.err;
  EXPECT_EQ(DataVersion(), "1.1.0");
  EXPECT_EQ(dir_.Read("data/notes.txt"), "a file the new build adds");
  EXPECT_EQ(dir_.Read("data/patchMd5.lua"), dir_.Read("release/patchMd5.lua"));

  // Taken between the two starts, so that the difference at the end counts the requests of the
  // second start alone.
  const auto requests = files_->RequestsServed();
  auto second = Start(url);
  ASSERT_EQ(second.code, 0) << second.err;
  // The package still holds 1.0.0, so starting at 1.1.0 shows that the data folder's version and
  // scripts take precedence over it.
  EXPECT_TRUE(Has(second, "test: started (game) at 1.1.0 with scripts v2")) << second.err;
  EXPECT_TRUE(Has(second, "test: version 1.1.0 is up to date, nothing to download")) << second.err;
  EXPECT_FALSE(Has(second, "ReStart")) << second.err;
  EXPECT_EQ(files_->RequestsServed() - requests, 1u) << "only the version record is asked for";
}

// nginx from the system, where a user's PATH may not reach it.
std::string FindNginx() {
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      // With no colon left, substr(0, npos) takes the whole rest, so the last entry is handled
      // like the others. For "/usr/bin:/bin" the candidates are /usr/bin/nginx and then
      // /bin/nginx, and the first executable one wins.
      const fs::path candidate = fs::path(rest.substr(0, colon)) / "nginx";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
  }
  return access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "";
}

// Binds port 0 to have the system choose, and gives the port up on return, since the server under
// test must bind it itself.
std::uint16_t FreePort() {
  asio::io_context io;
  asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

bool Accepts(std::uint16_t port) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  std::error_code ec;
  // The overload with an error code turns a refused connection into false instead of an exception,
  // so this can be polled while the server starts.
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  return !ec;
}

TEST_F(UpdateFlowTest, TheWebServerBlockOfTheDocsServesTheUpdate) {
  const std::string nginx = FindNginx();
  if (nginx.empty()) SKIP_UNLESS_CI() << "no nginx (scripts/install-deps.sh installs it)";
  // The page's block as it stands, on a free port of loopback and this test's release.
  std::string block = testing_support::CodeBlockOf(HOLMFAST_SERVER_DOC,
                                                   "## Serving a release from a web server", "nginx");
  const std::uint16_t port = FreePort();
  using Edit = std::pair<std::string, std::string>;
  for (const auto& [from, to] : {Edit{"listen 8080;", "listen 127.0.0.1:" + std::to_string(port) + ";"},
                                 Edit{"root /srv/mygame/release;", "root " + (dir_ / "release") + ";"}}) {
    const auto at = block.find(from);
    // The page must contain these lines exactly. Without this stop, a reworded page would leave
    // nginx on the page's own port and folder.
    ASSERT_NE(at, std::string::npos) << from;
    block.replace(at, from.size(), to);
  }
  const std::string web = dir_ / "nginx";
  fs::create_directories(web + "/temp");
  // A server of the test's own, in the foreground, with every file it writes in its folder.
  dir_.Write("nginx/nginx.conf", "daemon off;\nmaster_process off;\npid " + web + "/nginx.pid;\nerror_log " + web +
                                     "/error.log;\nevents { worker_connections 64; }\nhttp {\naccess_log " + web +
                                     "/access.log;\nclient_body_temp_path " + web + "/temp;\n" + block + "}\n");
  testing_support::BackgroundProgram server;
  // -p, -e and -c set the prefix, the error log and the configuration, so nginx uses none of the
  // system's. The error log is given here too, as messages can come before the configuration is
  // read.
  server.Start({nginx, "-p", web, "-e", web + "/error.log", "-c", web + "/nginx.conf"}, web + "/out.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Accepts(port) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Asks once more after the loop, which may have ended at the deadline, and shows both logs if
  // nothing listens.
  ASSERT_TRUE(Accepts(port)) << server.Log() << engine::files::ReadText(web + "/error.log").value_or("");

  auto run = Start("http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run, "test: update to 1.1.0 installed (2 files); restarting the scripts")) << run.err;
  EXPECT_TRUE(Has(run, "test: playing 1.1.0 with scripts v2")) << run.err;
  EXPECT_EQ(DataVersion(), "1.1.0");
  EXPECT_EQ(dir_.Read("data/patchMd5.lua"), dir_.Read("release/patchMd5.lua"));
}

// The same loop with the changed module three folders deep, in a bundle
// beyond the 25 that the package's list names.
class DeepModuleUpdateFlowTest : public UpdateFlowTest {
 protected:
  // Replaces the base SetUp instead of calling it, so the builds are made once, with the deeper
  // marker path.
  void SetUp() override { MakeRelease("ui/shop/item/marker"); }
};

TEST_F(DeepModuleUpdateFlowTest, TheUpdateReplacesTheDeepModule) {
  // The bundle is named after the module's folder, with underscores for slashes: ui/shop/item
  // gives lua_ui_shop_item. The check makes sure the release lists that bundle before the player
  // is started.
  EXPECT_NE(dir_.Read("release/patchMd5.lua").find("lua/lua_ui_shop_item.bundle3d\t"), std::string::npos);
  auto run = Start(ServeRelease());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run, "test: started (game) at 1.0.0 with scripts v1")) << run.err;
  EXPECT_TRUE(Has(run, "test: update to 1.1.0 installed (2 files); restarting the scripts")) << run.err;
  EXPECT_TRUE(Has(run, "test: playing 1.1.0 with scripts v2")) << run.err;
}

TEST_F(UpdateFlowTest, ADamagedPatchIsRefusedAndTheOldVersionKeepsWorking) {
  const std::string archive = dir_ / "release/lua.upkl";
  // Kept in memory because the file on disk is overwritten below and put back at the end.
  const auto good = *ReadFile(archive);
  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  // XOR with a nonzero value always changes the byte, and the length stays the same, so this
  // damage shows only in the content. The truncated case changes the length as well.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  const std::string url = ServeRelease();
  for (const Damage& damage : {Damage{"corrupted", flipped}, Damage{"truncated", good.substr(0, good.size() / 2)}}) {
    SCOPED_TRACE(damage.what);
    dir_.Write("release/lua.upkl", damage.bytes);
    // Gives each kind of damage a fresh install, so nothing left by the previous round can affect
    // the result.
    fs::remove_all(dir_ / "data");
    auto run = Start(url);
    // A refused update is no failure of the game: it goes on to play the old version and exits
    // with 0.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run, "test: update refused: lua.upkl has MD5")) << run.err;
    EXPECT_TRUE(Has(run, "staying at version 1.0.0")) << run.err;
    EXPECT_TRUE(Has(run, "test: playing 1.0.0 with scripts v1")) << run.err;
    EXPECT_EQ(DataVersion(), "1.0.0");
    // Neither the release's list nor a folder of new scripts may be left behind, because the next
    // start would then find a half-applied update.
    EXPECT_FALSE(fs::exists(dir_ / "data/patchMd5.lua"));
    EXPECT_FALSE(fs::exists(dir_ / "data/lua"));
  }
  // Mended on the server, the next start updates.
  dir_.Write("release/lua.upkl", good);
  // The data folder of the last refused start is kept on purpose here: the update has to work from
  // the state a refusal leaves.
  auto mended = Start(url);
  EXPECT_TRUE(Has(mended, "test: playing 1.1.0 with scripts v2")) << mended.err;
}

TEST_F(UpdateFlowTest, AnInterruptedDownloadLeavesNoPartOfItAndTheNextStartDownloadsAgain) {
  // A server that sends half of every archive and then drops the connection.
  const std::string release = dir_ / "release";
  testing_support::TestHttpServer dropping;
  dropping.routes().Get(R"(/(.*))", [release](const httplib::Request& request, httplib::Response& response) {
    // The content provider runs after this handler has returned, so the bytes are held by a shared
    // pointer that the provider copies.
    auto bytes = std::make_shared<std::string>(*ReadFile(release + "/" + request.matches[1].str()));
    if (!request.path.ends_with(".upkl")) return response.set_content(*bytes, "application/octet-stream");
    // The full size is announced although only half is sent, which lets the client tell that the
    // transfer was cut short.
    response.set_content_provider(bytes->size(), "application/octet-stream",
                                  [bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // For 1000 bytes the first call has offset 0 and sends 500;
                                    // the next has offset 500, returns false, and the connection
                                    // ends there.
                                    if (offset >= bytes->size() / 2) return false;  // the connection drops
                                    return sink.write(bytes->data(), bytes->size() / 2);
                                  });
  });
  dropping.Start();
  auto interrupted = Start(dropping.Url("/"));
  ASSERT_EQ(interrupted.code, 0) << interrupted.err;
  EXPECT_TRUE(Has(interrupted, "lua.upkl did not download (1)")) << interrupted.err;
  EXPECT_TRUE(Has(interrupted, "test: playing 1.0.0 with scripts v1")) << interrupted.err;
  EXPECT_EQ(DataVersion(), "1.0.0");
  // Searches for the name as a part of each file name, so a leftover with an added prefix or
  // suffix is found too.
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "data"))
    EXPECT_EQ(entry.path().filename().string().find("lua.upkl"), std::string::npos)
        << "a part of the download stayed: " << entry.path();

  // The same data folder now meets a complete server, so this start also shows that the cut
  // download does not block a later one.
  auto again = Start(ServeRelease());
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(Has(again, "test: lua.upkl downloaded and checked (1/2)")) << again.err;
  EXPECT_TRUE(Has(again, "test: playing 1.1.0 with scripts v2")) << again.err;
  EXPECT_EQ(DataVersion(), "1.1.0");
}

}  // namespace
