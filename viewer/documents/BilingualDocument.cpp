#include "viewer/documents/BilingualDocument.h"

#include "core/util/FileUtils.h"
#include "core/util/StringUtils.h"
#include "core/xml/XmlFileStream.h"
#include "tmx_engine/Segment.h"
#include "tmx_engine/SegmentRenderer.h"
#include "viewer/documents/DocumentEncoding.h"
#include "viewer/documents/TypedTarget.h"

#include <algorithm>
#include <new>

namespace {

// Positions are kept by the reader in 32 bits.
constexpr int64_t kMaxDocumentBytes = 0x7FFFFFFF;
constexpr DWORD kCopyBlockBytes = 64 * 1024;

FileHandle openForReading(const std::wstring& path) {
    // Others may read the document while it is open, but not change it.
    return FileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr));
}

bool writeText(ReplacementFile& out, const std::wstring& text, int32_t encoding,
               uint32_t codePage) {
    std::string bytes;
    appendEncodedText(bytes, text, encoding, codePage);
    return out.writeBytes(bytes.data(), bytes.size());
}

// A start tag longer than this keeps its state as it is rather than be read whole.
constexpr int64_t kMaxStartTagBytes = 1024 * 1024;

// What an emptied target's state becomes: it no longer claims to be translated.
const wchar_t* const kEmptiedTargetState = L"needs-translation";

// Finds the value of an attribute in a start tag's text ("<t a='b' c=\"d\">"): [start, end)
// between its quotes, and where the attribute begins with the blanks before its name. False
// when the tag has no such attribute.
bool findAttributeValue(const std::wstring& tag, const std::wstring& name, size_t& start,
                        size_t& end, size_t& attributeStart) {
    const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    size_t i = 1;
    while (i < tag.size() && !isBlank(tag[i]) && tag[i] != L'>' && tag[i] != L'/')
        ++i;
    for (;;) {
        const size_t blanksStart = i;
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        const size_t nameStart = i;
        while (i < tag.size() && !isBlank(tag[i]) && tag[i] != L'=' && tag[i] != L'>' && tag[i] != L'/')
            ++i;
        if (i == nameStart)
            return false;
        const std::wstring attribute = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != L'=')
            return false;
        ++i;
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != L'"' && tag[i] != L'\''))
            return false;
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::wstring::npos)
            return false;
        if (attribute == name) {
            start = i + 1;
            end = close;
            attributeStart = blanksStart;
            return true;
        }
        i = close + 1;
    }
}

// The start and end tags of a marker that a one-segment unit's target gets where it has none,
// under the prefix of the element it goes into: one under an XLIFF prefix is in no namespace
// without it.
std::wstring segmentMarkerStartTag(const std::wstring& prefix, const std::wstring& mid) {
    std::wstring escaped;
    for (wchar_t c : mid) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'"': escaped += L"&quot;"; break;
        default: escaped += c;
        }
    }
    return L"<" + prefix + L"mrk mtype=\"seg\" mid=\"" + escaped + L"\">";
}

std::wstring segmentMarkerEndTag(const std::wstring& prefix) {
    return L"</" + prefix + L"mrk>";
}

// The prefix of an element name with its colon ("x:" of "x:target"); empty for none.
std::wstring prefixOf(const std::wstring& name) {
    const size_t colon = name.find(L':');
    return colon == std::wstring::npos ? std::wstring() : name.substr(0, colon + 1);
}

} // namespace

TranslatableContentProvider& TranslatableContentProvider::empty() {
    static TranslatableContentProvider provider;
    return provider;
}

void markUnusableRow(DocumentRow& row) {
    if (row.source.empty() || row.source.size() > kMaxRowElements ||
        row.target.size() > kMaxRowElements || !checkTagPairing(row.source) ||
        !checkTagPairing(row.target)) {
        row.flags |= kRowUnusable;
    }
}

BilingualDocument::BilingualDocument(std::wstring path) : path_(std::move(path)) {}

BilingualDocument::~BilingualDocument() = default;

void BilingualDocument::open() {
    readHandle_ = openForReading(path_);
    // Read once in the encoding the detection finds (the declaration's, when there is one);
    // every later reading (a save's check, the rows after it) keeps that encoding, which an
    // edit could otherwise tip the other way.
    // A declared single-byte encoding is read and written in its own code page, whatever the
    // system's ANSI page is.
    codePage_ = XmlFileStream::declaredCodePage(path_);
    failed_ = !readHandle_ || !read(path_, kXmlEncodingNone, rows_, encoding_, size_);
    if (failed_) {
        rows_.clear();
    }
}

