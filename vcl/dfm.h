// SPDX-License-Identifier: MIT
// Reads the text of a form definition into a tree of objects and their properties, as written:
// `object Name: TClass`, `Name = value` lines, nested objects, `end`. Values are integers,
// single-quoted strings (with #NNNN character codes), identifiers, sets and {hex} binary data. It
// knows no classes or properties; formdef.h gives them meaning.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A definition that can't be used; what() names the source, the line and the problem.
class FormDefinitionError : public std::runtime_error {
public:
    FormDefinitionError(std::string_view source, int line, const std::string& problem);
    int line() const { return line_; }

private:
    int line_;
};

struct DfmValue {
    enum class Kind { Integer, String, Identifier, Set, Binary };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    // The string's UTF-8 text, or the identifier.
    std::string text;
    std::vector<std::string> items;
    std::vector<std::uint8_t> bytes;
};

struct DfmProperty {
    std::string name;
    DfmValue value;
    int line = 0;
};

struct DfmObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<DfmProperty> properties;
    std::vector<DfmObject> children;
};

// Parses one top-level object; source names the text in error messages.
DfmObject ParseDfm(std::string_view text, std::string_view source);

} // namespace vcl
