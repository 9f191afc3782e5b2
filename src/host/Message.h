/*
 * Carries a name, an optional payload of any type and a type string from sender to handler, which
 * reads them through a read-only interface.
 */
#pragma once
// Messages sent through the facade, and the event record beside them.
#include <any>
#include <string>

namespace Holmfast {

class IMessage {
 public:
  virtual ~IMessage() = default;
  virtual const std::string& Name() const = 0;
  virtual const std::any& Body() const = 0;
  virtual const std::string& Type() const = 0;
};

class Message final : public IMessage {
 public:
  // The message owns its three values, and the accessors return references valid as long as it
  // lives. An omitted body is an empty std::any, so handlers should test it before casting.
  explicit Message(std::string name, std::any body = {}, std::string type = {})
      : name_(std::move(name)), body_(std::move(body)), type_(std::move(type)) {}
  const std::string& Name() const override { return name_; }
  const std::any& Body() const override { return body_; }
  const std::string& Type() const override { return type_; }

 private:
  std::string name_;
  std::any body_;
  std::string type_;
};

struct NotiData {
  NotiData(std::string name, std::any param) : evName(std::move(name)), evParam(std::move(param)) {}
  std::string evName;
  std::any evParam;
};

}  // namespace Holmfast
