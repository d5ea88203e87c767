#pragma once
// Element and attribute names seen with the prefixes a format usually gives its namespaces
// ("table:table-cell"), whatever prefix a document binds them to. A decoder written for the
// usual prefixes then reads a document that says "<t:table-cell>" with t bound to the table
// namespace. A document that binds every known namespace to its usual prefix, as the office
// suites write them, is read exactly as before, name for name, at the cost of one comparison per
// element; so is a name whose prefix is not declared, or declared for another namespace.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/pull_reader.hpp"

namespace spreadsheet::xml {

class UsualPrefixes {
public:
    struct Namespace {
        std::string_view uri;
        std::string_view prefix;
    };
    // The namespaces must outlive this.
    explicit UsualPrefixes(std::initializer_list<Namespace> known) : _known(known) {}

    // Call on every StartElement, in document order, before name() and attribute().
    void startElement(const PullReader& reader) {
        if (!_bindings.empty() && _bindings.back().depth >= reader.depth()) _leave(reader.depth());
        for (const auto& [name, value] : reader.attributes())
            if (name.size() >= 5 && name[0] == 'x' && name[1] == 'm') _declare(name, value, reader.depth());
    }
    // For an element at `depth` that was read without its own tokens (PullReader::textElement),
    // so has no attributes: what startElement does for it.
    void startElementWithoutAttributes(std::size_t depth) {
        if (!_bindings.empty() && _bindings.back().depth >= depth) _leave(depth);
    }
    // Call on every EndElement, with the depth of the element that ends, before name().
    void endElement(std::size_t depth) { _leave(depth + 1); }

    // The name with its namespace's usual prefix.
    std::string_view name(std::string_view qualified) {
        return _changing == 0 ? qualified : _usual(qualified, false, _nameText);
    }

    // The first attribute of the current start element whose usual name is `usualName`.
    std::optional<std::string_view> attribute(const PullReader& reader, std::string_view usualName) {
        return _changing == 0 ? reader.attribute(usualName) : _attributeByUsualName(reader, usualName);
    }

private:
    struct Binding {
        std::string prefix;  // empty: the default namespace
        std::string usual;   // the known namespace's usual prefix, when known
        bool known;
        std::size_t depth;   // of the element that declares it
        bool changes = false;
    };

    // An attribute that may declare a prefix.
    void _declare(std::string_view name, std::string_view value, std::size_t depth) {
        if (name != "xmlns" && !name.starts_with("xmlns:")) return;
        const std::string_view prefix = name.size() > 6 ? name.substr(6) : std::string_view();
        Binding binding{std::string(prefix), std::string(), false, depth};
        for (const Namespace& known : _known)
            if (known.uri == value) {
                binding.known = true;
                binding.usual = known.prefix;
            }
        // A binding matters when it changes a name: a known namespace under another prefix or
        // as the default. A usual prefix bound to something else still reads as written, as
        // names always have been matched.
        binding.changes = binding.known && binding.usual != prefix;
        _changing += binding.changes ? 1 : 0;
        _bindings.push_back(std::move(binding));
    }
    std::optional<std::string_view> _attributeByUsualName(const PullReader& reader, std::string_view usualName) {
        for (const auto& [name, value] : reader.attributes())
            if (_usual(name, true, _attributeText) == usualName) return value;
        return std::nullopt;
    }
    void _leave(std::size_t depth) {
        while (!_bindings.empty() && _bindings.back().depth >= depth) {
            _changing -= _bindings.back().changes ? 1 : 0;
            _bindings.pop_back();
        }
    }
    const Binding* _binding(std::string_view prefix) const {
        for (auto binding = _bindings.rbegin(); binding != _bindings.rend(); ++binding)
            if (binding->prefix == prefix) return &*binding;
        return nullptr;
    }
    // Unprefixed attributes belong to no namespace; unprefixed elements to the default one.
    std::string_view _usual(std::string_view qualified, bool isAttribute, std::string& text) const {
        const std::size_t colon = qualified.find(':');
        const bool prefixed = colon != std::string_view::npos && colon != 0;
        if (!prefixed && isAttribute) return qualified;
        const std::string_view prefix = prefixed ? qualified.substr(0, colon) : std::string_view();
        const Binding* binding = _binding(prefix);
        if (binding == nullptr || !binding->changes) return qualified;
        const std::string_view local = prefixed ? qualified.substr(colon + 1) : qualified;
        text.assign(binding->usual);
        text += ':';
        text += local;
        return text;
    }

    std::vector<Namespace> _known;
    std::vector<Binding> _bindings;
    std::size_t _changing = 0;
    std::string _nameText;
    std::string _attributeText;
};

}  // namespace spreadsheet::xml
