// UPK extraction from a file (UPKExtra::ExtraUPK), and the table read from a
// file agreeing with the one read from the same bytes in memory.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "UpkExtraction.h"

namespace {

using Holmfast::OneFileInfor;
using Holmfast::UPKExtra;

// The table, or nothing when the archive is refused.
template <class Read>
std::optional<std::vector<OneFileInfor>> TableOrNothing(Read&& read) {
  try {
    return read();
  } catch (const Holmfast::UpkError&) {
    return std::nullopt;
  }
}

bool SameTable(const std::vector<OneFileInfor>& a, const std::vector<OneFileInfor>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const OneFileInfor& x, const OneFileInfor& y) {
    return x.m_id == y.m_id && x.m_StartPos == y.m_StartPos && x.m_Size == y.m_Size && x.m_Path == y.m_Path;
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // The archive stands beside the output folder from the start, so it is not new there.
  const std::string archive = (fuzz::UpkParent() / "archive.upk").string();
  engine::files::WriteAtomic(archive, std::string_view(reinterpret_cast<const char*>(data), size));

  const auto fromFile = TableOrNothing([&] { return UPKExtra::ReadTable(archive); });
  const auto fromBytes = TableOrNothing([&] { return UPKExtra::ReadTableFromBytes(bytes); });
  fuzz::Check(fromFile.has_value() == fromBytes.has_value() && (!fromFile || SameTable(*fromFile, *fromBytes)),
              "a file and its bytes give the same table");

  fuzz::CheckExtraction(bytes, [&](const std::string& out) { UPKExtra::ExtraUPK(archive, out, nullptr); });
  return 0;
}
