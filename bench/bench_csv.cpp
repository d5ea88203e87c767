// Delimited-text loading: row parser alone, and the whole readSync (read, decode, split, parse,
// Sheet normalisation) on a generated 100,000-row, 14-column CSV of about 15 MB with quoted,
// multi-line cells and accented letters.
//
//   bench_csv                      run the benchmarks
//   bench_csv --write-csv PATH [ROWS]   write the generated file and exit (bench/csv_make.sh)
//   bench_csv --load PATH               load PATH once (for profilers)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/csv.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace {

constexpr int kRows = 100'000;

// Deterministic, so runs compare.
struct Random {
    unsigned long long state = 0x9E3779B97F4A7C15ULL;
    unsigned next(unsigned bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state >> 33) % bound);
    }
};

std::string generateCsv(int rows) {
    static const char* const kNames[] = {"Zo\xC3\xAB M\xC3\xBCller", "Ren\xC3\xA9 Dubois", "Jos\xC3\xA9 Mart\xC3\xADnez",
                                         "Anna de Vries", "Bj\xC3\xB6rn \xC3\x85kesson", "Fran\xC3\xA7oise L\xC3\xA9vesque"};
    static const char* const kCities[] = {"D\xC3\xBCsseldorf", "Li\xC3\xA8ge", "Utrecht", "M\xC3\xA1laga", "K\xC3\xB8" "benhavn"};
    static const char* const kWords[] = {"briefing", "klant", "opdracht", "caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", "planning",
                                         "overleg", "na\xC3\xAFve", "deadline", "co\xC3\xB6rdinatie"};
    Random random;
    auto words = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += ' ';
            text += kWords[random.next(10)];
        }
        return text;
    };
    std::string csv;
    csv.reserve(static_cast<std::size_t>(rows) * 160);
    csv += "id,naam,stad,datum,tijd,onderwerp,omschrijving,notitie,status,prioriteit,bedrag,contact,tags,opmerking\n";
    for (int r = 1; r < rows; ++r) {
        csv += std::to_string(r);
        csv += ',';
        csv += kNames[random.next(6)];
        csv += ',';
        csv += kCities[random.next(5)];
        csv += ",2024-0" + std::to_string(1 + random.next(9)) + "-1" + std::to_string(random.next(10));
        csv += ",1" + std::to_string(random.next(10)) + ":30";
        csv += ',' + words(1);
        // A quoted cell with a separator and a doubled quote, and every fourth row a multi-line one.
        csv += ",\"" + words(2) + ", \"\"" + words(1) + "\"\"\"";
        if (r % 4 == 0)
            csv += ",\"" + words(3) + "\n" + words(2) + "\"";
        else
            csv += ',' + words(1);
        csv += random.next(2) ? ",open" : ",gesloten";
        csv += ',' + std::to_string(random.next(5));
        csv += ',' + std::to_string(random.next(100000)) + "." + std::to_string(10 + random.next(90));
        csv += ",a@b.nl";
        csv += ",\"" + words(1) + "\"";
        csv += ',' + words(1 + random.next(2));
        csv += '\n';
    }
    return csv;
}

const std::string& csvText() {
    static const std::string text = generateCsv(kRows);
    return text;
}

std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            lines.emplace_back(text, start, i - start);
            start = i + 1;
        }
    return lines;
}

void BM_ParseLines(benchmark::State& state) {
    const std::vector<std::string> lines = splitLines(csvText());
    for (auto _ : state) {
        auto rows = spreadsheet::CSV::comma().parseLines(lines);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csvText().size()));
}
BENCHMARK(BM_ParseLines)->Unit(benchmark::kMillisecond);

void BM_ReadSync(benchmark::State& state) {
    const std::string path = writeTemp("bench_csv_100k.csv", csvText());
    for (auto _ : state) {
        spreadsheet::Spreadsheet spreadsheet(path);
        spreadsheet.readSync();
        benchmark::DoNotOptimize(spreadsheet.getSheet("Sheet1").data().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csvText().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSync)->Unit(benchmark::kMillisecond);

// A quote opened on the first line and never closed: every later line joins the pending row.
// Must cost about what BM_ReadSync costs, not grow with the square of the line count.
void BM_ReadSyncNeverClosedQuote(benchmark::State& state) {
    const std::string text = "\"" + csvText();
    const std::string path = writeTemp("bench_csv_open_quote.csv", text);
    for (auto _ : state) {
        spreadsheet::Spreadsheet spreadsheet(path);
        try {
            spreadsheet.readSync();
            state.SkipWithError("the load did not fail");
        } catch (const core::GeneralException& e) {
            benchmark::DoNotOptimize(e.message().size());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSyncNeverClosedQuote)->Unit(benchmark::kMillisecond);

// The same quote, but on lines that hold no other quote, so the pending cell grows to the end.
void BM_ParseLinesOpenQuoteWithoutQuotes(benchmark::State& state) {
    std::vector<std::string> lines(kRows, std::string(140, 'x'));
    lines.front() = "\"" + lines.front();
    for (auto _ : state) {
        try {
            spreadsheet::CSV::comma().parseLines(lines);
            state.SkipWithError("the parse did not fail");
        } catch (const core::GeneralException& e) {
            benchmark::DoNotOptimize(e.message().size());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRows * 141));
}
BENCHMARK(BM_ParseLinesOpenQuoteWithoutQuotes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--write-csv") {
        const int rows = argc >= 4 ? std::atoi(argv[3]) : kRows;
        std::ofstream(argv[2], std::ios::binary) << generateCsv(rows);
        return 0;
    }
    // The first extension check brings up the standard folders, which need these in HOME.
    const char* home = std::getenv("HOME");
    if (home == nullptr || !std::filesystem::is_directory(std::string(home) + "/Documents") ||
        !std::filesystem::is_directory(std::string(home) + "/Downloads")) {
        const auto temp = std::filesystem::temp_directory_path() / "bench_csv_home";
        std::filesystem::create_directories(temp / "Documents");
        std::filesystem::create_directories(temp / "Downloads");
        setenv("HOME", temp.c_str(), 1);
    }
    if (argc >= 3 && std::string_view(argv[1]) == "--load") {  // one load, for profilers
        spreadsheet::Spreadsheet spreadsheet(argv[2]);
        std::printf("%zu rows\n", spreadsheet.readSync().getSheet("Sheet1").data().size());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
