#pragma once

#include "tmx_engine/SegmentElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The words of a query as the tables of the query tests write them: each word's text and its
// lower-cased form, "text/lower", separated by blanks. Anything but a word fails the test.
inline std::wstring queryWords(const std::vector<SegmentElement>& list) {
    std::wstring out;
    for (const SegmentElement& w : list) {
        EXPECT_EQ(w.kind, SegmentElementKind::Word);
        if (!out.empty())
            out += L' ';
        out += w.text + L'/' + w.extra;
    }
    return out;
}

// The words of a query or a text as a plain reading sees them: runs of ASCII letters,
// lower-cased; anything else separates words.
inline std::vector<std::wstring> lettersOnly(const std::wstring& text) {
    std::vector<std::wstring> words(1);
    for (wchar_t c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c >= L'a' && c <= L'z')
            words.back() += c;
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}
