// The `briefing` tool: the make button of the window for scripts and batch use, plus a JSON dump
// of what the library reads from a file.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sys/auxv.h>
#include <unistd.h>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace {

constexpr int kExitCreated = 0;
constexpr int kExitColumnCount = 1;
constexpr int kExitError = 2;

// Ends the process without running destructors: what make and dump leave behind is only
// memory, which the system takes back faster than freeing it piece by piece.
[[noreturn]] void exitNow(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

int make(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files) paths.push_back(std::filesystem::absolute(file).string());
    briefing::SpreadsheetHandler handler(paths.front());
    const std::string message = handler.makeBriefingFiles(paths);
    std::cout << message << '\n';
    return message == briefing::kBriefingsCreated ? kExitCreated : kExitColumnCount;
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

// glibc's allocator asks for transparent huge pages only when GLIBC_TUNABLES says so, and reads
// that once, at start-up: so the tool starts itself once more with the setting added. Page
// faults otherwise take a large share of loading a big file. Settings the caller made are kept,
// and anything unusual (huge pages off, a secure start, a failed exec) just runs on as is.
void restartWithLargePages(char** argv) {
    static constexpr const char* kTunables = "GLIBC_TUNABLES";
    static constexpr const char* kSetting = "glibc.malloc.hugetlb";
    // Set for the second start only, so that it can never start a third.
    static constexpr const char* kRestarted = "BRIEFING_LARGE_PAGES_RESTARTED";
    if (std::getenv(kRestarted) != nullptr) {
        ::unsetenv(kRestarted);
        return;
    }
    if (::getauxval(AT_SECURE) != 0) return;  // glibc ignores the tunables there
    const char* current = std::getenv(kTunables);
    const std::string before = current == nullptr ? std::string() : std::string(current);
    if (before.find(kSetting) != std::string::npos) return;  // the caller's choice stands
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    if (mode.find("[madvise]") == std::string::npos && mode.find("[always]") == std::string::npos) return;

    const std::string tunables = (before.empty() ? std::string() : before + ":") + kSetting + "=1";
    if (::setenv(kTunables, tunables.c_str(), 1) == 0 && ::setenv(kRestarted, "1", 1) == 0) {
        std::fflush(nullptr);
        ::execv("/proc/self/exe", argv);
    }
    // Still here: run without huge pages, with the environment as it came.
    if (current == nullptr)
        ::unsetenv(kTunables);
    else
        ::setenv(kTunables, before.c_str(), 1);
    ::unsetenv(kRestarted);
}

int reportError(const std::string& kind, const std::string& message) {
    std::cout.flush();
    std::cerr << "error: " << kind << ": " << message << '\n';
    return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
    restartWithLargePages(argv);
    // stdout's buffer up front, with the mode stdio would pick: taken from the heap only at the
    // first message, after a large sheet was freed, it made the allocator first merge every
    // freed cell block, a tenth of the whole run.
    static char stdoutBuffer[BUFSIZ];
    std::setvbuf(stdout, stdoutBuffer, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof stdoutBuffer);
    CLI::App app{
        "Turns spreadsheets (xlsx, xlsm, ods, csv, tsv) into tab-separated briefing files,\n"
        "the same way as the make button of the briefing generator window.\n"
        "\n"
        "  briefing make FILE...  Writes briefing_<name>.txt for every FILE, in order, into the\n"
        "                         folder of the first FILE: the first sheet, which must have\n"
        "                         exactly 14 columns, header row first, cells joined by tabs.\n"
        "                         Prints \"Briefingen zijn aangemaakt\" (exit 0), or\n"
        "                         \"Check of het aantal kollommen kloppen!\" (exit 1) and stops.\n"
        "  briefing dump FILE     Prints every sheet of FILE as JSON, after normalisation:\n"
        "                         {\"sheets\":[{\"name\":...,\"data\":[[...]],\"style\":[[...]]}]}\n"
        "\n"
        "An error prints one line \"error: KIND: MESSAGE\" on stderr and exits 2.\n"
        "The folders $HOME/Documents and $HOME/Downloads must exist.",
        "briefing"};
    app.require_subcommand(1);

    std::vector<std::string> makeFiles;
    CLI::App* makeCommand = app.add_subcommand("make", "Write the briefing files of FILE...");
    makeCommand->add_option("FILE", makeFiles, "Spreadsheet files; the first one's folder gets every briefing file")
        ->required();

    std::string dumpFile;
    CLI::App* dumpCommand = app.add_subcommand("dump", "Print the sheets of FILE as JSON");
    dumpCommand->add_option("FILE", dumpFile, "Spreadsheet file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitError;
    }

    try {
        if (makeCommand->parsed()) exitNow(make(makeFiles));
        exitNow(dump(dumpFile));
    } catch (const core::Error& e) {
        return reportError(e.kind(), e.message());
    } catch (const std::filesystem::filesystem_error& e) {
        return reportError("FileSystem", e.what());
    } catch (const std::bad_alloc&) {
        return reportError("Exception", "out of memory");
    } catch (const std::exception& e) {
        // Not one of the library's kinds; still one line and the error status.
        return reportError("Exception", e.what());
    }
}
