#pragma once
// A reference game server for the demo and the tests: it accepts any number
// of clients and speaks the client's frame format and message cipher
// (docs/network.md). By default every frame is deciphered and echoed back,
// re-enciphered; a handler can answer differently. Modes for tests: close a
// connection after N frames (orderly or with a reset), send every frame cut
// into random small pieces, wait before every write. A connection it closes
// (after N frames, or on a frame shorter than its header) first gets the
// answers to the frames before; one that has not taken them and closed its
// side within a bound is reset.
//
// The cipher table is the process's Chlxor table: the program keys it with
// Chlxor::Init() (the built-in key of CipherSettings); in a test process the
// client's manager has keyed it already.
//
// All connection work runs on the server's own I/O thread; the public
// operations may be called from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Holmfast {

class ReferenceServer {
 public:
  struct Options {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 0;     // 0: any free port (see port())
    std::uint32_t closeAfter = 0;  // close a connection once it has sent this many frames; 0: never
    bool reset = false;         // close with a reset (RST) instead of an orderly close
    std::uint32_t pieces = 0;   // send frames in random pieces of 1..pieces bytes; 0: whole
    std::uint32_t delayMs = 0;  // wait this long before every write (frame or piece)
    std::uint32_t seed = 1;     // of the piece sizes
    bool keepRaw = false;       // record every byte received (RawReceived)
    bool verbose = false;       // a log line per connection and per frame
    // A connection the server closes, orderly, is reset when its answers are
    // not written and the client's close not heard by then.
    std::uint32_t closeWithinMs = 5000;
  };

  struct Message {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> body;  // deciphered
  };
  // Answers one received message with any number of messages; the default
  // echoes it. Runs on the server's thread.
  using Handler = std::function<std::vector<Message>(int connection, const Message& message)>;
  using LogSink = std::function<void(const std::string& line)>;
  // Hears that a connection has closed, either side having closed it. Runs
  // on the server's thread.
  using CloseHandler = std::function<void(int connection)>;

  ReferenceServer();
  explicit ReferenceServer(Options options);
  ~ReferenceServer();
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  // Before Start.
  void SetHandler(Handler handler);
  void SetLog(LogSink sink);
  void SetCloseHandler(CloseHandler handler);

  // Listens and starts the server's thread; false with the reason in *error.
  bool Start(std::string* error = nullptr);
  // Closes the listener and every connection and joins the thread.
  void Stop();
  std::uint16_t port() const;
  const Options& options() const;

  // Raw bytes to every open connection, after what is queued already.
  void SendRawToAll(std::vector<std::uint8_t> bytes);
  // A message to one open connection, after what is queued for it already;
  // nothing when it is closed. A handler reaches the other clients so.
  void SendTo(int connection, const Message& message);
  // Closes every open connection (orderly, or with a reset).
  void CloseAll(bool reset = false);
  // Stops reading from every connection after the reads in progress (a
  // peer that does not read, so the client's sends back up), or resumes.
  void PauseReading(bool paused);

  std::size_t OpenConnections() const;
  std::size_t AcceptedConnections() const;
  std::uint64_t FramesReceived() const;
  // Frames written or queued to clients: answers and SendTo's messages.
  std::uint64_t FramesSent() const;
  std::uint64_t BytesReceived() const;
  std::uint64_t ProtocolErrors() const;
  // Memory the open connections hold for bytes that wait: the start of a
  // frame whose rest has not come, answers the socket has not taken yet. A
  // connection holds none between them, so 0 while every client is idle.
  std::size_t BufferedBytes() const;
  // Everything received so far, in arrival order (keepRaw only).
  std::vector<std::uint8_t> RawReceived() const;

  // One frame: mark, length, id, enciphered body. Throws std::length_error
  // for a body above 65,529 bytes.
  static std::vector<std::uint8_t> MakeFrame(std::uint16_t id, std::span<const std::uint8_t> body);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace Holmfast
