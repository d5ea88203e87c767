#pragma once
#include <string>
#include <vector>

#include "cells/text_store.hpp"
#include "decoder/workbook_budget.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {

// The shared strings, read as a stream. Every "si" at any depth gives one entry (in the
// order the entries begin), joining the direct text of every "t" at any depth below it in
// document order: the runs of rich text. Phonetic runs ("rPh", the furigana above Japanese
// text) and their properties are left out. An entry nested in another is part of it as well; nesting is bounded, so no text is copied into more than a few entries.
// Each entry and its bytes count against the workbook's budget; `path` names the part in errors.
std::vector<KeptText> readXlsxSharedStrings(xml::PullReader& reader, const std::string& path, TextStore& texts,
                                        WorkbookBudget& budget);

}  // namespace spreadsheet