bool BilingualDocument::read(const std::wstring& path, int32_t expectedEncoding,
                             std::vector<DocumentRow>& rows, int32_t& encoding, int64_t& size) {
    Win32Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length;
    if (!file || !GetFileSizeEx(file.get(), &length) || length.QuadPart > kMaxDocumentBytes ||
        length.QuadPart < 2) {
        return false;
    }
    file.reset();
    try {
        XmlFileStream stream(path, expectedEncoding, codePage_);
        if (stream.hadError()) {
            return false;
        }
        std::vector<DocumentRow> parsed;
        if (!parse(stream, parsed)) {
            return false;
        }
        for (DocumentRow& row : parsed) {
            markUnusableRow(row);
        }
        encoding = stream.encoding();
        size = length.QuadPart;
        rows = std::move(parsed);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const DocumentRow* BilingualDocument::rowAt(int32_t row) const {
    return row >= 0 && row < rowCount() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

const DocumentRow* BilingualDocument::row(int32_t index) const {
    return rowAt(index);
}

bool BilingualDocument::isTargetEdited(int32_t row) const {
    const DocumentRow* r = rowAt(row);
    return r != nullptr && (r->flags & kRowTargetEdited) != 0;
}

bool BilingualDocument::isTargetConfirmed(int32_t row) const {
    const DocumentRow* r = rowAt(row);
    return r != nullptr && (r->flags & kRowTargetConfirmed) != 0;
}

bool BilingualDocument::isRowUnusable(int32_t row) const {
    const DocumentRow* r = rowAt(row);
    return r != nullptr && (r->flags & kRowNotEditable) != 0;
}

bool BilingualDocument::isRowLocked(int32_t row) const {
    const DocumentRow* r = rowAt(row);
    return r != nullptr && (r->flags & kRowLocked) != 0;
}

RowRefusal BilingualDocument::rowRefusal(int32_t row) const {
    const DocumentRow* r = rowAt(row);
    if (r == nullptr)
        return RowRefusal::NoRow;
    if ((r->flags & kRowLocked) != 0)
        return RowRefusal::Locked;
    if ((r->flags & kRowSegmentLocked) != 0)
        return RowRefusal::SegmentLocked;
    if ((r->flags & kRowSeveralSegments) != 0)
        return RowRefusal::SeveralSegments;
    if (r->source.empty())
        return RowRefusal::NoSource;
    if ((r->flags & kRowNotEditable) != 0)
        return RowRefusal::Unusable;
    return RowRefusal::None;
}

bool BilingualDocument::getSource(int32_t row, Segment& out) const {
    const DocumentRow* r = rowAt(row);
    if (r == nullptr) {
        return false;
    }
    out = r->source;
    return true;
}

bool BilingualDocument::getTarget(int32_t row, Segment& out) const {
    const DocumentRow* r = rowAt(row);
    if (r == nullptr) {
        return false;
    }
    out = (r->flags & kRowTargetEdited) != 0 ? r->editedTarget : r->target;
    return true;
}

// A row that can take an edit: one with source text, which a save can place, neither unusable
// nor locked.
DocumentRow* BilingualDocument::editableRow(int32_t row) {
    const DocumentRow* r = rowAt(row);
    if (r == nullptr || r->source.empty() || (r->flags & kRowNotEditable) != 0) {
        return nullptr;
    }
    return &rows_[static_cast<size_t>(row)];
}

bool BilingualDocument::setTarget(int32_t row, const Segment& target) {
    DocumentRow* editable = editableRow(row);
    if (editable == nullptr) {
        return false;
    }
    // Whatever gives the target, no character that XML cannot hold reaches the file: the row
    // shows at once what the save will write.
    editable->editedTarget = xmlSafeTarget(target);
    editable->flags |= kRowTargetEdited;
    return true;
}

// An emptied target is an edit like any other.
bool BilingualDocument::clearTarget(int32_t row) {
    DocumentRow* editable = editableRow(row);
    if (editable == nullptr) {
        return false;
    }
    editable->editedTarget.clear();
    editable->flags |= kRowTargetEdited;
    return true;
}

// Copies the document's bytes [from, to) through the read handle.
static bool copyRange(HANDLE file, int64_t from, int64_t to, ReplacementFile& out) {
    LARGE_INTEGER offset;
    offset.QuadPart = from;
    if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) {
        return false;
    }
    std::vector<char> block(kCopyBlockBytes);
    while (from < to) {
        const DWORD want = static_cast<DWORD>(std::min<int64_t>(to - from, kCopyBlockBytes));
        DWORD got = 0;
        if (!ReadFile(file, block.data(), want, &got, nullptr) || got != want ||
            !out.writeBytes(block.data(), got)) {
            return false;
        }
        from += got;
    }
    return true;
}

// The bytes [from, to) of the document; false when they cannot be read.
static bool readRange(HANDLE file, int64_t from, int64_t to, std::string& bytes) {
    LARGE_INTEGER offset;
    offset.QuadPart = from;
    bytes.assign(static_cast<size_t>(to - from), '\0');
    DWORD got = 0;
    return SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) &&
           ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
           got == bytes.size();
}

std::vector<BilingualDocument::TagChange> BilingualDocument::emptiedStateChanges(const DocumentRow& r) const {
    std::vector<TagChange> changes;
    const int64_t tagEnd = r.targetSelfClosing ? r.targetEnd : r.targetContentStart;
    std::string bytes;
    if (tagEnd - r.targetStart > kMaxStartTagBytes ||
        !readRange(readHandle_.get(), r.targetStart, tagEnd, bytes)) {
        return changes;
    }
    // The tag's markup is ASCII: one unit per byte, or per two bytes in UTF-16, is enough to
    // find the attribute, whose byte positions follow from the unit positions.
    const size_t unitBytes = static_cast<size_t>(markupUnitBytes(encoding_));
    const size_t lowByte = encoding_ == kXmlEncodingUtf16Be ? 1 : 0;
    std::wstring tag;
    for (size_t i = 0; i + unitBytes <= bytes.size(); i += unitBytes) {
        const unsigned char low = static_cast<unsigned char>(bytes[i + lowByte]);
        const bool ascii = unitBytes == 1 || bytes[i + 1 - lowByte] == 0;
        tag += ascii ? static_cast<wchar_t>(low) : L'\xFFFF';
    }
    const auto at = [&](size_t unit) { return r.targetStart + static_cast<int64_t>(unit * unitBytes); };
    size_t valueStart = 0;
    size_t valueEnd = 0;
    size_t attributeStart = 0;
    if (!findAttributeValue(tag, L"state", valueStart, valueEnd, attributeStart)) {
        return changes;
    }
    changes.push_back({at(valueStart), at(valueEnd), kEmptiedTargetState});
    // The qualifier said how the done translation came about (an exact match, say): it goes,
    // with the blanks before it.
    if (findAttributeValue(tag, L"state-qualifier", valueStart, valueEnd, attributeStart)) {
        const TagChange drop = {at(attributeStart), at(valueEnd + 1), L""};
        changes.insert(drop.start < changes.front().start ? changes.begin() : changes.end(), drop);
    }
    return changes;
}

bool BilingualDocument::writeDocument(ReplacementFile& out) {
    const HANDLE file = readHandle_.get();
    const int32_t unitBytes = markupUnitBytes(encoding_);
    int64_t copied = 0;
    // Puts content into an element whose bytes are [start, end): between its tags, or for
    // <t a="b"/>, into <t a="b">content</t> made of the tag's own bytes but its "/>".
    const auto writeInto = [&](int64_t contentStart, int64_t contentEnd, int64_t end, bool selfClosing,
                               const std::wstring& name, const std::string& content) {
        if (selfClosing) {
            if (!copyRange(file, copied, end - 2 * unitBytes, out) ||
                !writeText(out, L">", encoding_, codePage_) ||
                !out.writeBytes(content.data(), content.size()) ||
                !writeText(out, L"</" + name + L">", encoding_, codePage_)) {
                return false;
            }
            copied = end;
            return true;
        }
        if (!copyRange(file, copied, contentStart, out) ||
            !out.writeBytes(content.data(), content.size())) {
            return false;
        }
        copied = contentEnd;
        return true;
    };
    for (const DocumentRow& r : rows_) {
        if ((r.flags & kRowTargetEdited) == 0 || r.source.empty()) {
            continue;
        }
        std::string content = encodeTargetContent(
            r.editedTarget, (r.flags & kRowCdata) != 0, encoding_, codePage_, entities_);
        // A unit of one segment keeps it: the text goes inside the target's marker, or into a
        // new marker of the source segment's mid where the target has none.
        // The marker takes the prefix of the target it goes into, or of the unit for a new one.
        if (r.segmentCount == 1 && !r.hasTargetMarker()) {
            const std::wstring prefix = r.hasTarget() ? prefixOf(r.targetName) : r.namePrefix;
            std::string marked;
            appendEncodedText(marked, segmentMarkerStartTag(prefix, r.segmentId), encoding_, codePage_);
            marked += content;
            appendEncodedText(marked, segmentMarkerEndTag(prefix), encoding_, codePage_);
            content = std::move(marked);
        }
        if (r.hasTarget() && r.editedTarget.empty() && (r.flags & kRowTargetDoneState) != 0) {
            for (const TagChange& change : emptiedStateChanges(r)) {
                if (!copyRange(file, copied, change.start, out) ||
                    !writeText(out, change.text, encoding_, codePage_)) {
                    return false;
                }
                copied = change.end;
            }
        }
        if (r.segmentCount == 1 && r.hasTargetMarker()) {
            if (!writeInto(r.markerContentStart, r.markerContentEnd, r.markerEnd, r.markerSelfClosing,
                           r.markerName, content)) {
                return false;
            }
        } else if (r.hasTarget()) {
            if (!writeInto(r.targetContentStart, r.targetContentEnd, r.targetEnd, r.targetSelfClosing,
                           r.targetName, content)) {
                return false;
            }
        } else if (r.insertAt != kNoPosition) {
            if (!copyRange(file, copied, r.insertAt, out) ||
                !writeText(out, newTargetStartTag(r), encoding_, codePage_) ||
                !out.writeBytes(content.data(), content.size()) ||
                !writeText(out, newTargetEndTag(r), encoding_, codePage_)) {
                return false;
            }
            copied = r.insertAt;
        } else {
            // Nowhere to put it: the save fails rather than drop the edit.
            return false;
        }
    }
    return copyRange(file, copied, size_, out);
}

namespace {

std::wstring plainText(const Segment& segment) {
    return renderSegmentText(segment, false, false);
}

// What a row's target reads as once the save has written it.
std::wstring writtenTargetText(const DocumentRow& row) {
    if ((row.flags & kRowTargetEdited) == 0 || row.source.empty()) {
        return plainText(row.target);
    }
    const std::wstring edited = (row.flags & kRowCdata) != 0 ? targetCdataText(row.editedTarget)
                                                             : plainText(row.editedTarget);
    if (row.segmentCount != 1 || !row.hasTargetMarker()) {
        return edited;
    }
    // Only the marker's content was replaced: the target's text around it stays.
    const Segment before(row.target.begin(), row.target.begin() + row.markerOpenIndex);
    const Segment after(row.target.begin() + row.markerCloseIndex, row.target.end());
    return plainText(before) + edited + plainText(after);
}

} // namespace

bool BilingualDocument::readsAsSaved(const std::vector<DocumentRow>& written) const {
    if (written.size() != rows_.size()) {
        return false;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (plainText(written[i].source) != plainText(rows_[i].source) ||
            plainText(written[i].target) != writtenTargetText(rows_[i])) {
            return false;
        }
    }
    return true;
}

bool BilingualDocument::save() {
    if (failed_) {
        return false;
    }
    // The hold on the document may have been lost after a save before; the copy needs it.
    if (!readHandle_) {
        readHandle_ = openForReading(path_);
        if (!readHandle_) {
            return false;
        }
    }
    try {
        ReplacementFile out(path_);
        if (!out.open() || !writeDocument(out)) {
            out.abandon();
            return false;
        }
        // The new file must read back, in the document's encoding, with the same rows and the
        // new targets before it may take the document's place; otherwise the document stays.
        std::vector<DocumentRow> written;
        int32_t writtenEncoding = 0;
        int64_t writtenSize = 0;
        if (!read(out.temporaryPath(), encoding_, written, writtenEncoding, writtenSize) ||
            writtenEncoding != encoding_ || !readsAsSaved(written)) {
            out.abandon();
            return false;
        }
        // The document is held without delete sharing: let go of it for the move.
        readHandle_.reset();
        const bool replaced = out.commit();
        readHandle_ = openForReading(path_);
        if (!replaced) {
            // The document is as it was; the rows keep their edits for another try.
            return false;
        }
        // The rows as read from the new bytes, which are now the document's. The save has
        // happened even when the hold on the document could not be taken again: the next save
        // takes it before it copies.
        rows_ = std::move(written);
        size_ = writtenSize;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
