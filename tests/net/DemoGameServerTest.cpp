// Two players in the demo game's lobby, on loopback sockets that speak the
// frame format and cipher themselves.
#include "tools/server/DemoGameServer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <chrono>

#include "codec/Chlxor.h"
#include "engine/core/ByteOrder.h"

namespace {
using Holmfast::DemoGameServer;
using Holmfast::ReferenceServer;
using Fields = DemoGameServer::Fields;

// A blocking client on one loopback connection. Send wraps fields in a demo body and SendRaw
// passes bytes as they are; both leave the framing to ReferenceServer::MakeFrame. Next takes
// exactly one frame off the socket, so a test must read the frames in the order the server sent
// them, and one left unread meets the next Expect.
class Player {
 public:
  explicit Player(std::uint16_t port) : socket_(io_) {
    socket_.connect({asio::ip::address_v4::loopback(), port});
    timeval limit{10, 0};  // a reply that never comes fails the test instead of hanging it
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  void Send(std::uint16_t id, const Fields& fields) {
    asio::write(socket_, asio::buffer(ReferenceServer::MakeFrame(id, DemoGameServer::Body(fields))));
  }
  void SendRaw(std::uint16_t id, std::vector<std::uint8_t> body) {
    asio::write(socket_, asio::buffer(ReferenceServer::MakeFrame(id, body)));
  }

  // The next frame: its id and its deciphered body.
  std::pair<std::uint16_t, std::vector<std::uint8_t>> Next() {
    std::uint8_t header[6];
    asio::read(socket_, asio::buffer(header));
    // The length at offset 2 counts the six header bytes too: a 3-byte body travels as length 9,
    // and 9 - 6 = 3 bytes are left to read. The id follows at offset 4.
    const std::size_t length = engine::LoadLittle<std::uint16_t>(header + 2);
    std::vector<std::uint8_t> body(length - 6);
    asio::read(socket_, asio::buffer(body));
    Holmfast::Chlxor::DecodeAll(body);
    return {engine::LoadLittle<std::uint16_t>(header + 4), body};
  }
  // The next frame, which must carry a demo message of `id`.
  Fields Expect(std::uint16_t id) {
    auto [got, body] = Next();
    EXPECT_EQ(got, id);
    Fields fields;
    EXPECT_TRUE(DemoGameServer::FromBody(body, fields));
    return fields;
  }

 private:
  // Declared before socket_, which is built on it and has to be destroyed first.
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

// Fills text field 1, which carries the name in a login request and the line in a chat message.
Fields Text(const std::string& value) {
  Fields f;
  f.text[1] = {value};
  return f;
}

class DemoGameServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any traffic, since Next deciphers with Chlxor. A failed Start is fatal here, so
    // no test body runs without a port to connect to.
    Holmfast::Chlxor::Init();
    std::string error;
    ASSERT_TRUE(game_.server().Start(&error)) << error;
  }
  DemoGameServer game_;
  // Bound to a part of game_, so it has to stay declared after it.
  ReferenceServer& server_ = game_.server();
};

TEST_F(DemoGameServerTest, TwoPlayersSeeEachOtherAndChat) {
  Player ada(server_.port()), bo(server_.port());
  ada.Send(DemoGameServer::kLoginRequest, Text("ada"));
  Fields reply = ada.Expect(DemoGameServer::kLoginReply);
  EXPECT_EQ(reply.number[1], 1u);
  EXPECT_EQ(reply.text[2], std::vector<std::string>{"ada"});
  EXPECT_EQ(ada.Expect(DemoGameServer::kPlayerList).text[1], std::vector<std::string>{"ada"});

  bo.Send(DemoGameServer::kLoginRequest, Text("bo"));
  EXPECT_EQ(bo.Expect(DemoGameServer::kLoginReply).number[1], 1u);
  const std::vector<std::string> both{"ada", "bo"};
  EXPECT_EQ(bo.Expect(DemoGameServer::kPlayerList).text[1], both);
  // Ada gets a second list because bo joined; names stand in the order of login.
  EXPECT_EQ(ada.Expect(DemoGameServer::kPlayerList).text[1], both);

  bo.Send(DemoGameServer::kChatSend, Text("hello, ada"));
  // The sender gets the line as well, with the name in field 1 and the text in field 2.
  for (Player* p : {&ada, &bo}) {
    Fields line = p->Expect(DemoGameServer::kChatMessage);
    EXPECT_EQ(line.text[1], std::vector<std::string>{"bo"});
    EXPECT_EQ(line.text[2], std::vector<std::string>{"hello, ada"});
  }
  ada.Send(DemoGameServer::kChatSend, Text("hi bo"));
  EXPECT_EQ(bo.Expect(DemoGameServer::kChatMessage).text[2], std::vector<std::string>{"hi bo"});
  EXPECT_EQ(ada.Expect(DemoGameServer::kChatMessage).text[1], std::vector<std::string>{"ada"});
}

TEST_F(DemoGameServerTest, APlayerWhoLeavesLeavesTheList) {
  Player ada(server_.port());
  ada.Send(DemoGameServer::kLoginRequest, Text("ada"));
  ada.Expect(DemoGameServer::kLoginReply);
  ada.Expect(DemoGameServer::kPlayerList);
  {
    Player bo(server_.port());
    bo.Send(DemoGameServer::kLoginRequest, Text("bo"));
    bo.Expect(DemoGameServer::kLoginReply);
    // Takes the two-name list off ada's socket; otherwise the Expect after the block would read
    // this one instead of the list sent when bo leaves.
    EXPECT_EQ(ada.Expect(DemoGameServer::kPlayerList).text[1].size(), 2u);
  }
  // Bo's socket closed at the end of the block, and that alone makes the server send the shorter
  // list.
  EXPECT_EQ(ada.Expect(DemoGameServer::kPlayerList).text[1], std::vector<std::string>{"ada"});
}

TEST_F(DemoGameServerTest, RefusesTakenAndEmptyNames_DropsChatBeforeLogin_EchoesTheRest) {
  Player ada(server_.port()), other(server_.port());
  ada.Send(DemoGameServer::kLoginRequest, Text("ada"));
  ada.Expect(DemoGameServer::kLoginReply);
  ada.Expect(DemoGameServer::kPlayerList);

  other.Send(DemoGameServer::kChatSend, Text("nobody hears this"));
  // One name is taken, the other empty. Each refusal has 0 in number 1 and a reason in text 3, and
  // the connection stays open, so the same socket can try again.
  for (const char* name : {"ada", ""}) {
    other.Send(DemoGameServer::kLoginRequest, Text(name));
    Fields refused = other.Expect(DemoGameServer::kLoginReply);
    EXPECT_EQ(refused.number[1], 0u) << name;
    EXPECT_FALSE(refused.text[3].empty()) << name;
  }
  // The plain and greeting messages of the demo come back as sent, and the
  // chat line above reached nobody: the echo is the next thing either sees.
  other.SendRaw(1001, {1, 2, 3});
  auto [id, body] = other.Next();
  EXPECT_EQ(id, 1001);
  EXPECT_EQ(body, (std::vector<std::uint8_t>{1, 2, 3}));
  ada.SendRaw(1002, {9});
  EXPECT_EQ(ada.Next().second, std::vector<std::uint8_t>{9});
}

TEST(DemoGameServerWire, MessagesRoundTripAndDamagedOnesAreRefused) {
  Fields fields;
  // The empty string must survive as a third entry, and 300 in number 2 is above 127, so its
  // varint takes two bytes.
  fields.text[1] = {"ada", "bo", ""};
  fields.text[3] = {"reason"};
  fields.number[2] = 300;
  Fields back;
  ASSERT_TRUE(DemoGameServer::FromBody(DemoGameServer::Body(fields), back));
  EXPECT_EQ(back.text, fields.text);
  EXPECT_EQ(back.number, fields.number);
  // demo.ChatMessage{from = "a", text = "b"} as protoc writes it.
  EXPECT_EQ(DemoGameServer::Encode(Fields{{{1, {"a"}}, {2, {"b"}}}, {}}),
            (std::vector<std::uint8_t>{0x0A, 1, 'a', 0x12, 1, 'b'}));

  // In order: no bytes at all; a length prefix of 5 with one byte behind it; a string said to be 5
  // bytes long with none there; a tag of wire type 3, a group start; and a varint whose
  // continuation bit promises a byte that never comes.
  for (const auto& damaged : std::vector<std::vector<std::uint8_t>>{
           {}, {5, 0, 0, 0, 0x0A}, {2, 0, 0, 0, 0x0A, 5}, {1, 0, 0, 0, 0x0B}, {1, 0, 0, 0, 0x80}}) {
    Fields ignored;
    EXPECT_FALSE(DemoGameServer::FromBody(damaged, ignored)) << damaged.size();
  }
}

}  // namespace
