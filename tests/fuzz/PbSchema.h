#pragma once
// The message types the pb target decodes against and its seeds are written
// in: the pb tests' schema (support/PbGameSchema.h).
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <array>
#include <string>

#include "support/PbGameSchema.h"

namespace fuzz {

inline constexpr std::array<const char*, 4> kPbTypes = {"game.Scalars", "game.Item", "game.Bag", "legacy.Account"};

inline constexpr const char* kPbSchema = testing_support::kPbGameSchema;

// The schema as the serialized descriptor set pb.load takes.
inline std::string PbSchemaSet() {
  google::protobuf::FileDescriptorSet set;
  google::protobuf::TextFormat::ParseFromString(kPbSchema, &set);
  return set.SerializeAsString();
}

}  // namespace fuzz
