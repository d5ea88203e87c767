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
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/platform.hpp"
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
        std::vector<std::string> notWritten{details.columnRuleFile};
        notWritten.insert(notWritten.end(), details.notWritten.begin(), details.notWritten.end());
        std::cerr << "Not written: " << joined(notWritten) << '\n';
    }
}

int make(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files) paths.push_back(std::filesystem::absolute(file).string());
    briefing::SpreadsheetHandler handler(paths.front());
    const briefing::RunDetails details = handler.run(paths);
    std::cout << details.message << '\n';
    std::cout.flush();
    printRunDetails(details);
    return details.message == briefing::kBriefingsCreated ? kExitCreated : kExitColumnCount;
}

int dump(const std::string& file) {
    spreadsheet::Spreadsheet workbook(file);
    workbook.readSync();
    // ordered_json keeps "name", "data", "style" in that order.
    nlohmann::ordered_json sheets = nlohmann::ordered_json::array();
    for (const auto& [name, sheet] : workbook.sheets()) {
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (const auto& row : sheet.data()) data.push_back(row);
        nlohmann::ordered_json style = nlohmann::ordered_json::array();
        for (const auto& row : sheet.style()) {
            nlohmann::ordered_json texts = nlohmann::ordered_json::array();
            for (const auto& cellStyle : row) texts.push_back(cellStyle.toString());
            style.push_back(std::move(texts));
        }
        nlohmann::ordered_json entry;
        entry["name"] = name;
        entry["data"] = std::move(data);
        entry["style"] = std::move(style);
        sheets.push_back(std::move(entry));
    }
    nlohmann::ordered_json out;
    out["sheets"] = std::move(sheets);
    // Sheet text is UTF-8 already; replace rather than throw should a byte ever slip through.
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    exitNow(kExitCreated);  // the workbook and the JSON tree need no freeing
}

int reportError(const std::string& kind, const std::string& message) {
    std::cout.flush();
    std::cerr << "error: " << kind << ": " << message << '\n';
    return kExitError;
}

// Large pages, signal handlers and stdout's buffer, set before anything is read or printed.
void prepareProcess(char** argv) {
    core::platform::restartWithLargePages(argv);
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
    "  briefing make FILE...  Writes briefing_<name>.txt for every FILE, in order, into the\n"
    "                         folder of the first FILE: the first sheet, which must have\n"
    "                         exactly 14 columns, header row first, cells joined by tabs.\n"
    "                         Prints \"Briefingen zijn aangemaakt\" (exit 0), or\n"
    "                         \"Check of het aantal kollommen kloppen!\" (exit 1) and stops.\n"
    "                         Which files were written where goes to stderr. Two FILEs\n"
    "                         with one briefing name are refused before anything is written.\n"
    "  briefing dump FILE     Prints every sheet of FILE as JSON, after normalisation:\n"
    "                         {\"sheets\":[{\"name\":...,\"data\":[[...]],\"style\":[[...]]}]}\n"
    "\n"
    "An error prints one line \"error: KIND: MESSAGE\" on stderr and exits 2.\n"
    "The folders $HOME/Documents and $HOME/Downloads must exist.";

// The two commands and their arguments, filled in by parsing.
struct Commands {
    CLI::App* makeCommand = nullptr;
    std::vector<std::string> makeFiles;
    CLI::App* dumpCommand = nullptr;
    std::string dumpFile;
};

void addCommands(CLI::App& app, Commands& commands) {
    app.require_subcommand(1);
    commands.makeCommand = app.add_subcommand("make", "Write the briefing files of FILE...");
    commands.makeCommand->add_option("FILE", commands.makeFiles, "Spreadsheet files; the first one's folder gets every briefing file")
        ->required();
    commands.dumpCommand = app.add_subcommand("dump", "Print the sheets of FILE as JSON");
    commands.dumpCommand->add_option("FILE", commands.dumpFile, "Spreadsheet file")->required();
}

// Runs the parsed command to its exit; a thrown error is one line on stderr and status 2.
int runCommand(const Commands& commands) {
    try {
        if (commands.makeCommand->parsed()) exitNow(make(commands.makeFiles));
        exitNow(dump(commands.dumpFile));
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
        return kExitError;
    }
    return runCommand(commands);
}
