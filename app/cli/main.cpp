// The `briefing` tool: the make button of the window for scripts and batch use, plus a JSON dump
// of what the library reads from a file.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/platform.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace {

constexpr int kExitCreated = 0;
constexpr int kExitColumnCount = 1;
constexpr int kExitError = 2;

// Ends the process without running destructors: what make and dump leave behind is only
// memory, which the system takes back faster than freeing it piece by piece. Output that could
// not be written (a full disk, a closed pipe) is an error: a script must not take a cut-off
// result for a whole one.
[[noreturn]] void exitNow(int status) {
    errno = 0;
    std::cout.flush();
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
    if (!written) {
        const int error = errno;
        std::cerr << "error: FileSystem: Cannot write to standard output"
                  << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
        status = kExitError;
    }
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// A cell's text may hold any bytes: control characters are shown as \xNN, so that a sheet cannot
// move the terminal's cursor or change its colours.
std::string namedCell(const briefing::NamedCell& cell) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const char c : cell.text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            text.push_back(c);
            continue;
        }
        text += "\\x";
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0xF]);
    }
    return cell.address + " '" + text + "'";
}

// Which cells break the column rule: those beyond the 14th column, or the header's last name.
std::string columnRuleDetail(const briefing::ColumnRuleDetail& rule) {
    const std::size_t wanted = briefing::kBriefingColumnCount;
    if (rule.columns > wanted) {
        std::vector<std::string> cells;
        for (const briefing::NamedCell& cell : rule.outside) cells.push_back(namedCell(cell));
        if (rule.moreOutside) cells.emplace_back("and more");
        if (cells.empty()) return "Text lies beyond the first " + std::to_string(wanted) + " columns";
        return "Outside the first " + std::to_string(wanted) + " columns: " + joined(cells);
    }
    if (rule.columns == 0) return "The sheet is empty";
    if (rule.headerNames == 0) return "The header row holds no names";
    return "The header has " + std::to_string(rule.headerNames) + (rule.headerNames == 1 ? " name" : " names") +
           ", the last is " + namedCell(rule.lastHeader);
}

// What the run did, for the person at the terminal; stdout keeps only the message.
void printRunDetails(const briefing::RunDetails& details) {
    std::vector<std::string> names;
    for (const std::string& path : details.written) names.emplace_back(core::FileExtension::fileNameOf(path));
    const std::size_t count = names.size();
    std::cerr << "Wrote " << (count == 0 ? std::string("no briefing file") : std::to_string(count) +
                                                                               (count == 1 ? " briefing file" : " briefing files"))
              << " to " << details.folder << (count == 0 ? "" : ": " + joined(names)) << '\n';
    if (!details.columnRuleFile.empty()) {
        std::cerr << details.columnRuleFile << " has " << details.columnCount << " columns, not "
                  << briefing::kBriefingColumnCount << '\n';
        std::cerr << columnRuleDetail(details.columnRule) << '\n';
        std::vector<std::string> notWritten{details.columnRuleFile};
        notWritten.insert(notWritten.end(), details.notWritten.begin(), details.notWritten.end());
        std::cerr << "Not written: " << joined(notWritten) << '\n';
    }
}

int make(const std::vector<std::string>& files, const std::string& outFolder) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files) paths.push_back(std::filesystem::absolute(file).string());
    briefing::SpreadsheetHandler handler(
        paths.front(), outFolder.empty() ? std::string() : std::filesystem::absolute(outFolder).lexically_normal().string());
    const briefing::RunDetails details = handler.run(paths);
    std::cout << details.message << '\n';
    std::cout.flush();
    printRunDetails(details);
    if (details.brokeColumnRule()) return kExitColumnCount;
    return kExitCreated;
}

// Writes the dump's JSON to stdout as it goes, in large chunks: a sheet's text can be far larger
// than memory would hold twice. Strings are escaped as nlohmann::json writes them (the format of
// the dump), a string that is not valid UTF-8 through nlohmann::json itself.
class JsonOut {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    JsonOut() { _buffer.reserve(kChunk + 4096); }
    ~JsonOut() { flush(); }

    void raw(std::string_view text) {
        _buffer.append(text);
        if (_buffer.size() >= kChunk) flush();
    }
    void string(std::string_view text) {
        appendString(_buffer, text);
        if (_buffer.size() >= kChunk) flush();
    }
    void flush() {
        if (!_buffer.empty()) std::fwrite(_buffer.data(), 1, _buffer.size(), stdout);
        _buffer.clear();
    }

    static void appendString(std::string& out, std::string_view text) {
        if (!core::isValidUtf8(text)) {
            // Sheet text is UTF-8 already; replace rather than throw should a byte ever slip through.
            out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        out.push_back('"');
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out.append(text.substr(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
            }
        }
        out.append(text.substr(plain));
        out.push_back('"');
    }

private:
    std::string _buffer;
};

int dump(const std::string& file) {
    spreadsheet::Spreadsheet workbook(file);
    workbook.readSync();
    JsonOut out;
    out.raw("{\"sheets\":[");
    bool firstSheet = true;
    for (const auto& [name, sheet] : workbook.sheets()) {
        out.raw(firstSheet ? "{\"name\":" : ",{\"name\":");
        firstSheet = false;
        out.string(name);
        out.raw(",\"data\":[");
        // Cells that show one shared text follow each other often (a repeated cell, a column of
        // one shared string): its escaped form is kept for the next.
        const char* lastShared = nullptr;
        std::string lastSharedJson;
        const spreadsheet::Rows rows = sheet.data();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            out.raw(r == 0 ? "[" : ",[");
            const spreadsheet::Row row = rows[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) out.raw(",");
                const spreadsheet::CellText& cell = row[c];
                if (!cell.isReference()) {
                    out.string(cell.view());
                    continue;
                }
                if (cell.data() != lastShared) {
                    lastSharedJson.clear();
                    JsonOut::appendString(lastSharedJson, cell.view());
                    lastShared = cell.data();
                }
                out.raw(lastSharedJson);
            }
            out.raw("]");
        }
        out.raw("],\"style\":[");
        // Each distinct style's text once.
        const spreadsheet::StyleRows styles = sheet.style();
        std::vector<std::string> styleJson;
        for (const spreadsheet::Style& style : styles.table()) {
            JsonOut::appendString(styleJson.emplace_back(), style.toString());
        }
        for (std::size_t r = 0; r < styles.size(); ++r) {
            out.raw(r == 0 ? "[" : ",[");
            const spreadsheet::StyleRow row = styles[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) out.raw(",");
                out.raw(styleJson[row.styleNumber(c)]);
            }
            out.raw("]");
        }
        out.raw("]}");
    }
    out.raw("]}\n");
    out.flush();
    exitNow(kExitCreated);  // the workbook needs no freeing
}

