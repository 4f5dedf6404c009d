#include "tmx_engine/TmxFile.h"

#include "core/util/LanguageCode.h"
#include "core/xml/XmlCodePages.h"
#include "core/xml/XmlEncodingDetector.h"
#include "core/xml/XmlFileStream.h"
#include "core/xml/XmlMemoryStream.h"
#include "core/xml/XmlParser.h"
#include "tmx_engine/MappedFile.h"
#include "tmx_engine/Search.h"
#include "tmx_engine/TmxEntryParser.h"
#include "tmx_engine/TmxIndex.h"
#include "tmx_engine/TmxIndexBuilder.h"
#include "tmx_engine/TmxParser.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace {

// Stream positions and entry offsets are 32-bit signed: a file this large would be misindexed.
const uint64_t kMaxTmxSize = 0x80000000ull;

#if !defined(_WIN64)
// The builder's trie and the view of the index file being written share a 32-bit address space;
// a trie past this size would leave no room for the view, so indexing fails cleanly instead.
const size_t kBuilderMemoryLimit = size_t(1536) << 20;
#endif

bool queryFileSize(const std::wstring& path, uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool isPlainFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The full open checks the index's whole structure, its entry offsets against the TMX file's
// size included: a damaged index would otherwise show wrong hits without a word.
std::unique_ptr<TmxIndex> openFullIndex(const std::wstring& indexPath, uint64_t tmxSize) {
    auto index = std::make_unique<TmxIndex>();
    index->setTmxSize(tmxSize);
    index->open(indexPath, false);
    return index;
}

// Reads a document up to its root element: its declaration and DOCTYPE.
class PrologReader : public XmlParser {
public:
    void startElement(const std::wstring&, const XmlAttributes&, bool) override { stop(); }
};

const std::vector<std::wstring> kNoMemberNames;
const std::wstring kNoMemberName;

} // namespace

TmxFile::TmxFile() = default;

TmxFile::~TmxFile() {
    tmxView_.reset();
    for (uint32_t c = 0; c < cacheChunks_; ++c) {
        CacheChunk* chunk = cache_[c].load(std::memory_order_relaxed);
        if (!chunk)
            continue;
        for (std::atomic<TmxEntry*>& slot : *chunk)
            delete slot.load(std::memory_order_relaxed);
        delete[] chunk;
    }
    cache_.reset();
    index_.reset();
}

