/*
 * Opens the file at the byte offset and decodes the rest in the given encoding, with positions
 * counted from the file's start.
 */
#include "filter_tool/RestOfFileStream.h"

RestOfFileStream::RestOfFileStream(const std::wstring& path, int32_t encoding, uint64_t offset, uint32_t codePage)
    : supplier_(path, static_cast<int64_t>(offset)), inner_(encoding, &supplier_), base_(static_cast<int64_t>(offset)) {
    // A code page of 0 leaves the stream on the system's ANSI page.
    if (encoding == kXmlEncodingAnsi && codePage != 0)
        inner_.useSingleByteCodePage(codePage);
}
