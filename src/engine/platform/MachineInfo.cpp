/*
 * Holds a facts source per client context and calls it anew on each read, answering default facts
 * while the source is empty, so nothing is cached.
 */
#include "engine/platform/MachineInfo.h"

#include <utility>

#include "engine/core/ClientContext.h"

namespace engine {
namespace {

struct MachineSource {
  MachineInfo::Source value;
};

MachineInfo::Source& CurrentSource() { return ClientContext::Current().Get<MachineSource>().value; }

}  // namespace

void MachineInfo::SetSource(Source source) { CurrentSource() = std::move(source); }

MachineFacts MachineInfo::Read() {
  const Source& source = CurrentSource();
  return source ? source() : MachineFacts{};
}

}  // namespace engine
