// Two clients in one process: each has its own patch and package lists,
// download batch and archive tasks, and an archive worker logs in the client
// that started it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "patch/DownLoadMgr.h"
#include "patch/GlobalPath.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "patch/ZipInterface.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/TestClient.h"

using namespace Holmfast;
using engine::LogType;

namespace {

// The test's own client hears what reaches neither of the two.
class PatchClientsTest : public testing_support::EngineFixture {
 protected:
  testing_support::TestClient a, b;
};

TEST_F(PatchClientsTest, EachClientHasItsOwnListsAndBatch) {
  a.In([] {
    GlobalPath::localPaths() = {"lua/lua.bundle3d"};
    GlobalPath::packageMd5Infos() = {{"ui/main.bundle3d", "abc"}};
    DownLoadMgr::batch().taskFlag = "patch";
    DownLoadMgr::set_allbyes(24);
    DownLoadMgr::set_downloadCount(2);
  });
  b.In([] {
    EXPECT_FALSE(GlobalPath::LocalExists("lua/lua.bundle3d"));
    EXPECT_FALSE(GlobalPath::PackageExists("ui/main.bundle3d\tabc\t1"));
    EXPECT_EQ(DownLoadMgr::batch().taskFlag, "");
    EXPECT_EQ(DownLoadMgr::batch().m_update_all_bytes, 0);
    EXPECT_EQ(DownLoadMgr::batch().m_DownloadCnt, 0);
  });
  a.In([] {
    EXPECT_TRUE(GlobalPath::LocalExists("lua/lua.bundle3d"));
    EXPECT_TRUE(GlobalPath::PackageExists("ui/main.bundle3d\tabc\t1"));
    EXPECT_EQ(DownLoadMgr::batch().m_DownloadCnt, 2);
  });
}

TEST_F(PatchClientsTest, AnArchiveWorkerLogsInTheClientThatStartedIt) {
  testing_support::TempDir tmp;
  tmp.Write("pkg/bad.upkl", std::string(64, 'Z'));
  tmp.Write("pkg/upkInfo.cfg", "/bad.upkl\n");
  bool done = false, succeeded = true;
  b.In([&] {
    auto* host = engine::GameObject::Create("GameManager")->AddComponent<engine::Component>();
    host->StartRoutine(ZipInterface::StartUnzip({"file://" + tmp / "pkg/", tmp / "data"}, {}, [&](bool ok, double) {
      done = true;
      succeeded = ok;
    }));
  });
  for (int frame = 0; frame < 3000 && !done; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    b.Frame();
  }
  ASSERT_TRUE(done);
  EXPECT_FALSE(succeeded);
  const auto errors = b.Messages(LogType::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(errors.front().starts_with("file://" + tmp / "pkg/bad.upkl: ")) << errors.front();
  EXPECT_TRUE(a.Messages(LogType::Error).empty());
  EXPECT_TRUE(Messages(LogType::Error).empty()) << "the worker's error reached the test's own client";
}

// A package whose one archive holds `name`.txt, unpacked by `client` into
// its data folder; done when the completion has run.
struct Unpacking {
  testing_support::TempDir tmp;
  bool done = false, succeeded = false;

  Unpacking(testing_support::TestClient& client, const std::string& name) {
    tmp.Write("src/" + name + ".txt", name);
    MyPackRes::PackFolder(tmp / "src", tmp / (name + ".upk"), nullptr);
    std::filesystem::create_directories(tmp / "pkg");
    LZMAHelper::CompressFile(tmp / (name + ".upk"), tmp / ("pkg/" + name + ".upkl"));
    tmp.Write("pkg/upkInfo.cfg", "/" + name + ".upkl\n");
    client.In([&] {
      auto* host = engine::GameObject::Create("GameManager")->AddComponent<engine::Component>();
      host->StartRoutine(ZipInterface::StartUnzip({"file://" + tmp / "pkg/", tmp / "data"}, {}, [this](bool ok, double) {
        done = true;
        succeeded = ok;
      }));
    });
  }
};

TEST_F(PatchClientsTest, TwoClientsUnpackSideBySide) {
  Unpacking ofA(a, "alpha");
  a.Frame();
  Unpacking ofB(b, "beta");
  for (int frame = 0; frame < 3000 && !(ofA.done && ofB.done); ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    a.Frame();
    b.Frame();
  }
  ASSERT_TRUE(ofA.done && ofB.done);
  EXPECT_TRUE(ofA.succeeded);
  EXPECT_TRUE(ofB.succeeded);
  EXPECT_EQ(ofA.tmp.Read("data/base/alpha/alpha.txt"), "alpha");
  EXPECT_EQ(ofB.tmp.Read("data/base/beta/beta.txt"), "beta");
  a.In([&] {
    ASSERT_EQ(ZipInterface::m_TreadList.size(), 1u);
    EXPECT_EQ(ZipInterface::m_TreadList.begin()->first, "file://" + ofA.tmp / "pkg/alpha.upkl");
    EXPECT_EQ(static_cast<float>(ZipInterface::m_allPro), 1.0f);
  });
}

}  // namespace

