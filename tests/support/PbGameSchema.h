/*
 * Holds two schema files as one raw string, so a test can build message types at run time without
 * generated classes. The C++ compiler sees only text: a misspelt type or a missing brace shows up
 * when the string is parsed, not when it is compiled. Messages refer to each other by full names
 * with a leading dot, such as ".game.Item", so renaming Item means changing the fields `items`,
 * `item` and `main` and the value of ByIdEntry as well. Neither file imports the other, and the
 * second gives no syntax, which makes it proto2.
 */
#pragma once
// A small protobuf schema in the text form of what
// `protoc --descriptor_set_out --include_imports` writes, for the pb tests
// and the pb fuzz target:
//   game.proto   (proto3): enum Color; messages Scalars (every scalar type),
//                Item, Bag (repeated fields, maps, a oneof, itself as a child)
//   legacy.proto (proto2): message Account with a required field

namespace testing_support {

// Some entries follow descriptor rules and must change together. A map is a repeated message field
// whose nested type has map_entry set and is named after the field: `by_id` needs ByIdEntry, with
// key as number 1 and value as 2. The proto3 optional field `opt` needs a oneof of its own,
// `_opt`. In Bag, `text`, `item` and `number` share oneof 0, so setting one clears the others. RED
// is 0 because a proto3 enum must begin with zero. Field numbers decide the tag size: 15 still
// fits one byte (15 * 8 + 2 = 122), while 16 gives 128 and takes two.
inline constexpr const char* kPbGameSchema = R"pb(
file {
  name: "game.proto" package: "game" syntax: "proto3"
  enum_type { name: "Color"
    value { name: "RED" number: 0 } value { name: "GREEN" number: 1 } value { name: "BLUE" number: 2 } }
  message_type { name: "Scalars"
    field { name: "i32"  number: 1  label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "i64"  number: 2  label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "u32"  number: 3  label: LABEL_OPTIONAL type: TYPE_UINT32 }
    field { name: "u64"  number: 4  label: LABEL_OPTIONAL type: TYPE_UINT64 }
    field { name: "s32"  number: 5  label: LABEL_OPTIONAL type: TYPE_SINT32 }
    field { name: "s64"  number: 6  label: LABEL_OPTIONAL type: TYPE_SINT64 }
    field { name: "f32"  number: 7  label: LABEL_OPTIONAL type: TYPE_FIXED32 }
    field { name: "f64"  number: 8  label: LABEL_OPTIONAL type: TYPE_FIXED64 }
    field { name: "sf32" number: 9  label: LABEL_OPTIONAL type: TYPE_SFIXED32 }
    field { name: "sf64" number: 10 label: LABEL_OPTIONAL type: TYPE_SFIXED64 }
    field { name: "fl"   number: 11 label: LABEL_OPTIONAL type: TYPE_FLOAT }
    field { name: "db"   number: 12 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
    field { name: "b"    number: 13 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "str"  number: 14 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "raw"  number: 15 label: LABEL_OPTIONAL type: TYPE_BYTES }
    field { name: "color" number: 16 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".game.Color" }
    field { name: "opt"  number: 17 label: LABEL_OPTIONAL type: TYPE_INT32 oneof_index: 0 proto3_optional: true }
    oneof_decl { name: "_opt" }
  }
  message_type { name: "Item"
    field { name: "id"   number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "tags" number: 3 label: LABEL_REPEATED type: TYPE_INT32 }
  }
  message_type { name: "Bag"
    field { name: "items"  number: 1 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Item" }
    field { name: "counts" number: 2 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Bag.CountsEntry" }
    field { name: "by_id"  number: 3 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Bag.ByIdEntry" }
    field { name: "text"   number: 4 label: LABEL_OPTIONAL type: TYPE_STRING oneof_index: 0 }
    field { name: "item"   number: 5 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Item" oneof_index: 0 }
    field { name: "number" number: 6 label: LABEL_OPTIONAL type: TYPE_INT32 oneof_index: 0 }
    field { name: "colors" number: 7 label: LABEL_REPEATED type: TYPE_ENUM type_name: ".game.Color" }
    field { name: "names"  number: 8 label: LABEL_REPEATED type: TYPE_STRING }
    field { name: "main"   number: 9 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Item" }
    field { name: "flags"  number: 10 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Bag.FlagsEntry" }
    field { name: "big"    number: 11 label: LABEL_REPEATED type: TYPE_UINT64 }
    field { name: "child"  number: 12 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Bag" }
    oneof_decl { name: "choice" }
    nested_type { name: "CountsEntry" options { map_entry: true }
      field { name: "key"   number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 } }
    nested_type { name: "ByIdEntry" options { map_entry: true }
      field { name: "key"   number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Item" } }
    nested_type { name: "FlagsEntry" options { map_entry: true }
      field { name: "key"   number: 1 label: LABEL_OPTIONAL type: TYPE_BOOL }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING } }
  }
}
file {
  name: "legacy.proto" package: "legacy"
  message_type { name: "Account"
    field { name: "name"  number: 1 label: LABEL_REQUIRED type: TYPE_STRING }
    field { name: "level" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 default_value: "1" }
  }
}
)pb";

}  // namespace testing_support
