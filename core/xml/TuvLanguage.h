#pragma once

#include "core/xml/XmlAttributes.h"

#include <string>

// The language a tuv names, as its attributes stand (not normalised): "xml:lang", or, where a
// tuv has none, the "lang" by which TMX 1.1 and 1.2 name it (older tools still write those).
const std::wstring& tuvLanguageAttribute(const XmlAttributes& attributes);
