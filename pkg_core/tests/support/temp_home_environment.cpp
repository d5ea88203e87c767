// Linked whole into gtest executables: every test runs under the temporary HOME, which is
// removed when the program ends.
#include <gtest/gtest.h>

#include "support/test_files.hpp"

namespace {

class TempHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { testsupport::tempHome(); }
    void TearDown() override { testsupport::removeTempHome(); }
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);

}  // namespace
