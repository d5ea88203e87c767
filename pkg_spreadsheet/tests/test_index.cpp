/*
 * Fills an insertion-ordered map from strings to integers, overwrites some keys and compares
 * lookups with the entry list, with and without reserved room. A last test clears an index and
 * expects both its row map and its column map to be empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pkg_spreadsheet/index.hpp"

using spreadsheet::Index;
using spreadsheet::OrderedIndexMap;
using Entries = std::vector<std::pair<std::string, std::int64_t>>;

TEST(OrderedIndexMap, KeepsFirstPlaceAndLastValue) {
    OrderedIndexMap map;
    EXPECT_EQ(map.find("a"), nullptr);
    map.set("b", 0);
    map.set("a", 1);
    // Setting b again replaces its value 0 by 2 but leaves it ahead of a.
    map.set("b", 2);
    map.set("", 3);
    EXPECT_EQ(map.entries(), (Entries{{"b", 2}, {"a", 1}, {"", 3}}));
    ASSERT_NE(map.find("b"), nullptr);
    EXPECT_EQ(*map.find("b"), 2);
    EXPECT_EQ(*map.find(""), 3);
    EXPECT_EQ(map.find("c"), nullptr);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find("b"), nullptr);
    map.set("c", 4);
    EXPECT_EQ(map.entries(), (Entries{{"c", 4}}));
}

// Growth rehashes many times; every key stays findable, in first-insertion order.
TEST(OrderedIndexMap, ManyKeysThroughGrowth) {
    for (bool reserved : {false, true}) {
        OrderedIndexMap map;
        if (reserved) map.reserve(50'000);
        // The last 20,000 passes overwrite keys 0 to 19,999, so key 5 ends with 30,005 while key
        // 25,000 keeps 25,000.
        for (int i = 0; i < 50'000; ++i) map.set("key " + std::to_string(i % 30'000), i);
        ASSERT_EQ(map.size(), 30'000u);
        for (int i = 0; i < 30'000; ++i) {
            const std::string key = "key " + std::to_string(i);
            ASSERT_NE(map.find(key), nullptr) << key;
            EXPECT_EQ(*map.find(key), i < 20'000 ? i + 30'000 : i);
            EXPECT_EQ(map.entries()[i].first, key);
        }
        EXPECT_EQ(map.find("key 30000"), nullptr);
    }
}

TEST(Index, ClearEmptiesBothMaps) {
    Index index;
    index.rows.set("a", 1);
    index.columns.set("b", 2);
    index.clear();
    EXPECT_TRUE(index.rows.empty());
    EXPECT_TRUE(index.columns.empty());
}
