// The error kinds: the name and text form that the command-line tool prints ("error: KIND: MESSAGE"),
// and distinct classes, so that callers and tests tell the kinds apart by type.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pkg_core/errors.hpp"

namespace {

struct KindCase {
    const char* kind;
    std::function<void()> raise;  // throws the kind with the message "m"
    std::string textForm;
};

TEST(Errors, EachKindHasItsNameMessageAndTextForm) {
    const KindCase cases[] = {
        {"Exception", [] { throw core::GeneralException("m"); }, "m"},
        {"Unsupported", [] { throw core::UnsupportedError("m"); }, "Unsupported operation: m"},
        {"Format", [] { throw core::FormatError("m"); }, "m"},
        {"Range", [] { throw core::RangeError("m"); }, "m"},
        {"State", [] { throw core::StateError("m"); }, "m"},
        {"MissingValue", [] { throw core::MissingValueError("m"); }, "m"},
        {"FileSystem", [] { throw core::FileSystemError("m"); }, "m"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            c.raise();
            ADD_FAILURE() << "no error";
        } catch (const core::Error& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.message(), "m");
            EXPECT_EQ(std::string(error.what()), c.textForm);
        }
    }
}

TEST(Errors, StateErrorDefaultsToNoElement) {
    EXPECT_EQ(core::StateError().message(), "No element");
    EXPECT_STREQ(core::StateError().what(), "No element");
}

}  // namespace
