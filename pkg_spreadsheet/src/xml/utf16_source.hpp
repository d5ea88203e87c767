#pragma once
// XML parts written in UTF-16, read as the UTF-8 the pull reader takes. XML tells UTF-16 by
// its first bytes: a byte order mark, or "<?" as two 16-bit units without one. Everything else
// passes through untouched.
#include <string>

#include "xml/pull_reader.hpp"

namespace spreadsheet::xml {

// A source that gives the text of `source` as UTF-8, converting it when it begins as UTF-16.
// FormatError for a lone surrogate or an odd byte at the end.
PullReader::Source utf8Source(PullReader::Source source);

}  // namespace spreadsheet::xml
