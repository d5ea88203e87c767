/*
 * Sorts a number-format code into date, time, elapsed time or number by scanning it once into
 * tokens and then weighing them. The scan skips literal text, stops where the first section ends,
 * and keeps the tokens in order, because an m is a month or a minute depending on its neighbours.
 * The code is cut to a fixed length before the scan, which bounds the work for a code of any
 * length.
 */
#include "decoder/xlsx/xlsx_format_code.hpp"

#include <optional>
#include <vector>

namespace spreadsheet {
namespace {

enum class Token : std::uint8_t { Year, Day, Era, Month, Hour, Second, AmPm, ElapsedHour, ElapsedMinute, ElapsedSecond };

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be in lower case, as only `text` is folded, and `at` may not pass the end of `text`,
// or the unsigned subtraction wraps round.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i]) return false;
    return true;
}

// "[h]", "[hh]", "[mm]", "[ss]": one letter repeated, in either case.
std::optional<Token> elapsedToken(std::string_view inside) {
    if (inside.empty()) return std::nullopt;
    const char letter = lower(inside[0]);
    for (char c : inside)
        if (lower(c) != letter) return std::nullopt;
    if (letter == 'h') return Token::ElapsedHour;
    if (letter == 'm') return Token::ElapsedMinute;
    if (letter == 's') return Token::ElapsedSecond;
    return std::nullopt;
}

// The tokens of the first section, each run of one letter counted once ("yyyy" is one Year);
// `sectionEnded` tells whether an unquoted ";" ended them.
std::vector<Token> firstSectionTokens(std::string_view code, bool& sectionEnded) {
    std::vector<Token> tokens;
    sectionEnded = false;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == ';') {
            sectionEnded = true;
            break;
        }
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote takes the rest of the code, so a ";" after it does not end the
            // section.
            i = close == std::string_view::npos ? code.size() : close + 1;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            // The next character goes unread, so "\;" does not end the section. `i` may land one
            // past the end, which the loop condition allows for.
            i += 2;
            continue;
        }
        if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            if (const auto elapsed = elapsedToken(code.substr(i + 1, close - i - 1))) tokens.push_back(*elapsed);
            i = close + 1;
            continue;
        }
        // Tested before the single letters, since its g would otherwise become an Era token and
        // make a date.
        if (startsWithNoCase(code, i, "general")) {
            i += 7;
            continue;
        }
        if (startsWithNoCase(code, i, "am/pm")) {
            tokens.push_back(Token::AmPm);
            i += 5;
            continue;
        }
        if (startsWithNoCase(code, i, "a/p")) {
            tokens.push_back(Token::AmPm);
            i += 3;
            continue;
        }
        const char letter = lower(c);
        // Without this, "0.00E+00" would yield an Era token and read as a date.
        if (letter == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            i += 2;  // the exponent of scientific notation
            continue;
        }
        std::optional<Token> token;
        switch (letter) {
        case 'y': token = Token::Year; break;
        case 'd': token = Token::Day; break;
        case 'e':
        case 'g':
        case 'b': token = Token::Era; break;
        case 'm': token = Token::Month; break;  // a minute when its neighbours say so, below
        case 'h': token = Token::Hour; break;
        case 's': token = Token::Second; break;
        default: break;
        }
        // A character that is no token leaves no trace, so "hh:mm" gives Hour and Month side by
        // side, as the neighbour test in formatCodeKind needs.
        std::size_t end = i + 1;
        if (token)
            while (end < code.size() && lower(code[end]) == letter) ++end;
        if (token) tokens.push_back(*token);
        i = end;
    }
    return tokens;
}

bool isHour(Token t) { return t == Token::Hour || t == Token::ElapsedHour; }
bool isSecond(Token t) { return t == Token::Second || t == Token::ElapsedSecond; }

}  // namespace

FormatCodeKind formatCodeKind(std::string_view code) {
    const bool cut = code.size() > kFormatCodeReadBytes;
    bool sectionEnded = false;
    const std::vector<Token> tokens = firstSectionTokens(code.substr(0, kFormatCodeReadBytes), sectionEnded);
    if (cut && !sectionEnded) return FormatCodeKind::Number;
    bool date = false;
    bool time = false;
    bool elapsed = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i]) {
        case Token::Year:
        case Token::Day:
        case Token::Era: date = true; break;
        case Token::Month: {
            // "h:mm" has an Hour before the Month and "mm:ss" a Second after it, so both are
            // minutes; in "yyyy-mm-dd" the neighbours are Year and Day, so it is a month.
            const bool minute = (i > 0 && isHour(tokens[i - 1])) || (i + 1 < tokens.size() && isSecond(tokens[i + 1]));
            (minute ? time : date) = true;
            break;
        }
        case Token::Hour:
        case Token::Second:
        case Token::AmPm: time = true; break;
        case Token::ElapsedHour:
        case Token::ElapsedMinute:
        case Token::ElapsedSecond: elapsed = true; break;
        }
    }
    // The order ranks mixed codes: "d h:mm" sets date and time and is a Date, "[h]:mm" sets
    // elapsed and time and is Elapsed.
    if (date) return FormatCodeKind::Date;
    if (elapsed) return FormatCodeKind::Elapsed;
    if (time) return FormatCodeKind::Time;
    return FormatCodeKind::Number;
}

}  // namespace spreadsheet
