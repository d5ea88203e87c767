/*
 * Takes one OrderedMap with move-only values through insertion, replacement, lookup, release and
 * reuse, and reads the key order back by iteration.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pkg_core/ordered_map.hpp"

namespace {

std::vector<std::string> keys(const core::OrderedMap<std::unique_ptr<std::string>>& map) {
    std::vector<std::string> out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
}

// Values that can only be moved, replaced in place, then moved out whole.
TEST(OrderedMap, ReplacesInPlaceAndReleasesInOrder) {
    core::OrderedMap<std::unique_ptr<std::string>> map;
    *map.set("two", std::make_unique<std::string>("first")) += "!";
    map.set("one", std::make_unique<std::string>("1"));
    // Setting an existing key swaps the value but keeps its place: "two" was set first, so the
    // order stays two, one.
    map.set("two", std::make_unique<std::string>("second"));
    EXPECT_EQ(keys(map), (std::vector<std::string>{"two", "one"}));
    ASSERT_NE(map.find("two"), nullptr);
    EXPECT_EQ(**map.find("two"), "second");
    EXPECT_EQ(map.find("three"), nullptr);

    auto released = map.releaseEntries();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].first, "two");
    EXPECT_EQ(*released[1].second, "1");
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find("one"), nullptr);
    // A null pointer is stored like another value, so the key must still be listed.
    map.set("one", nullptr);
    EXPECT_EQ(keys(map), (std::vector<std::string>{"one"}));
}

}  // namespace
