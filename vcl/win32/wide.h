// SPDX-License-Identifier: MIT
// The program's UTF-8 texts to Win32's UTF-16 and back, a window's text, and the line breaks of
// an edit box.
#pragma once

#include <windows.h>

#include <string>

namespace vcl {

inline std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
    return result;
}

inline std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length, nullptr, nullptr);
    return result;
}

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A text's line breaks as an edit box keeps them: "\r\n" for "\n".
inline std::wstring WithCrLf(const std::wstring& text) {
    std::wstring result;
    for (wchar_t c : text) {
        if (c == L'\n') {
            result += L'\r';
        }
        result += c;
    }
    return result;
}

// And back.
inline std::wstring WithoutCr(const std::wstring& text) {
    std::wstring result;
    for (wchar_t c : text) {
        if (c != L'\r') {
            result += c;
        }
    }
    return result;
}

} // namespace vcl
