#pragma once

// Text in the single-byte code pages that a memory or a document may declare, for the tests that
// write such files.

#include <windows.h>

#include <string>

namespace testfiles {

// The bytes of a text in a code page, as Windows converts them (every character of the tests is
// in it).
inline std::string inCodePage(const std::wstring& text, UINT codePage) {
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

// An encoding name as a memory declares it, the code page it stands for, a word of letters of
// that page beyond ASCII, so that a memory read in another page shows another word, and more
// characters of the page that are no letters of a word (the euro sign of ISO-8859-15, ...) for
// the tests that compare whole texts.
struct DeclaredCodePage {
    const char* declared;
    UINT codePage;
    const wchar_t* word;
    const wchar_t* more;
};

// Single-byte pages under names as they are written (either case), ending with a name the system
// does not know, which keeps the ANSI page (windows-1252 here).
inline constexpr DeclaredCodePage kDeclaredCodePages[] = {
    {"ISO-8859-2", 28592, L"\u0141\u00F3d\u017A", L""},
    {"iso-8859-5", 28595, L"\u041F\u0440\u0438\u0432\u0435\u0442", L""},
    {"ISO-8859-7", 28597, L"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", L""},
    {"ISO-8859-9", 28599, L"I\u015F\u0131k", L""},
    {"ISO-8859-15", 28605, L"\u0153uvre", L" \u20AC"},
    {"windows-1250", 1250, L"\u015Aroda", L" \u0151"},
    {"windows-1251", 1251, L"\u0416\u0443\u0440\u043D\u0430\u043B", L""},
    {"windows-1253", 1253, L"\u03A3\u03C6\u03AC\u03BB\u03BC\u03B1", L""},
    {"windows-1254", 1254, L"\u011Fe\u00E7ersiz", L" \u011F"},
    {"KOI8-R", 20866, L"\u041F\u0440\u0438\u0432\u0435\u0442", L""},
    {"x-unknown-8bit", 1252, L"\u0153uvre", L" \u00E9"},
};

} // namespace testfiles
