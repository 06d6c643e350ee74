// SPDX-License-Identifier: MIT
#include "colour.h"

#include <charconv>

namespace {

// Turns a colour value into its channels and its texts. The decimal and "$" texts go through
// ResolveColor first, while the channels and the "#" text take the raw bytes, so the two can
// differ for a system colour.
constexpr char hexDigits[] = "0123456789ABCDEF";

template <typename Number> std::string decimal(Number value) {
    // The longest 32-bit number, -2147483648, takes 11 characters, so ec is not looked at.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

} // namespace

TColor ResolveColor(TColor c) {
    if (c >= 0) {
        return c;
    }
    // COLORREF values never use the top byte, so they fit a non-negative TColor.
    return static_cast<TColor>(SystemColor(static_cast<int>(c & 0xFF)));
}

unsigned RedChannel(TColor c) {
    return static_cast<std::uint32_t>(c) & 0xFFu;
}
unsigned GreenChannel(TColor c) {
    return (static_cast<std::uint32_t>(c) >> 8) & 0xFFu;
}
unsigned BlueChannel(TColor c) {
    return (static_cast<std::uint32_t>(c) >> 16) & 0xFFu;
}

std::string ColorDecimalText(TColor c) {
    return decimal(ResolveColor(c));
}

std::string ChannelText(unsigned channel) {
    return decimal(channel);
}

std::string ColorBgrText(TColor c) {
    auto value = static_cast<std::uint32_t>(ResolveColor(c));
    // Each set bit group above six digits adds a digit: 0xFF gives $0000FF, 0x1000000 gives
    // $1000000. Stopping at 8 keeps the shift below 32 bits.
    unsigned digits = 6;
    while (digits < 8 && (value >> (4 * digits)) != 0) {
        ++digits;
    }
    std::string text = "$";
    while (digits-- > 0) {
        text += hexDigits[(value >> (4 * digits)) & 0xFu];
    }
    return text;
}

std::string ColorHtmlText(TColor c) {
    std::string text = "#";
    for (unsigned channel : {RedChannel(c), GreenChannel(c), BlueChannel(c)}) {
        text += hexDigits[channel >> 4];
        text += hexDigits[channel & 0xF];
    }
    return text;
}
