#pragma once

#include <cstdint>

// Follows the text of a document type declaration so that it ends at its own '>', not at one
// inside its internal subset: the '>' of a markup declaration, a comment or a processing
// instruction there, or one inside a quoted literal.
class XmlDoctypeScan {
public:
    // Takes the next unit after "<!DOCTYPE"; true when it is the '>' that ends the declaration.
    bool ends(wchar_t unit) {
        const wchar_t before = previous_;
        const wchar_t beforeThat = beforePrevious_;
        beforePrevious_ = previous_;
        previous_ = unit;
        if (inComment_) {
            if (unit == L'>' && before == L'-' && beforeThat == L'-') {
                inComment_ = false;
                inMarkup_ = false;
            }
            return false;
        }
        if (inInstruction_) {
            if (unit == L'>' && before == L'?') {
                inInstruction_ = false;
                inMarkup_ = false;
            }
            return false;
        }
        if (quote_ != 0) {
            if (unit == quote_) {
                quote_ = 0;
            }
            return false;
        }
        if (inMarkup_) {
            ++markupUnits_;
            if (markupUnits_ == 1 && unit == L'?') {
                inInstruction_ = true;
            } else if (markupUnits_ == 3 && unit == L'-' && before == L'-' && beforeThat == L'!') {
                inComment_ = true;
                previous_ = 0; // "<!-->" does not close the comment it opens
            } else if (unit == L'"' || unit == L'\'') {
                quote_ = unit;
            } else if (unit == L'>') {
                inMarkup_ = false;
            }
            return false;
        }
        if (inSubset_) {
            if (unit == L'<') {
                inMarkup_ = true;
                markupUnits_ = 0;
            } else if (unit == L']') {
                inSubset_ = false;
            }
            return false;
        }
        if (unit == L'"' || unit == L'\'') {
            quote_ = unit;
        } else if (unit == L'[') {
            inSubset_ = true;
        }
        return unit == L'>';
    }

private:
    wchar_t quote_ = 0;
    wchar_t previous_ = 0;
    wchar_t beforePrevious_ = 0;
    uint32_t markupUnits_ = 0; // units of the subset's markup after its '<'
    bool inSubset_ = false;
    bool inMarkup_ = false;
    bool inComment_ = false;
    bool inInstruction_ = false;
};
