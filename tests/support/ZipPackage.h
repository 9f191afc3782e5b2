#pragma once
// Writes a real zip archive, the way an Android package is laid out.
#include <map>
#include <string>

namespace testing_support {

// entries: name inside the archive (such as "assets/version.json") -> content.
void WriteZip(const std::string& archivePath, const std::map<std::string, std::string>& entries);

}  // namespace testing_support
