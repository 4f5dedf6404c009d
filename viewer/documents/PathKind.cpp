/*
 * One table maps extensions to kinds, and both the path lookup and the open dialog's pattern read
 * it, so a new entry serves both.
 */
#include "viewer/documents/PathKind.h"

#include "core/app/GlobalConstants.h"
#include "core/util/StringUtils.h"

namespace {

const struct {
    const wchar_t* extension;
    PathKind kind;
} kPathKinds[] = {
    {kTmxExtension, PathKind::TmxFile},
    {kGroupFileExtension, PathKind::Group},
    {L".ttx", PathKind::TtxDocument},
    {L".xlf", PathKind::XliffDocument},
    {L".xliff", PathKind::XliffDocument},
    {L".sdlxliff", PathKind::XliffDocument},
};

} // namespace

// The path is lowercased first, so "A.XLF" opens as XLIFF; entries are tried in table order, and
// no match gives Unsupported.
PathKind pathKindOf(const std::wstring& path) {
    const std::wstring lower = toLowerCase(path);
    for (const auto& entry : kPathKinds) {
        if (endsWith(entry.extension, lower))
            return entry.kind;
    }
    return PathKind::Unsupported;
}

std::wstring dialogPatternOf(PathKind kind) {
    std::wstring pattern;
    // A kind with no entry, such as Unsupported, gives an empty pattern.
    for (const auto& entry : kPathKinds) {
        if (entry.kind != kind)
            continue;
        if (!pattern.empty())
            pattern += L';';
        pattern += L'*';
        pattern += entry.extension;
    }
    return pattern;
}

bool isDocumentKind(PathKind kind) {
    return kind == PathKind::TtxDocument || kind == PathKind::XliffDocument;
}
