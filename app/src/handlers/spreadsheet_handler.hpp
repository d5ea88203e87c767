#pragma once
// Turns chosen spreadsheet files into tab-separated briefing files. Plain C++, shared by the
// window and the command-line tool.
#include <functional>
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
    // onFile, when given, hears of each file just before its turn, so that a caller can name
    // the file that an error came from.
    std::string makeBriefingFiles(const std::vector<std::string>& files,
                                  const std::function<void(const std::string&)>& onFile = {});

    // Joins cells by tabs, each row followed by a line feed, and replaces the briefing file of
    // that base name atomically (temporary file in the same folder, then rename). A failed
    // write throws core::FileSystemError naming the path and the reason; the old file stays.
    void writeNewSheet(const std::vector<std::vector<std::string>>& rows, const std::string& baseName);

    // The folder that receives the briefing files: path up to its last "/" (the current folder
    // when path has none).
    std::string folder() const;
    // Where the briefing file of that base name goes.
    std::string briefingFilePath(const std::string& baseName) const;

    // The text after the last "/" of a file's path up to its last "."; "plan.final.xlsx" gives
    // "plan.final".
    static std::string baseNameOf(std::string_view file);
    // A cell as it is written: "&hrt;", then any remaining "&hrt", become "[LF]".
    static std::string briefingCell(std::string_view cell);

    std::string path;
};

}  // namespace briefing
