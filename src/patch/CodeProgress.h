#pragma once
// Progress sink of the archive and LZMA operations. The caller picks the key
// and the type (to tell phases apart); the callback runs on the thread doing
// the work, so it should only store what it is given.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Holmfast {

class CodeProgress {
 public:
  using Delegate = std::function<void(const std::string& key, int type, std::int64_t a, std::int64_t b)>;

  CodeProgress() = default;
  CodeProgress(std::string key, int type, Delegate delegate)
      : key(std::move(key)), type(type), m_ProgressDelegate(std::move(delegate)) {}
  virtual ~CodeProgress() = default;

  std::string key;
  int type = 0;
  Delegate m_ProgressDelegate;

  // Codec reports: bytes consumed and bytes produced so far. Also the header
  // pass of extraction: running total of sizes and the entry's own size.
  virtual void SetProgress(std::int64_t inSize, std::int64_t outSize) {
    if (m_ProgressDelegate) m_ProgressDelegate(key, type, inSize, outSize);
  }
  // `processSize` bytes done out of `fileSize`.
  void SetProgressPercent(std::int64_t fileSize, std::int64_t processSize) {
    if (m_ProgressDelegate) m_ProgressDelegate(key, type, fileSize, processSize);
  }
};

}  // namespace Holmfast