LoadCode TmxFile::load(const std::wstring& path) {
    if (index_)
        return kAlreadyLoaded;
    try {
        PackedDate tmxDate;
        if (!fileModificationDate(path, tmxDate))
            return kLoadIndexFailed;
        uint64_t size = 0;
        if (!queryFileSize(path, size))
            return kLoadIndexFailed;
        if (size >= kMaxTmxSize)
            return kLoadCannotMap;
        MemoryIdentity identity;
        if (!readMemoryIdentity(path, identity))
            return kLoadIndexFailed;

        const std::wstring indexPath = path + L".idx";
        bool rebuilt = false;
        bool current = false;
        if (isPlainFile(indexPath)) {
            TmxIndex probe;
            // The time alone does not tell two memories apart that were unpacked or copied
            // together: the size and the checks of both ends must match too.
            if (probe.open(indexPath, true))
                current = probe.storedDate().equals(tmxDate) && probe.storedIdentity() == identity;
            // The encoding the index stores needs no second look: every index of this version
            // was built by the detection that reads the whole file, so its word holds what the
            // memory's bytes read as. (Indexes of earlier versions, some of which took a UTF-8
            // memory without a declaration for ANSI, are rebuilt by their version.)
            // Anything else is rebuilt below like a stale index: an index of another version (an
            // older or a newer program's, built by other rules), a file that is no index at all
            // (the name beside the memory is this program's), an empty, unmappable or damaged one.
            // The memory is refused only when its own bytes cannot be read or no index can be
            // written.
        }
        if (!current) {
            if (!buildIndex(path, indexPath, tmxDate, identity))
                return kLoadIndexFailed;
            rebuilt = true;
        }

        // A stop is looked at between the steps: each of those that follow takes well under a
        // second even for the largest file.
        if (rebuilt && observer_)
            observer_(IndexBuildStep::Reopening);
        if (stopRequested())
            return kLoadIndexFailed;
        std::unique_ptr<TmxIndex> index = openFullIndex(indexPath, size);
        if (!index->isOpen()) {
            if (rebuilt)
                return kLoadIndexFailed;
            // A current date over a damaged body (a checksum that does not match, a table that
            // does not hold up): rebuild once, then give up.
            index.reset();
            if (!buildIndex(path, indexPath, tmxDate, identity))
                return kLoadIndexFailed;
            index = openFullIndex(indexPath, size);
            if (!index->isOpen())
                return kLoadIndexFailed;
        }

        if (stopRequested())
            return kLoadIndexFailed;
        auto view = std::make_unique<MappedFile>(mapFile(path, MappedFile::Mode::Read));
        if (view->failed())
            return kLoadCannotMap;
        if (stopRequested())
            return kLoadIndexFailed;

        const uint32_t chunks = static_cast<uint32_t>((uint64_t(index->entryCount()) + kCacheChunkSize - 1) >> kCacheChunkShift);
        // Value-initialised: every chunk pointer starts null.
        std::unique_ptr<std::atomic<CacheChunk*>[]> cache(new std::atomic<CacheChunk*>[chunks ? chunks : 1]());

        readProlog(*view, index->encoding());
        tmxView_ = std::move(view);
        cache_ = std::move(cache);
        cacheChunks_ = chunks;
        index_ = std::move(index);
        return kLoaded;
    } catch (const std::bad_alloc&) {
        return kLoadIndexFailed;
    }
}

void TmxFile::readProlog(const MappedFile& view, uint32_t encoding) {
    codePage_ = 0;
    entities_.clear();
    const size_t size = view.size();
    if (encoding == kXmlEncodingAnsi)
        codePage_ = singleByteCodePageNamed(XmlEncodingDetector::declaredEncodingName(
            view.start(), std::min<size_t>(size, XmlEncodingDetector::kSampleBytes)));
    // Only a document with a DOCTYPE can declare entities; most memories have none, and the
    // reading stops at the root element anyway.
    XmlMemoryStream stream(view.start(), static_cast<int32_t>(encoding),
                           static_cast<int32_t>(std::min<size_t>(size, 0x7FFFFFFF)));
    if (codePage_ != 0)
        stream.useSingleByteCodePage(codePage_);
    PrologReader prolog;
    prolog.parse(stream);
    entities_ = prolog.declaredEntities();
}

void TmxFile::prepareBuilder(TmxIndexBuilder& builder, const PackedDate& tmxDate,
                             const MemoryIdentity& identity) const {
    builder.setStopFlag(stopFlag_);
    builder.setStepObserver(observer_);
#if !defined(_WIN64)
    builder.setMemoryLimit(kBuilderMemoryLimit);
#endif
    builder.setTmxDate(tmxDate);
    builder.setMemoryIdentity(identity);
    if (termThreadsSet_)
        builder.setWorkerThreads(termThreads_);
    builder.setFastPaths(fastPaths_);
}

bool TmxFile::finishBuild(TmxIndexBuilder& builder, const std::wstring& indexPath) {
    if (observer_)
        observer_(IndexBuildStep::ParseEnded);
    if (builder.failed())
        return false;
    {
        ScopedLock guard(lock_);
        writing_ = true;
    }
    return builder.write(indexPath);
}

