#pragma once
// Every token of a pull reader as one text, to compare readings: "<name a=[v]>", "</name>",
// "T[text]", "C[cdata]", "O" for a comment or processing instruction.
#include <string>

#include "xml/pull_reader.hpp"

namespace testsupport {

inline std::string tokenText(spreadsheet::xml::PullReader& reader) {
    using Token = spreadsheet::xml::PullReader::Token;
    std::string out;
    for (;;) {
        switch (reader.next()) {
        case Token::StartElement:
            out += "<" + std::string(reader.name());
            for (const auto& [name, value] : reader.attributes())
                out += " " + std::string(name) + "=[" + std::string(value) + "]";
            out += ">";
            break;
        case Token::EndElement: out += "</" + std::string(reader.name()) + ">"; break;
        case Token::Text: out += "T[" + std::string(reader.text()) + "]"; break;
        case Token::Cdata: out += "C[" + std::string(reader.text()) + "]"; break;
        case Token::Other: out += "O"; break;
        case Token::End: return out;
        }
    }
}

}  // namespace testsupport
