/*
 * Keeps one clipboard choice per client context and falls back to text held in memory when none is
 * in use.
 */
#include "engine/platform/Clipboard.h"

#include "engine/core/ClientContext.h"

namespace engine {
namespace {

class StandIn final : public Clipboard {
 public:
  std::string GetText() override { return text_; }
  void SetText(std::string_view text) override { text_ = text; }

 private:
  std::string text_;
};

struct Clipboards {
  StandIn standIn;
  std::shared_ptr<Clipboard> used;
};

Clipboards& Of() { return ClientContext::Current().Get<Clipboards>(); }

}  // namespace

Clipboard& Clipboard::Current() {
  Clipboards& c = Of();
  return c.used ? *c.used : c.standIn;
}

void Clipboard::Use(std::shared_ptr<Clipboard> clipboard) { Of().used = std::move(clipboard); }

}  // namespace engine