bool TmxFile::buildIndex(const std::wstring& path, const std::wstring& indexPath, const PackedDate& tmxDate,
                         const MemoryIdentity& identity) {
    const uint32_t fileSize = static_cast<uint32_t>(identity.size);
    {
        ScopedLock guard(lock_);
        progressFloor_ = 0;
    }
    try {
        // Each builder dies at the end of its scope, before the next one is made or the fresh
        // index and the TMX file are mapped: a 32-bit process needs that address space.
        if (fastPaths_.parallelReading) {
            TmxIndexBuilder builder;
            prepareBuilder(builder, tmxDate, identity);
            ParallelTmxParser parallel(builder, parallelOptions_);
            parallel.setStopFlag(stopFlag_);
            RunningParser running(*this, parallel.tuOffsetCounter(), fileSize);
            switch (parallel.parse(path)) {
            case ParallelTmxParser::Outcome::Parsed: return finishBuild(builder, indexPath);
            case ParallelTmxParser::Outcome::Stopped: return false;
            case ParallelTmxParser::Outcome::Declined: break;
            }
        }
        // One pass on this thread: small files, and files that cannot be read in pieces.
        TmxIndexBuilder builder;
        prepareBuilder(builder, tmxDate, identity);
        // A single-byte memory is read in the code page that its declaration names, as documents
        // are; the entries are read in the same one (readProlog).
        XmlFileStream stream(path, 0, XmlFileStream::declaredCodePage(path));
        TmxParser parser(builder);
        parser.setStopFlag(stopFlag_);
        parser.requireTmxRoot();
        // Declared after the parser, so it is withdrawn from the progress poll before it dies.
        RunningParser running(*this, parser.tuOffsetCounter(), fileSize);
        builder.setEncoding(static_cast<uint32_t>(stream.encoding()));
        // A decoding error ends the stream like its end would; it must not pass for the end
        // of the file, or a truncated index would be stamped current.
        // A stopped parse returns false; failed() is true after a stop too. A document whose
        // root is no tmx element (or that has no element) is no memory, not an empty one.
        if (stream.hadError() || !parser.parse(stream) || stream.hadError() || !parser.readTmxRoot())
            return false;
        return finishBuild(builder, indexPath);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

TmxFile::RunningParser::RunningParser(TmxFile& file, const std::atomic<uint32_t>& tuOffset, uint32_t fileSize)
    : file_(file) {
    ScopedLock guard(file_.lock_);
    file_.tuOffset_ = &tuOffset;
    file_.indexingSize_ = fileSize;
}

TmxFile::RunningParser::~RunningParser() {
    ScopedLock guard(file_.lock_);
    file_.tuOffset_ = nullptr;
    file_.indexingSize_ = 0;
    file_.writing_ = false;
}

int TmxFile::loadProgress() {
    ScopedLock guard(lock_);
    if (writing_)
        return 100;
    if (!tuOffset_)
        return 0;
    const uint32_t total = indexingSize_ / 256;
    if (total == 0)
        return 50;  // a file shorter than 256 bytes: the formula has no divisor
    const uint32_t value = (tuOffset_->load(std::memory_order_relaxed) / 256) * 100 / total;
    const int progress = value == 0 ? 1 : static_cast<int>(value > 100 ? 100 : value);
    progressFloor_ = std::max(progressFloor_, progress);
    return progressFloor_;
}

const TmxHeader& TmxFile::sourceLanguage() const {
    static const TmxHeader empty;
    return index_ ? index_->header() : empty;
}

const LanguageMap& TmxFile::languages() const {
    static const LanguageMap empty;
    return index_ ? index_->languages() : empty;
}

const std::vector<std::wstring>& TmxFile::memberNames() const {
    return kNoMemberNames;
}

const std::wstring& TmxFile::memberName(uint32_t) const {
    return kNoMemberName;
}

uint32_t TmxFile::memberColor(uint32_t) const {
    return 0xEEEEEEEE;
}

uint32_t TmxFile::entryCount() const {
    return index_ ? index_->entryCount() : 0;
}

uint32_t TmxFile::entryOffset(uint32_t id) const {
    if (!index_ || id >= index_->entryCount())
        return 0;
    return index_->entryOffset(id);
}

int TmxFile::fileCount() const {
    return index_ ? 1 : 0;
}

const TmxEntry* TmxFile::readEntry(uint32_t id) {
    if (!index_ || id >= index_->entryCount())
        return nullptr;
    std::atomic<TmxEntry*>* slot = cacheSlot(id);
    if (!slot)
        return nullptr;
    if (TmxEntry* cached = slot->load(std::memory_order_acquire))
        return cached;
    TmxEntry* parsed = parseEntry(id);
    if (!parsed)
        return nullptr;
    TmxEntry* expected = nullptr;
    if (slot->compare_exchange_strong(expected, parsed, std::memory_order_acq_rel, std::memory_order_acquire))
        return parsed;
    // Another thread published the same entry first: every caller gets that one object.
    delete parsed;
    return expected;
}

std::unique_ptr<TmxEntry> TmxFile::readEntryUncached(uint32_t id) {
    if (!index_ || id >= index_->entryCount())
        return nullptr;
    std::atomic<CacheChunk*>& link = cache_[id >> kCacheChunkShift];
    if (CacheChunk* chunk = link.load(std::memory_order_acquire)) {
        if (TmxEntry* cached = (*chunk)[id & (kCacheChunkSize - 1)].load(std::memory_order_acquire)) {
            try {
                return std::make_unique<TmxEntry>(*cached);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
    }
    return std::unique_ptr<TmxEntry>(parseEntry(id));
}

std::atomic<TmxEntry*>* TmxFile::cacheSlot(uint32_t id) {
    std::atomic<CacheChunk*>& link = cache_[id >> kCacheChunkShift];
    CacheChunk* chunk = link.load(std::memory_order_acquire);
    if (!chunk) {
        CacheChunk* fresh = new (std::nothrow) CacheChunk[1]();
        if (!fresh)
            return nullptr;
        CacheChunk* expected = nullptr;
        if (link.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) {
            chunk = fresh;
        } else {
            delete[] fresh;
            chunk = expected;
        }
    }
    return &(*chunk)[id & (kCacheChunkSize - 1)];
}

TmxEntry* TmxFile::parseEntry(uint32_t id) const {
    try {
        const uint32_t offset = index_->entryOffset(id);
        const uint8_t* start = tmxView_->start();
        const size_t size = tmxView_->size();
        if (offset >= size)
            return nullptr;
        auto entry = std::make_unique<TmxEntry>();
        XmlMemoryStream stream(start + offset, static_cast<int32_t>(index_->encoding()), static_cast<int32_t>(size - offset));
        if (codePage_ != 0)
            stream.useSingleByteCodePage(codePage_);
        TmxEntryParser parser(*entry, index_->header().srcLang, targetOrdinal(id));
        parser.declareEntities(entities_);
        if (!parser.parse(stream) || stream.hadError() || !parser.complete())
            return nullptr;
        return entry.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The entries of one unit lie side by side, one per target variant in the unit's order (with
// each its own prefix): an entry's place among those of its unit names its variant.
uint32_t TmxFile::targetOrdinal(uint32_t id) const {
    if (index_->languageMode() != IndexFormat::kLanguageModeOwnPrefix)
        return TmxEntryParser::kNoTarget;
    const uint32_t offset = index_->entryOffset(id);
    uint32_t ordinal = 0;
    while (ordinal < id && index_->entryOffset(id - ordinal - 1) == offset)
        ++ordinal;
    return ordinal;
}

int TmxFile::search(const std::wstring& language, const std::vector<SegmentElement>& includeTokens,
                    const std::vector<SegmentElement>& excludeTokens, uint32_t budget, bool& strongMatch,
                    SearchResults& results) {
    if (!index_)
        return 0;
    return searchIndex(*index_, trimAndNormaliseLanguageCode(language), includeTokens, excludeTokens, budget,
                       strongMatch, results);
}
