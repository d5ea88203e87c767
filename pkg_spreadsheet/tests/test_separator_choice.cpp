#include <gtest/gtest.h>

#include <string>

#include "delimited/separator_choice.hpp"

using spreadsheet::chooseSeparator;
using spreadsheet::SeparatorChoice;

namespace {

// The separators tried, in order, the chosen one last: ",;\t" when tab is chosen.
std::string triedSeparators(const SeparatorChoice& choice) {
    std::string tried;
    for (const spreadsheet::CSV* csv : choice.passedOver) tried += csv->separator;
    return tried + std::string(choice.chosen->separator);
}

struct ChoiceCase {
    const char* name;
    std::string text;
    std::string tried;
};

class SeparatorFallback : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SeparatorFallback, ChoosesByTheFirstRow) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(triedSeparators(chooseSeparator(c.text)), c.tried);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SeparatorFallback,
    testing::Values(
        ChoiceCase{"CommaWithTwoCells", "a,b\nc", ","},
        ChoiceCase{"SemicolonWhenCommaGivesOneCell", "a;b\nc", ",;"},
        ChoiceCase{"TabWhenNeitherSplits", "a\tb", ",;\t"},
        ChoiceCase{"TabAsLastResortForOneCell", "a\n", ",;\t"},
        ChoiceCase{"TabForAnEmptyText", "", ",;\t"},
        ChoiceCase{"OnlyTheFirstRowCounts", "Title\na,b\nc;d", ",;\t"},
        ChoiceCase{"AnEmptyFirstLineHasNoCellsAndKeepsComma", "\na;b", ","},
        ChoiceCase{"ALeadingSeparatorAddsAnEmptyCell", ",a", ","},
        ChoiceCase{"ATrailingSeparatorAddsNoCell", "a,\nb", ",;\t"},
        ChoiceCase{"AQuotedCommaIsOneCell", "\"a,b\"\nc", ",;\t"},
        ChoiceCase{"ALoneCrEndsTheFirstRow", "a\rb,c", ",;\t"},
        // A first row that does not parse keeps its configuration: the load fails with its error.
        ChoiceCase{"AQuoteLeftOpenKeepsComma", "\"a", ","},
        ChoiceCase{"AnInvalidRowKeepsComma", "ab\"c,d", ","},
        // One multi-line cell under comma; semicolon reads lines alone and cannot close the quote.
        ChoiceCase{"AMultiLineFirstRowKeepsSemicolon", "\"a\nb\"\nc;d", ",;"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