int reportError(const std::string& kind, const std::string& message) {
    std::cout.flush();
    std::cerr << "error: " << kind << ": " << message << '\n';
    return kExitError;
}

// Large pages, the allocator, signal handlers and stdout's buffer, set before anything is read
// or printed.
void prepareProcess(char** argv) {
    core::platform::restartWithLargePages(argv);
    core::platform::keepFreedMemoryForTheRun();
    core::platform::installSignalHandlers();
    // stdout's buffer up front, with the mode stdio would pick: taken from the heap only at the
    // first message, after a large sheet was freed, it made the allocator first merge every
    // freed cell block, a tenth of the whole run.
    static char stdoutBuffer[BUFSIZ];
    std::setvbuf(stdout, stdoutBuffer, core::platform::standardOutputIsTerminal() ? _IOLBF : _IOFBF, sizeof stdoutBuffer);
}

constexpr const char* kDescription =
    "Turns spreadsheets (xlsx, xlsm, ods, csv, tsv) into tab-separated briefing files,\n"
    "the same way as the make button of the briefing generator window.\n"
    "\n"
    "  briefing make [--out DIR] FILE...\n"
    "                         Writes briefing_<name>.txt for every FILE, in order, into the\n"
    "                         folder of the first FILE, or into DIR when given: the first\n"
    "                         sheet, which must have exactly 14 columns, header row first,\n"
    "                         cells joined by tabs.\n"
    "                         Prints \"Briefingen zijn aangemaakt\" (exit 0), or\n"
    "                         \"Check of het aantal kollommen kloppen!\" (exit 1) and stops.\n"
    "                         Which files were written where goes to stderr. Two FILEs\n"
    "                         with one briefing name are refused before anything is written;\n"
    "                         a FILE given twice is made once.\n"
    "  briefing dump FILE     Prints every sheet of FILE as JSON, after normalisation:\n"
    "                         {\"sheets\":[{\"name\":...,\"data\":[[...]],\"style\":[[...]]}]}\n"
    "\n"
    "An error prints one line \"error: KIND: MESSAGE\" on stderr and exits 2.\n"
    "The documents and downloads folders must exist: those the desktop names (on Linux\n"
    "XDG_DOCUMENTS_DIR and XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs), else\n"
    "$HOME/Documents and $HOME/Downloads.";

// The two commands and their arguments, filled in by parsing.
struct Commands {
    CLI::App* makeCommand = nullptr;
    std::vector<std::string> makeFiles;
    std::string makeOutFolder;
    CLI::App* dumpCommand = nullptr;
    std::string dumpFile;
};

void addCommands(CLI::App& app, Commands& commands) {
    app.require_subcommand(1);
    commands.makeCommand = app.add_subcommand("make", "Write the briefing files of FILE...");
    commands.makeCommand->add_option("FILE", commands.makeFiles, "Spreadsheet files; the first one's folder gets every briefing file")
        ->required();
    commands.makeCommand->add_option("--out", commands.makeOutFolder,
                                     "Folder for the briefing files, instead of the first FILE's folder")
        ->option_text("DIR");
    commands.dumpCommand = app.add_subcommand("dump", "Print the sheets of FILE as JSON");
    commands.dumpCommand->add_option("FILE", commands.dumpFile, "Spreadsheet file")->required();
}

// Runs the parsed command to its exit; a thrown error is one line on stderr and status 2.
int runCommand(const Commands& commands) {
    try {
        if (commands.makeCommand->parsed()) exitNow(make(commands.makeFiles, commands.makeOutFolder));
        exitNow(dump(commands.dumpFile));
    } catch (const core::Error& e) {
        return reportError(e.kindName(), e.message());
    } catch (const std::filesystem::filesystem_error& e) {
        return reportError(core::kindName(core::ErrorKind::FileSystem), e.what());
    } catch (const std::bad_alloc&) {
        return reportError(core::kindName(core::ErrorKind::General), "out of memory");
    } catch (const std::exception& e) {
        // Not one of the library's kinds; still one line and the error status.
        return reportError(core::kindName(core::ErrorKind::General), e.what());
    }
}

// A file name that starts with a dash reads as an option; after a parse error, say how to give
// one, naming the first such argument that is no option of ours.
void hintAtDashedFileName(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") return;
        if (argument == "--out") {
            ++i;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-' && argument != "-h" && argument != "--help" &&
            !argument.starts_with("--out=")) {
            std::cerr << "A file name that starts with '-' goes after '--', for example: briefing make -- "
                      << argument << "\n";
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess(argv);
    CLI::App app{kDescription, "briefing"};
    Commands commands;
    addCommands(app, commands);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        hintAtDashedFileName(argc, argv);
        return kExitError;
    }
    return runCommand(commands);
}
