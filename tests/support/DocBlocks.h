#pragma once
// The code examples of the documentation pages, for tests that run them as
// the page shows them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The first block of `language` (```lua) in the section of a Markdown page
// that starts with the line `heading` ("## Frame-by-frame animation"), up to
// the next heading of any level. Throws std::runtime_error when the page or
// the block is missing.
std::string CodeBlockOf(const std::filesystem::path& page, std::string_view heading, std::string_view language);

// Every block of `language` on the page, in the page's order. Throws
// std::runtime_error when the page cannot be read.
std::vector<std::string> CodeBlocksOf(const std::filesystem::path& page, std::string_view language);

}  // namespace testing_support
