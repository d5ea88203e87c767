/*
 * Pins exact doubleText output: 5.0 keeps its decimal, positive exponents carry a plus, zero keeps
 * its sign.
 */
#include <gtest/gtest.h>

#include "pkg_core/numbers.hpp"

TEST(NumberText, Basics) {
    EXPECT_EQ(core::doubleText(5.0), "5.0");
    EXPECT_EQ(core::doubleText(1e21), "1e+21");
    EXPECT_EQ(core::doubleText(1.5e-7), "1.5e-7");
    EXPECT_EQ(core::doubleText(-0.0), "-0.0");
}
