// The error kinds: the name and text form that the command-line tool prints ("error: KIND: MESSAGE"),
// and distinct classes, so that callers and tests tell the kinds apart by type.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pkg_core/errors.hpp"

namespace {

struct KindCase {
    core::ErrorKind kind;
    const char* name;
    std::function<void()> raise;  // throws the kind with the message "m"
    std::string textForm;
};

TEST(Errors, EachKindHasItsNameMessageAndTextForm) {
    const KindCase cases[] = {
        {core::ErrorKind::General, "Exception", [] { throw core::GeneralException("m"); }, "m"},
        {core::ErrorKind::Unsupported, "Unsupported", [] { throw core::UnsupportedError("m"); }, "Unsupported operation: m"},
        {core::ErrorKind::Format, "Format", [] { throw core::FormatError("m"); }, "m"},
        {core::ErrorKind::Range, "Range", [] { throw core::RangeError("m"); }, "m"},
        {core::ErrorKind::State, "State", [] { throw core::StateError("m"); }, "m"},
        {core::ErrorKind::MissingValue, "MissingValue", [] { throw core::MissingValueError("m"); }, "m"},
        {core::ErrorKind::FileSystem, "FileSystem", [] { throw core::FileSystemError("m"); }, "m"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            ADD_FAILURE() << "no error";
        } catch (const core::Error& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_STREQ(error.kindName(), c.name);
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
