// The patch server's HTTP side against a real HTTP client on loopback.
#include "tools/server/HttpFileServer.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <httplib.h>
#pragma GCC diagnostic pop
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <filesystem>
#include <random>

#include "support/TempDir.h"

namespace {
using Holmfast::HttpFileServer;
namespace fs = std::filesystem;
using testing_support::TempDir;

class HttpFileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(7);
    for (int i = 0; i < 300000; ++i) big_ += static_cast<char>(random());
    dir_.Write("root/patch/lua.upkl", big_);
    dir_.Write("root/version.json", "{\"version\":\"1.1.0\"}\n");
    dir_.Write("root/empty.bin", "");
    dir_.Write("secret.txt", "outside the root");
    fs::create_symlink(dir_ / "secret.txt", dir_ / "root/link.txt");
    server_.emplace(HttpFileServer::Options{dir_ / "root"});
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  // The raw answer to a request line, as a client that does not clean its
  // paths sends it.
  std::string RawGet(const std::string& target) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), server_->port()});
    timeval limit{10, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string answer;
    std::error_code ec;
    char chunk[4096];
    while (std::size_t got = socket.read_some(asio::buffer(chunk), ec)) answer.append(chunk, got);
    return answer;
  }

  TempDir dir_;
  std::string big_;
  std::optional<HttpFileServer> server_;
};

TEST_F(HttpFileServerTest, ServesFilesWhole_InRangesAndAsHeads) {
  httplib::Client client("127.0.0.1", server_->port());
  auto whole = client.Get("/patch/lua.upkl");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(big_.size()));
  EXPECT_TRUE(whole->body == big_);
  EXPECT_EQ(client.Get("/version.json")->body, "{\"version\":\"1.1.0\"}\n");
  auto empty = client.Get("/empty.bin");
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(empty->get_header_value("Content-Length"), "0");

  struct Range {
    const char* header;
    std::size_t from, length;
  };
  for (const Range& r : {Range{"bytes=0-0", 0, 1}, Range{"bytes=100000-", 100000, 200000},
                         Range{"bytes=299990-299999", 299990, 10}, Range{"bytes=299990-999999", 299990, 10},
                         Range{"bytes=-5", 299995, 5}}) {
    auto part = client.Get("/patch/lua.upkl", {{"Range", r.header}});
    ASSERT_TRUE(part) << r.header;
    EXPECT_EQ(part->status, 206) << r.header;
    EXPECT_EQ(part->get_header_value("Content-Length"), std::to_string(r.length)) << r.header;
    EXPECT_TRUE(part->body == big_.substr(r.from, r.length)) << r.header;
  }
  for (const char* unsatisfiable : {"bytes=300000-", "bytes=400000-500000", "bytes=-0"}) {
    auto refused = client.Get("/patch/lua.upkl", {{"Range", unsatisfiable}});
    ASSERT_TRUE(refused) << unsatisfiable;
    EXPECT_EQ(refused->status, 416) << unsatisfiable;
    EXPECT_EQ(refused->get_header_value("Content-Range"), "bytes */300000") << unsatisfiable;
    EXPECT_EQ(refused->get_header_value("Content-Length"), "0") << unsatisfiable;
  }

  auto head = client.Head("/patch/lua.upkl");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(big_.size()));
  EXPECT_TRUE(head->body.empty());
}

TEST_F(HttpFileServerTest, MissingFilesAndFoldersAreNotFound) {
  httplib::Client client("127.0.0.1", server_->port());
  for (const char* path : {"/nothing", "/patch", "/patch/", "/"}) EXPECT_EQ(client.Get(path)->status, 404) << path;
}

TEST_F(HttpFileServerTest, PathsThatLeaveTheRootAreRefused) {
  for (const char* target : {"/../secret.txt", "/patch/../../secret.txt", "/%2e%2e/secret.txt",
                             "/patch/%2E%2E/%2e%2e/secret.txt", "//etc/passwd", "/..%2fsecret.txt",
                             "/patch%5c..%5c..%5csecret.txt", "/link.txt"}) {
    const std::string answer = RawGet(target);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 403") || answer.starts_with("HTTP/1.1 400")) << target << "\n" << answer;
    EXPECT_EQ(answer.find("outside the root"), std::string::npos) << target;
  }
  EXPECT_TRUE(RawGet("/patch/./../version.json").starts_with("HTTP/1.1 403")) << "a '..' is refused even inside";
  EXPECT_TRUE(RawGet("/./version.json").starts_with("HTTP/1.1 200"));
}

TEST(HttpFileServerResolve, NamesFilesBelowTheRootOnly) {
  TempDir dir;
  dir.Write("root/a/b.txt", "b");
  const std::string root = fs::canonical(dir / "root").generic_string();
  EXPECT_EQ(HttpFileServer::Resolve(root, "/a/b.txt"), root + "/a/b.txt");
  EXPECT_EQ(HttpFileServer::Resolve(root, "/a//b.txt"), root + "/a/b.txt");
  for (const char* path : {"a/b.txt", "/../root/a/b.txt", "/a/../a/b.txt", "/a\\b.txt", "//a/b.txt"})
    EXPECT_EQ(HttpFileServer::Resolve(root, path), "") << path;
  EXPECT_EQ(HttpFileServer::Resolve(root, std::string("/a/b.txt\0x", 10)), "");
}

TEST(HttpFileServerStart, ATakenPortOrAMissingFolderIsReported) {
  TempDir dir;
  std::string error;
  HttpFileServer missing({dir / "nothing"});
  EXPECT_FALSE(missing.Start(&error));
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;

  HttpFileServer first({dir.path()});
  ASSERT_TRUE(first.Start(&error)) << error;
  HttpFileServer second({dir.path(), "127.0.0.1", first.port()});
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << error;
}

}  // namespace
