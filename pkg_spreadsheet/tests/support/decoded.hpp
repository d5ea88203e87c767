#pragma once
// A decoder of one kind with the tables it decoded, kept raw: `decoded->` reaches the decoder,
// `decoded.tables()` the tables.
#include <memory>
#include <string>

#include "workbook/raw_tables.hpp"
#include "zip/zip_archive.hpp"

namespace testsupport {

template <class Decoder>
class Decoded {
public:
    explicit Decoded(std::unique_ptr<spreadsheet::DecodedTables> decoded) : _decoded(std::move(decoded)) {}

    static Decoded fromBytes(std::string bytes) {
        return Decoded(spreadsheet::DecodedTables::decodeBytes(std::move(bytes)));
    }

    const Decoder& decoder() const { return dynamic_cast<const Decoder&>(_decoded->decoder()); }
    const Decoder* operator->() const { return &decoder(); }
    const spreadsheet::TableMap& tables() const { return _decoded->tables(); }

private:
    std::unique_ptr<spreadsheet::DecodedTables> _decoded;
};

}  // namespace testsupport
