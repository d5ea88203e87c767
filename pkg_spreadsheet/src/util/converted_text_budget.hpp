#pragma once
// The budget of text made for a workbook's sheets (limits::kMaxConvertedTextBytes.value): every text
// kept beside the decoded ones because conversion changed it or because it was made from a number
// (a date, a time, a number's digits). Each made text is counted once, where it is made, in the
// order it is made; passing the budget is a LimitExceeded error at that point.
#include <cstdint>
#include <string_view>

#include "pkg_spreadsheet/limits.hpp"

namespace spreadsheet {

inline constexpr std::string_view kConverted = "converted";
inline constexpr std::string_view kMadeFromANumber = "made from a number";
// What an entry that finds a made text again costs beside the text: a hash map's node and bucket.
inline constexpr std::int64_t kMadeTextEntryBytes = 64;

class ConvertedTextBudget {
public:
    explicit ConvertedTextBudget(Limit limit = limits::kMaxConvertedTextBytes) : _limit(limit) {}

    // Room for a text of `size` bytes before it is converted: conversion makes a text at most
    // five times longer, so a huge text is refused before its copy is made.
    void requireRoomToConvert(std::int64_t size) const;
    // A text of `size` more bytes kept, and `besides` bytes of what finds it again; LimitExceeded
    // when they do not fit. `what` says in the error how the text was made.
    void keep(std::int64_t size, std::string_view what, std::int64_t besides = 0);

    std::int64_t bytes() const { return _bytes; }
    Limit limit() const { return _limit; }

private:
    [[noreturn]] void _exceeded(std::int64_t size, std::string_view what, std::int64_t amount) const;

    Limit _limit;
    std::int64_t _bytes = 0;
};

}  // namespace spreadsheet
