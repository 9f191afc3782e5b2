#pragma once
// Util: MD5 sums as 32 lowercase hexadecimal digits.
#include <cstdint>
#include <span>
#include <string>

namespace Holmfast::Util {

std::string md5(const std::string& source);
std::string md5(std::span<const std::uint8_t> bytes);
// The MD5 of a file's content and its length; "" and 0 when it cannot be read.
std::string md5file(const std::string& file, std::int64_t& length);

}  // namespace Holmfast::Util
