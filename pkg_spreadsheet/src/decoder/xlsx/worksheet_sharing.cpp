#include "decoder/xlsx/worksheet_sharing.hpp"

namespace spreadsheet {

const std::string* WorksheetSharing::sheetWithSameWorksheet(const std::string& path,
                                                            const std::optional<std::string>& form) const {
    // The sheet that read an entry must still hold its table: a later sheet of the same name
    // replaces it.
    const auto holding = [&](const std::string& read) -> const std::string* {
        const auto sheet = _sheetOfPath.find(read);
        if (sheet == _sheetOfPath.end()) return nullptr;
        const auto source = _pathOfSheet.find(sheet->second);
        return source != _pathOfSheet.end() && source->second == read ? &sheet->second : nullptr;
    };
    if (const std::string* sheet = holding(path)) return sheet;
    if (!form) return nullptr;
    // Only the first worksheet read in this form is compared: entries that claim one form but
    // hold other bytes cannot make every sheet compare with every other.
    const auto alike = _firstPathOfForm.find(*form);
    if (alike == _firstPathOfForm.end()) return nullptr;
    const std::string& first = alike->second;
    const std::string* sheet = holding(first);
    return sheet != nullptr && _archive.sameStoredBytes(first, path) ? sheet : nullptr;
}

void WorksheetSharing::readFrom(const std::string& name, const std::string& path,
                                const std::optional<std::string>& form) {
    _pathOfSheet[name] = path;
    _sheetOfPath[path] = name;
    if (form) _firstPathOfForm.try_emplace(*form, path);
}

}  // namespace spreadsheet
