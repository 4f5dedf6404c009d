/*
 * Reads an XML file as a character stream. detectEncoding settles the encoding from the file's
 * first bytes, and reads the whole file only to prove UTF-8. A FileBlockSupplier then reopens the
 * file after its byte-order mark and feeds blocks to an inner XmlMemoryStream, which decodes them.
 * The stream calls are passed to that inner stream, which on failure is an empty one, with failed_
 * marking the error.
 */
#include "core/xml/XmlFileStream.h"

#include "core/xml/XmlCodePages.h"
#include "core/xml/XmlEncodingDetector.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

HANDLE openForReading(const std::wstring& path) {
    // FILE_SHARE_WRITE lets a file that another program holds open for writing still be read.
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Reads until count bytes are there or the file ends; returns how many were read.
DWORD readFully(HANDLE file, uint8_t* dest, DWORD count) {
    DWORD total = 0;
    while (total < count) {
        DWORD got = 0;
        // ReadFile may return fewer bytes than asked; a failed call, or 0 bytes at the end of the
        // file, stops the loop with what arrived.
        if (!ReadFile(file, dest + total, count - total, &got, nullptr) || got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

class ScopedFile {
public:
    explicit ScopedFile(HANDLE handle) : handle_(handle) {}
    ~ScopedFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

} // namespace

XmlFileStream::FileBlockSupplier::FileBlockSupplier(const std::wstring& path, int64_t startOffset)
    : file_(openForReading(path)) {
    if (file_ == INVALID_HANDLE_VALUE) {
        return;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) {
        return;
    }
    size_ = size.QuadPart;
    LARGE_INTEGER offset;
    offset.QuadPart = startOffset;
    // good_ is set only here, once the size is known and the pointer stands at startOffset.
    good_ = SetFilePointerEx(file_, offset, nullptr, FILE_BEGIN) != 0;
}

XmlFileStream::FileBlockSupplier::~FileBlockSupplier() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
    }
}

int32_t XmlFileStream::FileBlockSupplier::read(uint8_t* dest, int32_t room) {
    // 0 stands for the end of the file, a failed read and an unusable supplier alike.
    if (!good_ || room <= 0) {
        return 0;
    }
    DWORD got = 0;
    if (!ReadFile(file_, dest, static_cast<DWORD>(room), &got, nullptr)) {
        return 0;
    }
    return static_cast<int32_t>(got);
}

bool XmlFileStream::detectEncoding(const std::wstring& path, int32_t& encoding,
                                   int32_t& bomLength) {
    bomLength = 0;
    ScopedFile file(openForReading(path));
    if (!file.valid()) {
        return false;
    }
    std::vector<uint8_t> sample(XmlEncodingDetector::kSampleBytes);
    const DWORD got = readFully(file.get(), sample.data(), static_cast<DWORD>(sample.size()));
    // A file without a byte-order mark or a declaration is read on to its end, or to its first
    // byte that cannot be UTF-8.
    const XmlEncodingDetector::MoreBytes more = [&file](uint8_t* dest, size_t room) -> size_t {
        return readFully(file.get(), dest, static_cast<DWORD>(room));
    };
    return XmlEncodingDetector::detect(sample.data(), got, more, encoding, bomLength);
}

uint32_t XmlFileStream::declaredCodePage(const std::wstring& path) {
    ScopedFile file(openForReading(path));
    if (!file.valid()) {
        return 0;
    }
    std::vector<uint8_t> start(XmlEncodingDetector::kSampleBytes);
    const DWORD got = readFully(file.get(), start.data(), static_cast<DWORD>(start.size()));
    return singleByteCodePageNamed(XmlEncodingDetector::declaredEncodingName(start.data(), got));
}

XmlFileStream::XmlFileStream(const std::wstring& path, int32_t encoding, uint32_t codePage) {
    int32_t detected = encoding;
    if (!detectEncoding(path, detected, bomLength_)) {
        failed_ = true;
        // failed_ makes hadError true, and the empty inner stream gives the other calls something
        // to delegate to.
        inner_.reset(new XmlMemoryStream(nullptr, kXmlEncodingNone, 0));
        return;
    }
    // The supplier starts after the byte-order mark, so the inner stream never decodes it.
    supplier_.reset(new FileBlockSupplier(path, bomLength_));
    if (!supplier_->good()) {
        supplier_.reset();
        failed_ = true;
        inner_.reset(new XmlMemoryStream(nullptr, kXmlEncodingAnsi, 0));
        return;
    }
    inner_.reset(new XmlMemoryStream(detected, supplier_.get()));
    // A code page chosen by the caller applies only where the file was found to be ANSI.
    if (detected == kXmlEncodingAnsi && codePage != 0) {
        inner_->useSingleByteCodePage(codePage);
    }
}

XmlFileStream::~XmlFileStream() {
    // inner_ goes first, because it holds a raw pointer to the supplier.
    inner_.reset();
    supplier_.reset();
}

uint16_t XmlFileStream::getChar() {
    return inner_->getChar();
}

bool XmlFileStream::hadError() const {
    return failed_ || inner_->hadError();
}

int64_t XmlFileStream::position() const {
    // Inner positions count from after the mark; with a UTF-8 mark, inner position 0 is file
    // offset 3.
    return inner_->position() + bomLength_;
}

int32_t XmlFileStream::encoding() const {
    return inner_->encoding();
}

int32_t XmlFileStream::getChars(wchar_t* dest, int32_t room) {
    // The qualified call runs XmlMemoryStream's own getChars without virtual dispatch.
    return inner_->XmlMemoryStream::getChars(dest, room);
}

bool XmlFileStream::decodingFailed() const {
    // Unlike hadError, this leaves out a failure to open the file or detect its encoding.
    return inner_->hadError();
}

int64_t XmlFileStream::fileSize() const {
    return supplier_ ? supplier_->fileSize() : 0;
}
