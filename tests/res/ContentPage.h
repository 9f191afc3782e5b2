#pragma once
// The source files docs/content.md shows: each JSON block introduced by a
// line naming `SRC/<path>` is that file; the first block of the "Manifests"
// section is the manifest sample.
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/io/Files.h"

namespace content_page {

struct Page {
  std::map<std::string, std::string> sources;  // "ui/login/loginpanel.template.json" -> its JSON block
  std::string manifestSample;                  // the JSON block of the "Manifests" section
};

inline Page Read() {
  auto text = engine::files::ReadText(HOLMFAST_CONTENT_DOC);
  if (!text) throw std::runtime_error("cannot read " HOLMFAST_CONTENT_DOC);
  Page page;
  std::istringstream lines(*text);
  std::string line, source, section, block;
  bool inJson = false;
  const std::regex names(R"(^`SRC/([^`]+)`)");
  for (std::smatch match; std::getline(lines, line);) {
    if (inJson) {
      if (line == "```") {
        inJson = false;
        if (!source.empty()) page.sources[source] = block;
        else if (section == "### Manifests" && page.manifestSample.empty()) page.manifestSample = block;
        source.clear();
      } else {
        block += line + "\n";
      }
    } else if (line == "```json") {
      inJson = true;
      block.clear();
    } else if (line.starts_with("#")) {
      section = line;
    } else if (std::regex_search(line, match, names)) {
      source = match[1];
    }
  }
  return page;
}

}  // namespace content_page
