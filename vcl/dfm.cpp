// SPDX-License-Identifier: MIT
#include "dfm.h"

#include <cctype>

namespace vcl {

// Builds a DfmObject tree from form text by recursive descent and throws FormDefinitionError at
// the first problem. ParseDfm makes a Parser for one text and runs parseTop; parseObject then
// calls itself for nested objects and parseValue for the right side of a property line. The
// methods share one position and one line counter, and each reads on from where the last one
// stopped. Line numbers are stored in the tree so that formdef.cpp can still report a wrong value
// by its place.
FormDefinitionError::FormDefinitionError(std::string_view source, int line,
                                         const std::string& problem)
    : std::runtime_error(std::string(source) + ":" + std::to_string(line) + ": " + problem),
      line_(line) {}

namespace {

// The cast matters: isalpha is undefined for a negative char, which a byte of a non-ASCII letter
// is where char is signed.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The size of code picks the length, and the bytes after the lead byte carry six bits each. Code
// 233 is below 0x800, so it gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. string() has already
// refused codes above 0x10FFFF, so four bytes are enough.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Parser {
public:
    Parser(std::string_view text, std::string_view source) : text_(text), source_(source) {}

    DfmObject parseTop() {
        skipSpace();
        if (atEnd()) {
            fail("the definition is empty");
        }
        DfmObject top = parseObject();
        skipSpace();
        if (!atEnd()) {
            fail("text after the last 'end'");
        }
        return top;
    }

private:
    [[noreturn]] void fail(const std::string& problem) const {
        throw FormDefinitionError(source_, line_, problem);
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives '\0' at the end of the text, so the digit and name tests in the loops below stop there
    // without a bounds check of their own.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    // Blanks, line breaks and // comments; a line break counts a line.
    void skipSpace() {
        while (!atEnd()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                // Stops on the line break without taking it, so that the next round of the outer
                // loop counts the line.
                while (!atEnd() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else {
                return;
            }
        }
    }

    // Blanks within one line only.
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\r')) {
            ++pos_;
        }
    }

