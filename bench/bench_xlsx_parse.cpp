// Parsing speed of worksheet text without inflating: the streaming reader the XLSX decoder uses
// against a pugixml DOM with the options of xml::parse, on a generated worksheet in memory.
#include <benchmark/benchmark.h>

#include <string>

#include <pugixml.hpp>

#include "xml/pull_reader.hpp"

namespace {

// Rows like the briefing workbooks of gen_xlsx.py: numbers, dates, shared-string indexes, a formula.
std::string worksheet(int rows) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                      "spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        xml += "<row r=\"" + n + "\" spans=\"1:14\">";
        for (char col = 'A'; col <= 'N'; ++col) {
            const std::string ref = std::string(1, col) + n;
            switch (col % 4) {
            case 0: xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(r * 3 + col) + "</v></c>"; break;
            // The values cycle through 44000 to 44899, so row 900 gives 44000 again.
            case 1: xml += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(44000 + r % 900) + "</v></c>"; break;
            case 2: xml += "<c r=\"" + ref + "\"><v>" + std::to_string(r) + ".25</v></c>"; break;
            default: xml += "<c r=\"" + ref + "\" t=\"str\"><f>A" + n + "&amp;B" + n + "</f><v>x" + n + "</v></c>"; break;
            }
        }
        xml += "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

const std::string& text() {
    // Built on the first call and then shared by both benchmarks. That call falls inside a paused
    // section, so generating the 20000 rows is not timed.
    static const std::string xml = worksheet(20000);
    return xml;
}

void BM_PullReader(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = text();
        state.ResumeTiming();
        spreadsheet::xml::PullReader reader(copy);
        // The count gives the loop a result that DoNotOptimize can keep alive.
        std::size_t tokens = 0;
        while (reader.next() != spreadsheet::xml::PullReader::Token::End) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_PullReader)->Unit(benchmark::kMillisecond);

void BM_PugixmlDom(benchmark::State& state) {
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata |
                                  pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                  pugi::parse_doctype | pugi::parse_fragment;
    for (auto _ : state) {
        state.PauseTiming();
        // load_buffer_inplace writes into the buffer while it parses, so each iteration needs an
        // untouched copy. The copy is declared before the document because the nodes point into it
        // and it must outlive them.
        std::string copy = text();
        state.ResumeTiming();
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer_inplace(copy.data(), copy.size(), kOptions, pugi::encoding_utf8));
    }
    // The rate is per byte of uncompressed XML, which makes it comparable with the pull reader's.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_PugixmlDom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
