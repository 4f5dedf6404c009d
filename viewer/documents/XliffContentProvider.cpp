/*
 * Opens an XLIFF document as rows through XliffParser and supplies the tags of a target element
 * for a unit without one, with the unit's namespace prefix and the document's target name.
 */
#include "viewer/documents/XliffContentProvider.h"

#include "core/xml/XmlFileStream.h"
#include "viewer/documents/XliffParser.h"

XliffContentProvider::XliffContentProvider(const std::wstring& path) : BilingualDocument(path) {
    open();
}

bool XliffContentProvider::parse(XmlFileStream& stream, std::vector<DocumentRow>& rows) {
    XliffParser parser(stream);
    const bool parsed = parser.parseDocument();
    // This is read before the failure check, because an XLIFF 2 root is exactly when the parse
    // fails, and isXliff2() must still say so.
    xliff2_ = parser.isXliff2();
    if (!parsed) {
        return false;
    }
    rows = std::move(parser.rows());
    entities_ = parser.declaredEntities();
    targetElementName_ = parser.targetElementName();
    targetLanguage_ = parser.targetLanguage();
    return true;
}

std::wstring XliffContentProvider::writtenTargetName() const {
    return targetElementName_.empty() ? std::wstring(L"target") : targetElementName_;
}

std::wstring XliffContentProvider::newTargetStartTag(const DocumentRow& row) const {
    return L"<" + row.namePrefix + writtenTargetName() + L">";
}

std::wstring XliffContentProvider::newTargetEndTag(const DocumentRow& row) const {
    return L"</" + row.namePrefix + writtenTargetName() + L">";
}
