/*
 * Turns the names blocks of a page into entries in page order and notes the ## sections that have
 * none. ParseDocNames follows the fences and passes the lines of a block on to ParseNamesLine. The
 * subject they share carries the last class from one line to the next and is cleared at the start
 * of each block.
 */
#include "support/DocNames.h"

#include <sstream>

namespace testing_support {
namespace {

std::string Trim(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// The line "Holmfast.Util .md5 .md5file" gives three Values: Holmfast.Util, Holmfast.Util.md5 and
// Holmfast.Util.md5file. Relative words are put after the subject and leave it as it is.
void ParseNamesLine(const std::string& line, std::string& subject, std::vector<DocName>& out) {
  // The spaces around the sign tell a sample from a write-only name, which ends in "=" with no
  // space before it.
  if (auto eq = line.find(" = "); eq != std::string::npos) {
    out.push_back({DocName::Sample, Trim(line.substr(0, eq)), Trim(line.substr(eq + 3))});
    return;
  }
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    bool relative = word[0] == '.' || word[0] == ':';
    if (relative) word = subject + word;
    const bool mayBeNil = word.back() == '?';
    if (mayBeNil) word.pop_back();
    DocName e{DocName::Value, word, "", mayBeNil};
    if (word.back() == '=') {
      e.kind = DocName::WriteOnly;
      e.subject = word.substr(0, word.size() - 1);
      // Class:member= is written on the class's sample object.
      if (auto colon = e.subject.find(':'); colon != std::string::npos) {
        e.expression = e.subject.substr(colon + 1);
        e.subject = e.subject.substr(0, colon);
        if (!relative) subject = e.subject;
      }
    } else if (auto colon = word.find(':'); colon != std::string::npos) {
      e.kind = DocName::Member;
      e.subject = word.substr(0, colon);
      e.expression = word.substr(colon + 1);
      if (!relative) subject = e.subject;
    } else if (!relative) {
      subject = word;
    }
    out.push_back(e);
  }
}

}  // namespace

DocNamesPage ParseDocNames(std::istream& in, bool withConsole) {
  DocNamesPage page;
  std::string line, heading, subject;
  // sectionHasNames starts as true so that the text before the first heading is not reported as a
  // section.
  bool inNames = false, inCode = false, sectionHasNames = true, skipping = false;
  auto endSection = [&] {
    if (!sectionHasNames) page.sectionsWithoutNames.push_back(heading);
  };
  while (std::getline(in, line)) {
    if (inNames) {
      if (Trim(line) == "```") {
        inNames = false;
      } else if (std::string t = Trim(line); !skipping && !t.empty() && !t.starts_with("--")) {
        ParseNamesLine(t, subject, page.entries);
      }
      continue;
    }
    if (line.starts_with("```")) {
      if (!inCode && (Trim(line) == "```names" || Trim(line) == "```names console")) {
        inNames = true;
        sectionHasNames = true;
        subject.clear();
        // A console block that is skipped still counts as the section's names, so the section is
        // not listed as lacking them.
        skipping = Trim(line) == "```names console" && !withConsole;
      } else {
        inCode = !inCode;
      }
      continue;
    }
    if (!inCode && line.starts_with("## ")) {
      endSection();
      heading = line.substr(3);
      sectionHasNames = false;
    }
  }
  // No heading follows the last section, so it is closed here.
  endSection();
  return page;
}

}  // namespace testing_support
