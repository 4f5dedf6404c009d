/*
 * Turns the text of an edited target into bytes in the document's encoding, so that a save can
 * splice them in among the document's own bytes. encodeTargetContent chooses between escaped
 * markup and a CDATA section, restores references to declared entities, and passes each piece to
 * appendEncodedText, which writes UTF-16, UTF-8 or a single-byte code page. In a single-byte page,
 * each character the page lacks becomes a numeric character reference.
 */
#include "viewer/documents/DocumentEncoding.h"

#include "core/util/Utf8.h"
#include "core/xml/XmlStream.h"
#include "tmx_engine/SegmentRenderer.h"

#include <windows.h>

namespace {

// Each 16-bit unit becomes two bytes, high byte first for big-endian and low byte first otherwise;
// a surrogate pair passes through as two units.
void appendUtf16(std::string& out, const std::wstring& text, bool bigEndian) {
    out.reserve(out.size() + text.size() * 2);
    for (wchar_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
}

// Converts text to a single-byte code page (CP_ACP: the ANSI one); false when any character had
// no exact form there.
bool toCodePageExactly(UINT codePage, const wchar_t* text, int length, std::string& bytes) {
    if (length == 0) {
        bytes.clear();
        return true;
    }
    // The first call only measures the size. WC_NO_BEST_FIT_CHARS stops a missing character from
    // being mapped to a look-alike, so the usedDefault check on the second call catches every
    // character the page lacks.
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) {
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, length,
                                            &bytes[0], size, nullptr, &usedDefault);
    return written == size && !usedDefault;
}

void appendSingleByte(std::string& out, const std::wstring& text, UINT codePage, bool inCdata) {
    std::string bytes;
    if (toCodePageExactly(codePage, text.data(), static_cast<int>(text.size()), bytes)) {
        out += bytes;
        return;
    }
    // Character by character (a surrogate pair as one), so that only the characters the code
    // page lacks become references.
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        unsigned codePoint = text[i];
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 128512, written as "&#128512;". An unpaired surrogate stays a
        // single unit with its own value.
        if (codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            length = 2;
        }
        if (toCodePageExactly(codePage, text.data() + i, static_cast<int>(length), bytes)) {
            out += bytes;
        } else {
            const std::string reference = "&#" + std::to_string(codePoint) + ";";
            // A reference inside CDATA would be read as literal text, so the section is closed
            // before the reference and reopened after it.
            out += inCdata ? "]]>" + reference + "<![CDATA[" : reference;
        }
        i += length;
    }
}

} // namespace

bool appendEncodedText(std::string& out, const std::wstring& text, int32_t encoding,
                       uint32_t codePage, bool inCdata) {
    switch (encoding) {
    case kXmlEncodingAnsi:
        appendSingleByte(out, text, codePage != 0 ? codePage : CP_ACP, inCdata);
        return true;
    case kXmlEncodingUtf16Le: appendUtf16(out, text, false); return true;
    case kXmlEncodingUtf8: appendUtf8(out, text); return true;
    case kXmlEncodingUtf16Be: appendUtf16(out, text, true); return true;
    default: return false;
    }
}

std::string encodeTargetContent(const Segment& target, bool cdata, int32_t encoding,
                                uint32_t codePage, const std::set<std::wstring>& entities) {
    std::string out;
    if (!cdata) {
        std::wstring markup = renderSegmentXml(target);
        if (!entities.empty()) {
            // "&amp;name;" back to "&name;" for each declared name.
            for (size_t at = markup.find(L"&amp;"); at != std::wstring::npos; at = markup.find(L"&amp;", at + 1)) {
                const size_t end = markup.find(L';', at + 5);
                if (end != std::wstring::npos && entities.count(markup.substr(at + 5, end - at - 5)) != 0)
                    markup.erase(at + 1, 4);
            }
        }
        appendEncodedText(out, markup, encoding, codePage);
        return out;
    }
    // The text as it reads (tags as their markup), unescaped: a CDATA section holds it as is.
    const std::wstring text = targetCdataText(target);
    std::wstring section = L"<![CDATA[";
    // For example, "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", whose two sections read back
    // as "a]]>b".
    for (size_t start = 0;;) {
        const size_t end = text.find(L"]]>", start);
        if (end == std::wstring::npos) {
            section.append(text, start, std::wstring::npos);
            break;
        }
        // "]]" closes this section before the '>', which opens the next one.
        section.append(text, start, end + 2 - start);
        section += L"]]><![CDATA[";
        start = end + 2;
    }
    section += L"]]>";
    // The section markers are ASCII; only the text between them can need references.
    const std::wstring open = L"<![CDATA[";
    const std::wstring close = L"]]>";
    appendEncodedText(out, open, encoding, codePage);
    appendEncodedText(out, section.substr(open.size(), section.size() - open.size() - close.size()),
                      encoding, codePage, true);
    appendEncodedText(out, close, encoding, codePage);
    return out;
}

std::wstring targetCdataText(const Segment& target) {
    std::wstring text;
    for (const SegmentElement& element : target) {
        // Tags and placeholders become their markup; plain text goes in unescaped, since a CDATA
        // section takes it literally.
        if (element.isTag() || element.kind == SegmentElementKind::Placeholder) {
            text += renderSegmentXml(&element, 1);
        } else {
            text += element.text;
        }
    }
    return text;
}

// The '<' and '>' of a tag take this many bytes: 2 in either UTF-16, and 1 in UTF-8 and in
// single-byte pages.
int32_t markupUnitBytes(int32_t encoding) {
    return encoding == kXmlEncodingUtf16Le || encoding == kXmlEncodingUtf16Be ? 2 : 1;
}
