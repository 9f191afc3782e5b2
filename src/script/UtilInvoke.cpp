#include "script/UtilInvoke.h"

#include <algorithm>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "script/UtilBridge.h"

namespace Holmfast::Util {
namespace {

// A client's timers, and the passes' lists kept for their capacity.
struct ClientTimers {
  std::map<std::int32_t, InvokeInfo> invokeDic;
  std::vector<std::int32_t> callBackInvoke;
  std::vector<std::int32_t> needDeleteInvoke;
};

ClientTimers& Timers() { return engine::ClientContext::Current().Get<ClientTimers>(); }

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void InvokeFunc(std::int32_t id, std::int32_t del, bool isScaleTime, std::int32_t repeatcount) {
  float seconds = static_cast<float>(del) / 1000.0f;
  Timers().invokeDic[id] = InvokeInfo{seconds, seconds, isScaleTime, repeatcount};
}

void CancelInvokeFunc(std::int32_t id) { Timers().invokeDic.erase(id); }

void CancelAllInvokeFunc() {
  ClientTimers& timers = Timers();
  timers.invokeDic.clear();
  timers.callBackInvoke.clear();
  timers.needDeleteInvoke.clear();
}

const std::map<std::int32_t, InvokeInfo>& Invokes() { return Timers().invokeDic; }

void UpdateInvokeFunc() {
  auto& [invokeDic, callBackInvoke, needDeleteInvoke] = Timers();
  if (invokeDic.empty()) return;
  const float scaled = engine::Time::deltaTime();
  const float real = engine::Time::unscaledDeltaTime();
  callBackInvoke.clear();
  needDeleteInvoke.clear();

  for (auto& [id, info] : invokeDic) {
    info.nextDelta -= info.isScaleTime ? scaled : real;
    if (info.nextDelta > 0) continue;
    callBackInvoke.push_back(id);
    if (info.count >= 2) {
      --info.count;
      info.nextDelta = info.delta;  // overshoot is dropped: a timer never catches up
    } else {
      needDeleteInvoke.push_back(id);
    }
  }

  // Callbacks may add, replace or cancel timers. CancelAllInvokeFunc empties
  // the due list, which ends this pass; so walk it by index.
  for (std::size_t i = 0; i < callBackInvoke.size(); ++i) {
    std::int32_t id = callBackInvoke[i];
    if (!invokeDic.contains(id)) continue;
    bool last = Contains(needDeleteInvoke, id);
    // A failing callback is logged and the others still run, so a timer's
    // last call is never made twice.
    engine::RunGuarded([&] { CallMethod("schedule", "InvokeCallBack", {engine::Variant(id), engine::Variant(last)}); });
  }

  for (std::int32_t id : needDeleteInvoke) invokeDic.erase(id);
}

}  // namespace Holmfast::Util
