#pragma once
// Turns chosen spreadsheet files into tab-separated briefing files. Plain C++, shared by the
// window and the command-line tool.
#include <string>
#include <string_view>
#include <vector>

namespace briefing {

inline constexpr std::string_view kBriefingsCreated = "Briefingen zijn aangemaakt";
inline constexpr std::string_view kCheckColumnCount = "Check of het aantal kollommen kloppen!";
inline constexpr std::size_t kBriefingColumnCount = 14;

class SpreadsheetHandler {
public:
    // path: the first chosen file; its folder receives every briefing file of the run.
    explicit SpreadsheetHandler(std::string path);

    // Writes "briefing_<base name>.txt" for each file in order. Returns kBriefingsCreated, or
    // kCheckColumnCount at the first file whose first sheet does not have 14 columns. Any other
    // failure is thrown; files written for earlier entries stay.
    std::string makeBriefingFiles(const std::vector<std::string>& files);

    // Joins cells by tabs, each row followed by a line feed, and replaces the briefing file of
    // that base name atomically (temporary file in the same folder, then rename).
    void writeNewSheet(const std::vector<std::vector<std::string>>& rows, const std::string& baseName);

    std::string path;
};

}  // namespace briefing
