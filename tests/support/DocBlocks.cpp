/*
 * Takes fenced code blocks out of a Markdown page, line by line. Both functions track whether they
 * are in a wanted block, in some other block or in plain text. Blocks of other languages are
 * followed to their end as well, so that a shell comment starting with # inside one is not taken
 * for a heading.
 */
#include "support/DocBlocks.h"

#include <fstream>
#include <stdexcept>

namespace testing_support {

std::string CodeBlockOf(const std::filesystem::path& page, std::string_view heading, std::string_view language) {
  std::ifstream in(page);
  if (!in) throw std::runtime_error("cannot read " + page.string());
  const std::string opening = "```" + std::string(language);
  bool inSection = false, inBlock = false, inOtherBlock = false;
  std::string block;
  for (std::string line; std::getline(in, line);) {
    if (inBlock) {
      if (line == "```") return block;
      block += line + "\n";
    } else if (inOtherBlock) {
      inOtherBlock = line != "```";
    } else if (line.starts_with("```")) {
      // The whole line has to match: a lua fence with a further word after it opens an other
      // block, which is skipped.
      inBlock = inSection && line == opening;
      inOtherBlock = !inBlock;
    } else if (line.starts_with("#")) {
      // A heading of any level decides anew, so a ### line below the wanted ## heading ends the
      // section.
      inSection = line == heading;
    }
  }
  throw std::runtime_error(page.string() + " has no " + opening + " block under \"" + std::string(heading) + "\"");
}

std::vector<std::string> CodeBlocksOf(const std::filesystem::path& page, std::string_view language) {
  std::ifstream in(page);
  if (!in) throw std::runtime_error("cannot read " + page.string());
  const std::string opening = "```" + std::string(language);
  std::vector<std::string> blocks;
  bool inBlock = false, inOtherBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (inBlock) {
      if (line == "```")
        inBlock = false;
      else
        blocks.back() += line + "\n";
    } else if (inOtherBlock) {
      inOtherBlock = line != "```";
    } else if (line.starts_with("```")) {
      inBlock = line == opening;
      inOtherBlock = !inBlock;
      // The string is added at the opening fence, so back() has something to append to and a block
      // without lines yields an empty text.
      if (inBlock) blocks.emplace_back();
    }
  }
  return blocks;
}

}  // namespace testing_support
