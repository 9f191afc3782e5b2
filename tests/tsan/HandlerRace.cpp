// A request handler of the test HTTP server racing on a counter with another
// thread: ThreadSanitizer must report it under the suppressions the suite
// runs with, although the handler is called from the library's threads.
#include <httplib.h>

#include <cstdio>
#include <thread>

namespace {
int counter = 0;  // raced on, on purpose
}

int main() {
  httplib::Server server;
  server.Get("/count", [](const httplib::Request&, httplib::Response& response) {
    ++counter;
    response.set_content("ok", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  std::thread other([] {
    for (int i = 0; i < 1000; ++i) ++counter;
  });
  httplib::Client client("127.0.0.1", port);
  for (int i = 0; i < 3; ++i) client.Get("/count");
  other.join();
  server.stop();
  serving.join();
  std::printf("%d\n", counter);
}
