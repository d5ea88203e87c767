#pragma once
// Element names with a prefix bound to a namespace the decoder knows, seen without the prefix.
// The decoders match the unprefixed names that office suites write; other writers (the .NET
// Open XML SDK among them) put the same elements in the same namespace under a prefix
// ("<x:c>"). Unprefixed names are left exactly as they are, so nothing that read before reads
// differently; a prefix bound to any other namespace is kept, so foreign elements stay foreign.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "xml/pull_reader.hpp"

namespace spreadsheet::xml {

class PrefixFolding {
public:
    // `uris`: the namespaces whose prefixes are folded away; they must outlive the folding.
    explicit PrefixFolding(std::initializer_list<std::string_view> uris) : _uris(uris) {}

    // The name of the current start element, the prefix folded away when it is bound to one
    // of the namespaces. Call on every StartElement, in document order.
    std::string_view startElement(const PullReader& reader) {
        if (!_bindings.empty() && _bindings.back().depth >= reader.depth()) _leave(reader.depth());
        for (const auto& [name, value] : reader.attributes())
            if (name.size() > 6 && name[0] == 'x' && name[1] == 'm') _declare(name, value, reader.depth());
        return fold(reader.name());
    }

    std::string_view fold(std::string_view name) const {
        // The usual case, no prefix bound to a known namespace, costs one comparison per element.
        if (_knownBindings == 0) return name;
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos || colon == 0) return name;
        const std::string_view prefix = name.substr(0, colon);
        for (auto binding = _bindings.rbegin(); binding != _bindings.rend(); ++binding)
            if (binding->prefix == prefix) return binding->known ? name.substr(colon + 1) : name;
        return name;
    }

private:
    struct Binding {
        std::string prefix;
        bool known;
        std::size_t depth;  // of the element that declares it
    };

    void _declare(std::string_view name, std::string_view uri, std::size_t depth) {
        if (!name.starts_with("xmlns:")) return;
        _bindings.push_back({std::string(name.substr(6)), _known(uri), depth});
        _knownBindings += _bindings.back().known ? 1 : 0;
    }
    // Drops the bindings of elements that have ended: the current element is at `depth`.
    void _leave(std::size_t depth) {
        while (!_bindings.empty() && _bindings.back().depth >= depth) {
            _knownBindings -= _bindings.back().known ? 1 : 0;
            _bindings.pop_back();
        }
    }
    bool _known(std::string_view uri) const {
        for (std::string_view known : _uris)
            if (uri == known) return true;
        return false;
    }

    std::vector<std::string_view> _uris;
    std::vector<Binding> _bindings;
    std::size_t _knownBindings = 0;
};

}  // namespace spreadsheet::xml
