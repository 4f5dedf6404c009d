#pragma once

#include "tmx_engine/SegmentElement.h"

#include <cstdint>
#include <string>

class TranslatableContentProvider;

// A target as a translator types it: plain text, with whatever the keyboard or the clipboard
// put into it. The document view's field and tmx_bench's document command both go through here,
// so that a typed text means the same target wherever it is typed.

// The target a typed text stands for: a line break typed as CR LF (as the field holds it) is
// one LF.
Segment targetOfTypedText(const std::wstring& text);
// The text of a target as it is typed: its text alone (no tags), line breaks as CR LF.
std::wstring typedTextOf(const Segment& target);

// The target as a document can hold it: its text without the characters that XML cannot hold,
// a manual line or page break of a word processor (U+000B, U+000C) as the line feed that
// Shift+Return types. A target that holds none comes back as it is, tags and all.
Segment xmlSafeTarget(const Segment& target);

enum class TypedTargetResult {
    Unchanged, // the text comes to the target the row has: nothing was set
    Set,       // the row took the text (an empty text cleared the target)
    Refused,   // the row takes no edit
};

// Sets a typed text as a row's target. A text that comes to the row's own target text, as it
// stands or once the characters no document can hold are dealt with, changes nothing: the
// target keeps its bytes, native code included. An empty text clears the target.
TypedTargetResult setTypedTarget(TranslatableContentProvider& document, int32_t row,
                                 const std::wstring& text);
