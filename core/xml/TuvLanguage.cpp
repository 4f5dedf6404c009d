#include "core/xml/TuvLanguage.h"

const std::wstring& tuvLanguageAttribute(const XmlAttributes& attributes) {
    // Held once: names longer than the short-string buffer would allocate at every tuv.
    static const std::wstring xmlLang = L"xml:lang";
    static const std::wstring lang = L"lang";
    if (attributes.contains(xmlLang))
        return attributes.get(xmlLang);
    return attributes.get(lang);
}
