#pragma once

#include <cstddef>
#include <string>

// The characters XML 1.0 can hold. A file with any other character in its text is no longer
// XML: every reader refuses it. The ones left out are U+0000-U+0008, U+000B, U+000C,
// U+000E-U+001F, U+FFFE, U+FFFF and a surrogate that does not pair; TAB, LF and CR stay.

// The index of the first unit from `from` on that XML cannot hold; length when there is none.
// A surrogate pair counts as one character that XML can hold.
size_t findNonXmlCharacter(const wchar_t* text, size_t length, size_t from = 0);

// Calls write(start, count) for each run of text between the units XML cannot hold, in order,
// so that a writer can skip them without a copy of the text.
template <typename Write>
void forEachXmlRun(const wchar_t* text, size_t length, Write&& write) {
    for (size_t start = 0; start <= length;) {
        const size_t bad = findNonXmlCharacter(text, length, start);
        if (bad > start)
            write(text + start, bad - start);
        if (bad >= length)
            return;
        start = bad + 1;
    }
}

// The text without the units XML cannot hold. With a lineBreak other than 0, U+000B (the line
// break of word processors) and U+000C (their page break) become that character instead of
// being left out.
std::wstring xmlCharactersOnly(const std::wstring& text, wchar_t lineBreak = 0);
