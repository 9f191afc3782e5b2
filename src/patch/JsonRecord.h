#pragma once
// The shell shared by the version records: a Config read from JSON text or
// from a file, and saved beside its file and renamed over it. A record class
// builds on JsonRecord and says only which members its Config has; the
// Config's line form is written and read by JsonRecordMembers.h.
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/io/Files.h"

namespace Holmfast {

// Text given as a record that is not valid JSON, not an object, or has a
// member of the wrong type.
class RecordParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A record that cannot be written: a text member that is not valid UTF-8
// (JSON text is UTF-8). Nothing is written; the old file stays.
class RecordWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace record_json {

// Writes the line and one "\n" beside the target and renames it over, so a
// crash never leaves half a record. Throws std::system_error on failure.
void Save(const std::string& path, const std::string& line);

// The std::logic_error of a record used without Config.
[[noreturn]] void ThrowNoConfig(const char* recordName);

}  // namespace record_json

// A record holds its Config, or none when it was built from a file that did
// not parse. Record is the class built on it (its kName names it in errors);
// Config has ToJsonLine() and a static Parse(text) throwing RecordParseError.
template <class Record, class Config>
class JsonRecord {
 public:
  // A record from JSON text (not a path): throws RecordParseError.
  static Record Create(const std::string& json) {
    Record record;
    record.LoadForJsonString(json);
    return record;
  }

  // The default Config.
  JsonRecord() : m_cfg(Config{}) {}
  // As Load(path) on a record that has no Config yet: a missing file gives
  // the default, an unparsable one leaves the record without Config.
  explicit JsonRecord(const std::string& path) { Load(path); }

  // Replaces the Config with the one parsed from `json`; throws
  // RecordParseError and then keeps the current one.
  void LoadForJsonString(const std::string& json) { m_cfg = Config::Parse(json); }
  // Empty path or no file: the default Config. A file that cannot be read or
  // parsed leaves the Config as it was, silently.
  void Load(const std::string& path);
  // Throws std::system_error when the file cannot be written.
  void Save(const std::string& path) const { record_json::Save(path, config().ToJsonLine()); }

  bool hasConfig() const { return m_cfg.has_value(); }
  // Throws std::logic_error on a record without Config.
  const Config& config() const {
    if (!m_cfg) record_json::ThrowNoConfig(Record::kName);
    return *m_cfg;
  }

 protected:
  explicit JsonRecord(const Config& cfg) : m_cfg(cfg) {}
  // The Config to change in place; throws as config().
  Config& EditConfig() {
    config();
    return *m_cfg;
  }

 private:
  std::optional<Config> m_cfg;
};

template <class Record, class Config>
void JsonRecord<Record, Config>::Load(const std::string& path) {
  if (path.empty() || !engine::files::Exists(path)) {
    m_cfg = Config{};
    return;
  }
  std::optional<std::string> text = engine::files::ReadText(path);
  if (!text) return;
  try {
    m_cfg = Config::Parse(*text);
  } catch (const RecordParseError&) {
    // A damaged file must not cost the record it already holds.
  }
}

}  // namespace Holmfast
