#pragma once
// A fresh client for every test: a context of its own, current on the
// test's thread and the process's default for the fixture's life. No state
// of one test reaches the next, so the tests of a program may share one
// process. Work a test hands to other threads reaches this client whether
// it claims its client (and the fixture then ends after it) or, where code
// does not yet, enters none.
#include <gtest/gtest.h>

#include "engine/core/ClientContext.h"

namespace testing_support {

class ClientFixture : public ::testing::Test {
 protected:
  engine::ClientContext& client() { return client_; }

 private:
  engine::ClientContext client_;
  engine::ClientContext::Scope in_{client_};
  engine::ClientContext::DefaultScope standIn_{client_};
};

}  // namespace testing_support
