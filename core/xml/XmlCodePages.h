#pragma once

#include <cstdint>
#include <string>

// The Windows code page of a single-byte encoding named as an XML declaration names it (lower
// case: "iso-8859-1", "windows-1252", "latin2", ...); 0 for a name this system does not know as
// a single-byte code page, and for UTF-8, UTF-16 and the multi-byte encodings.
uint32_t singleByteCodePageNamed(const std::string& name);
