#pragma once
// Turns chosen spreadsheet files into tab-separated briefing files. Plain C++, shared by the
// window and the command-line tool.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"

namespace spreadsheet {
class Sheet;
}

namespace briefing {

inline constexpr std::string_view kBriefingsCreated = "Briefingen zijn aangemaakt";
inline constexpr std::string_view kCheckColumnCount = "Check of het aantal kollommen kloppen!";
inline constexpr std::size_t kBriefingColumnCount = 14;
using spreadsheet::limits::kMaxBriefingBytes;

// A cell named by its address ("O7") and its text as the briefing would hold it (shortened).
struct NamedCell {
    std::string address;
    std::string text;
};

// Why a sheet breaks the column rule, cell by cell.
struct ColumnRuleDetail {
    std::size_t columns = 0;
    // More than 14 columns: the first cells with text beyond the 14th column, in reading order,
    // at most three, and whether there are more.
    std::vector<NamedCell> outside;
    bool moreOutside = false;
    // Fewer: how many header cells hold a name, and the last of them.
    std::size_t headerNames = 0;
    NamedCell lastHeader;
};

// What a run did, for the caller to show beside the returned message.
struct RunDetails {
    // kBriefingsCreated or kCheckColumnCount; empty when a stop request ended the run.
    std::string message;
    // The folder that received the briefing files.
    std::string folder;
    // The briefing files written, in order, as full paths.
    std::vector<std::string> written;
    // The column rule: the chosen file that broke it, its column count, and the chosen files
    // after it, which were not written either.
    std::string columnRuleFile;
    std::size_t columnCount = 0;
    ColumnRuleDetail columnRule;
    std::vector<std::string> notWritten;
    bool brokeColumnRule() const { return !columnRuleFile.empty(); }
    // A stop request ended the run between files; notDone are the chosen files not started.
    bool stopped = false;
    std::vector<std::string> notDone;
};

// Hooks into a run, called on the thread that runs it.
struct RunObserver {
    // Just before a file's turn: its position (from 0) among count files.
    std::function<void(std::size_t index, std::size_t count, const std::string& file)> onFile;
    // Asked before every file but the first; true ends the run there.
    std::function<bool()> stopRequested;
    // Just after a briefing file was written, with its full path: a run that fails later can
    // still tell which briefing files it left.
    std::function<void(const std::string& briefingFile)> onWritten;
    // While the file in hand is read, where its reader tells how far it is: bytes read of the
    // file's size, so that a single large file shows more than a busy sign.
    std::function<void(std::uint64_t done, std::uint64_t total)> onProgress;
};

// Two or more chosen files would write the same briefing file; the run writes nothing.
class NameCollisionError : public core::GeneralException {
public:
    NameCollisionError(std::string briefingName, std::vector<std::string> files);
    const std::string& briefingName() const noexcept { return _briefingName; }
    // The colliding chosen files, in list order.
    const std::vector<std::string>& files() const noexcept { return _files; }

private:
    std::string _briefingName;
    std::vector<std::string> _files;
};

// The first lines of a file's briefing, cell by cell as they would be written.
struct BriefingPreview {
    std::vector<std::vector<std::string>> rows;  // the header row first
    std::size_t totalRows = 0;                   // the lines the briefing would have
    ColumnRuleDetail columnRule;                 // columns: the sheet's; the rest when not 14
};

class SpreadsheetHandler {
public:
    // path: the first chosen file; its folder receives every briefing file of the run, unless
    // outFolder names another folder (for a first file whose folder cannot be written).
    explicit SpreadsheetHandler(std::string path, std::string outFolder = {});

    // Writes "briefing_<base name>.txt" for each file in order; a file chosen twice is made once. Returns kBriefingsCreated, or
    // kCheckColumnCount at the first file whose first sheet does not have 14 columns. Any other
    // failure is thrown; files written for earlier entries stay.
    // onFile, when given, hears of each file just before its turn, so that a caller can name
    // the file that an error came from.
    // Two files that would write one briefing file are refused first (NameCollisionError), so
    // that neither silently replaces the other.
    std::string makeBriefingFiles(const std::vector<std::string>& files,
                                  const std::function<void(const std::string&)>& onFile = {});

    // The same work as makeBriefingFiles, reporting each file's turn and telling what was
    // written; a stop request is honoured between files, so no file is left half done.
    RunDetails run(const std::vector<std::string>& files, const RunObserver& observer = {});

    // Throws NameCollisionError for the first briefing name that two different chosen files
    // share; one file chosen twice is no collision.
    void checkNameCollisions(const std::vector<std::string>& files) const;

    // The files in order with each one kept once, at its first place. Paths are compared after
    // removing "." and ".." and doubled slashes, without asking the file system.
    static std::vector<std::string> withoutRepeats(const std::vector<std::string>& files);

    // Joins cells by tabs, each row followed by a line feed, and replaces the briefing file of
    // that base name atomically (temporary file in the same folder, then rename). A failed
    // write throws core::FileSystemError naming the path and the reason; the old file stays.
    void writeNewSheet(const std::vector<std::vector<std::string>>& rows, const std::string& baseName);

    // The folder that receives the briefing files: outFolder when set, else path up to its
    // last separator (the current folder when path has none; on Windows a backslash counts).
    std::string folder() const;
    // Where the briefing file of that base name goes.
    std::string briefingFilePath(const std::string& baseName) const;

    // The text after the last separator of a file's path up to its last ".";
    // "plan.final.xlsx" gives "plan.final".
    static std::string baseNameOf(std::string_view file);
    // "briefing_<base name>.txt" for a chosen file.
    static std::string briefingNameOf(std::string_view file);
    // The briefing name as the file system compares it: macOS and Windows folders ignore case
    // by default. Two files with the same key would write one briefing file.
    static std::string briefingNameKey(std::string_view file);
    // A cell as it is written: "&hrt;", then any remaining "&hrt", become "[LF]".
    static std::string briefingCell(std::string_view cell);
    // Reads file (throwing as a run does) and returns the first `rows` lines of its briefing;
    // writes nothing. progress is the reader's, as for a run.
    static BriefingPreview preview(const std::string& file, std::size_t rows,
                                   const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});
    // Which cells make a sheet break the column rule (see ColumnRuleDetail).
    static ColumnRuleDetail columnRuleDetail(const spreadsheet::Sheet& sheet);
    // "A1", "O7", "AA12": the address of a cell by its row and column, counted from 0.
    static std::string cellAddress(std::size_t row, std::size_t column);

    std::string path;
    std::string outFolder;
};

}  // namespace briefing
