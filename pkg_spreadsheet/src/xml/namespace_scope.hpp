#pragma once
// Namespace bindings while a part is streamed, for attributes that must be told by namespace.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/pull_reader.hpp"

namespace spreadsheet::xml {

// The namespace bindings in scope while a part is streamed: xmlns attributes push a binding
// for their element, its end pops it again. A look-up is one hash probe, whatever the nesting.
class NamespaceScope {
public:
    void startElement(const PullReader& reader) {
        std::size_t declared = 0;
        for (const auto& [name, value] : reader.attributes()) {
            std::string_view prefix;
            if (name == "xmlns") prefix = {};
            else if (name.starts_with("xmlns:")) prefix = name.substr(6);
            else continue;
            // The element's first declaration of a prefix is the one that counts.
            bool again = false;
            for (std::size_t i = _declared.size() - declared; i < _declared.size(); ++i)
                if (_declared[i] == prefix) again = true;
            if (again) continue;
            _declared.emplace_back(prefix);
            _bindings[std::string(prefix)].emplace_back(value);
            ++declared;
        }
        _counts.push_back(declared);
    }
    void endElement() {
        for (std::size_t n = _counts.back(); n > 0; --n) {
            auto binding = _bindings.find(_declared.back());
            binding->second.pop_back();
            if (binding->second.empty()) _bindings.erase(binding);
            _declared.pop_back();
        }
        _counts.pop_back();
    }
    // The URI bound to `prefix` (empty: the default namespace), empty when unbound.
    std::string_view uri(std::string_view prefix) const {
        if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
        if (prefix == "xmlns") return "http://www.w3.org/2000/xmlns/";
        const auto found = _bindings.find(std::string(prefix));
        return found == _bindings.end() ? std::string_view() : std::string_view(found->second.back());
    }
    // The first attribute of the current element with this local name in namespace `uri`
    // (an unprefixed attribute takes the default namespace).
    std::optional<std::string_view> attribute(const PullReader& reader, std::string_view localName,
                                              std::string_view uri) const {
        for (const auto& [name, value] : reader.attributes()) {
            const std::size_t colon = name.find(':');
            const bool prefixed = colon != std::string_view::npos && colon != 0;
            if ((prefixed ? name.substr(colon + 1) : name) != localName) continue;
            if (this->uri(prefixed ? name.substr(0, colon) : std::string_view()) == uri) return value;
        }
        return std::nullopt;
    }

private:
    std::unordered_map<std::string, std::vector<std::string>> _bindings;
    std::vector<std::string> _declared;  // prefixes declared by the open elements, innermost last
    std::vector<std::size_t> _counts;    // how many each open element declared
};

}  // namespace spreadsheet::xml
