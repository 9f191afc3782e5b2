// Libraries the engine opens on first use: a table is filled from the library
// that has every function it lists, and a library that is missing, or lacks
// one of them, gives no table and says why, once and from then on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/SharedLibrary.h"

namespace {

#define TEST_LIBC_FUNCTIONS(X) X(strlen) X(strcspn)

struct LibcFunctions {
  TEST_LIBC_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

bool BindAll(const engine::SharedLibrary& lib, LibcFunctions& table) {
  return TEST_LIBC_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true;
}

bool BindOneMissing(const engine::SharedLibrary& lib, LibcFunctions& table) {
  return lib.Bind("strlen", table.strlen) && lib.Bind("holmfast_no_such_function", table.strcspn);
}

TEST(SharedLibraryTest, ATableIsFilledFromTheLibraryThatHasItsFunctions) {
  engine::LibraryTable<LibcFunctions> libc({"libc.so.6"}, &BindAll);
  EXPECT_EQ(libc.IfOpened(), nullptr) << "nothing is opened before the first Get";
  std::string error;
  const LibcFunctions* functions = libc.Get(error);
  ASSERT_NE(functions, nullptr) << error;
  EXPECT_EQ(functions->strlen("holmfast"), 8u);
  EXPECT_EQ(libc.IfOpened(), functions);
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionGivesNoTableAndSaysWhy) {
  struct Case {
    const char* soname;
    engine::LibraryTable<LibcFunctions>::Binder bind;
    const char* says;
  } cases[] = {
      {"libholmfast-no-such-library.so.1", &BindAll, "libholmfast-no-such-library.so.1"},
      {"libc.so.6", &BindOneMissing, "libc.so.6 lacks a function the engine needs"},
  };
  for (const Case& c : cases) {
    engine::LibraryTable<LibcFunctions> library({c.soname}, c.bind);
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string error;
      EXPECT_EQ(library.Get(error), nullptr) << c.soname;
      EXPECT_NE(error.find(c.says), std::string::npos) << c.soname << ": " << error;
    }
    EXPECT_EQ(library.IfOpened(), nullptr) << c.soname;
  }
}

}  // namespace
