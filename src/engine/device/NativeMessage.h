#pragma once
// Texts that native code (a phone's Java or Objective-C side) sends to a
// scene object by name: the object's name, a method name and a text. The
// components listening for that method on the object receive the text on
// the main thread, at the start of the next frame.
#include <functional>
#include <string>

namespace engine {

class Component;

class NativeMessage {
 public:
  using Receiver = std::function<void(const std::string& text)>;

  // Any thread. Delivered to the first active object of that name; a
  // message nothing receives is logged as a warning. Without an engine
  // there is no frame to deliver it in, and it is dropped.
  static void Send(std::string objectName, std::string method, std::string text);
  // Main thread: `component` receives what is sent to its object for
  // `method`, while it lives and is active and enabled.
  static void Listen(Component& component, std::string method, Receiver receiver);
};

}  // namespace engine