    std::string name() {
        if (!isNameStart(peek())) {
            fail("a name was expected");
        }
        std::size_t start = pos_;
        while (!atEnd() && isNameChar(peek())) {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    // A property name, with dots for sub-properties such as Font.Height.
    std::string qualifiedName() {
        std::string result = name();
        while (peek() == '.') {
            ++pos_;
            result += '.';
            result += name();
        }
        return result;
    }

    void expect(char c, const std::string& what) {
        skipBlanks();
        if (peek() != c) {
            fail(std::string("'") + c + "' was expected " + what);
        }
        ++pos_;
    }

    void endOfLine() {
        skipBlanks();
        if (!atEnd() && peek() != '\n' &&
            !(peek() == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
            fail("unexpected text at the end of the line");
        }
    }

    // Expects pos_ on the word 'object' and returns just past the matching 'end'. The header has
    // to fit on one line, since only blanks are skipped between its parts.
    DfmObject parseObject() {
        DfmObject object;
        object.line = line_;
        std::string keyword = name();
        if (keyword != "object") {
            fail("'object' was expected, not '" + keyword + "'");
        }
        skipBlanks();
        object.name = name();
        expect(':', "after the object's name");
        skipBlanks();
        object.className = name();
        endOfLine();
        for (;;) {
            skipSpace();
            if (atEnd()) {
                fail("'end' of " + object.name + " is missing");
            }
            // Noted before the value is read, because binary data can run over many lines and
            // errors name the one where the property starts.
            int line = line_;
            std::size_t start = pos_;
            std::string word = qualifiedName();
            if (word == "end") {
                endOfLine();
                return object;
            }
            if (word == "object") {
                // Goes back to the keyword, which the nested call reads itself; line_ needs no
                // reset because a name can't cross a line break.
                pos_ = start;
                object.children.push_back(parseObject());
                continue;
            }
            expect('=', "after the property " + word);
            skipBlanks();
            DfmProperty property{word, parseValue(), line};
            endOfLine();
            object.properties.push_back(std::move(property));
        }
    }

    // The first character alone decides the kind, and only the member that goes with that kind is
    // filled. True and False come out as identifiers.
    DfmValue parseValue() {
        DfmValue value;
        char c = peek();
        if (c == '-' || c == '+' || isDigit(c)) {
            value.kind = DfmValue::Kind::Integer;
            value.integer = integer();
        } else if (c == '\'' || c == '#') {
            value.kind = DfmValue::Kind::String;
            value.text = string();
        } else if (c == '[') {
            value.kind = DfmValue::Kind::Set;
            value.items = set();
        } else if (isNameStart(c)) {
            value.kind = DfmValue::Kind::Identifier;
            value.text = qualifiedName();
        } else if (c == '{') {
            value.kind = DfmValue::Kind::Binary;
            value.bytes = binary();
        } else {
            fail("a value was expected");
        }
        return value;
    }

    std::int64_t integer() {
        bool negative = false;
        if (peek() == '-' || peek() == '+') {
            negative = peek() == '-';
            ++pos_;
        }
        if (!isDigit(peek())) {
            fail("a number was expected");
        }
        std::int64_t value = 0;
        while (isDigit(peek())) {
            value = value * 10 + (peek() - '0');
            // Checked after each digit, so value can't overflow. 4294967295 passes and 4294967296
            // fails, with or without a minus sign; narrower ranges are up to the reader of the
            // property.
            if (value > 0xFFFFFFFFll) {
                fail("the number is too large");
            }
            ++pos_;
        }
        if (isNameChar(peek()) || peek() == '.') {
            fail("a whole number was expected");
        }
        return negative ? -value : value;
    }

    // 'text', '' inside for a quote, and #NNNN character codes, joined without spaces.
    std::string string() {
        std::string result;
        // Each round takes one quoted run or one code, so 'A'#66'C' gives ABC. A blank between
        // parts ends the string, and endOfLine then rejects what follows.
        for (;;) {
            if (peek() == '\'') {
                ++pos_;
                for (;;) {
                    if (atEnd() || peek() == '\n') {
                        fail("the string is not closed");
                    }
                    char c = text_[pos_++];
                    if (c == '\'') {
                        // Two quotes in a row stand for one, and a single quote closes the run:
                        // 'It''s' gives It's.
                        if (peek() != '\'') {
                            break;
                        }
                        ++pos_;
                    }
                    result += c;
                }
            } else if (peek() == '#') {
                ++pos_;
                if (!isDigit(peek())) {
                    fail("a character code was expected after '#'");
                }
                std::uint32_t code = 0;
                while (isDigit(peek())) {
                    code = code * 10 + static_cast<std::uint32_t>(peek() - '0');
                    if (code > 0x10FFFF) {
                        fail("the character code is too large");
                    }
                    ++pos_;
                }
                appendUtf8(result, code);
            } else {
                return result;
            }
        }
    }

    // Pairs of hex digits between braces, over as many lines as it takes.
    std::vector<std::uint8_t> binary() {
        std::vector<std::uint8_t> bytes;
        ++pos_;
        // The first digit of a pair that waits for its second, or -1. It outlasts skipSpace, so a
        // line break may split a pair. For 4F, high becomes 4 and the byte is 4 << 4 | 15 = 79.
        int high = -1;
        for (;;) {
            skipSpace();
            if (atEnd()) {
                fail("the binary data is not closed");
            }
            char c = text_[pos_++];
            if (c == '}') {
                if (high >= 0) {
                    fail("an odd number of hex digits");
                }
                return bytes;
            }
            int digit = hexDigit(c);
            if (digit < 0) {
                fail("a hex digit was expected in binary data");
            }
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    }

    std::vector<std::string> set() {
        std::vector<std::string> items;
        ++pos_;
        skipBlanks();
        // An empty set has to be caught here, because the loop below demands a name first and
        // after each comma; [a,] is therefore an error.
        if (peek() == ']') {
            ++pos_;
            return items;
        }
        for (;;) {
            skipBlanks();
            items.push_back(name());
            skipBlanks();
            if (peek() == ']') {
                ++pos_;
                return items;
            }
            expect(',', "between the items of a set");
        }
    }

    std::string_view text_;
    std::string_view source_;
    std::size_t pos_ = 0;
    // Advanced only in skipSpace, so no other method may step over a line break, or later errors
    // would name the wrong line.
    int line_ = 1;
};

} // namespace

// The parser only views text and source, but the tree holds its own strings, so both may go once
// this returns.
DfmObject ParseDfm(std::string_view text, std::string_view source) {
    return Parser(text, source).parseTop();
}

} // namespace vcl
