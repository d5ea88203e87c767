// What the window's two threads do, without the window: the check reads the chosen files while a
// run makes their briefings, at the same time. Under the thread sanitizer this is the window's
// share of the threads: each of them starts the library's inflating and converting threads too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/test_files.hpp"
#include "support/workbooks.hpp"

namespace {

// A workbook whose worksheet is large enough, compressed, to be inflated ahead, and whose rows
// fill several batches for the converting thread: 14 columns of letters that hardly compress.
std::string largeWorkbook(int rows) {
    std::uint32_t seed = 12345;
    auto letters = [&seed](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += static_cast<char>('a' + (seed >> 24) % 26);
        }
        return text;
    };
    std::string sheet;
    for (int r = 1; r <= rows; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 14; ++c)
            sheet += "<c t=\"inlineStr\"><is><t>" + (r == 1 ? "h" + std::to_string(c + 1) : letters(16)) + "</t></is></c>";
        sheet += "</row>";
    }
    return testsupport::xlsxOfRows(sheet);
}

TEST(CheckAndRunThreads, ReadAndMakeTheSameFilesAtOnce) {
    const std::string folder = testsupport::makeTempFolder("check_and_run");
    const std::string workbook = folder + "/week.xlsx";
    const std::string csv = folder + "/list.csv";
    testsupport::writeFile(workbook, largeWorkbook(3000));
    testsupport::writeFile(csv, testsupport::csvRow("h", 14) + "\n" + testsupport::csvRow("v", 14) + "\n");
    const std::vector<std::string> files{workbook, csv};
    constexpr int kRounds = 3;

    std::vector<std::size_t> checkedRows;
    std::string checkError;
    std::thread check([&] {
        try {
            for (int round = 0; round < kRounds; ++round)
                for (const std::string& file : files) {
                    spreadsheet::Spreadsheet spreadsheet(file);
                    spreadsheet.readSync([](std::uint64_t, std::uint64_t) {});
                    checkedRows.push_back(spreadsheet.getSheet(spreadsheet.getSheets().front()).data().size());
                }
        } catch (const std::exception& error) {
            checkError = error.what();
        }
    });
    std::vector<std::string> results;
    std::string runError;
    std::thread run([&] {
        try {
            for (int round = 0; round < kRounds; ++round)
                results.push_back(briefing::SpreadsheetHandler(workbook).run(files).message);
        } catch (const std::exception& error) {
            runError = error.what();
        }
    });
    check.join();
    run.join();

    EXPECT_EQ(checkError, "");
    EXPECT_EQ(runError, "");
    EXPECT_EQ(checkedRows, (std::vector<std::size_t>{3000, 2, 3000, 2, 3000, 2}));
    EXPECT_EQ(results, std::vector<std::string>(kRounds, std::string(briefing::kBriefingsCreated)));
    const std::string briefing = testsupport::readFile(folder + "/briefing_week.txt");
    EXPECT_EQ(briefing.substr(0, 3), "h1\t");
    EXPECT_EQ(static_cast<std::size_t>(std::count(briefing.begin(), briefing.end(), '\n')), 3000u);
}

}  // namespace
