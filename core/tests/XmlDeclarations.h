#pragma once

// XML declarations as tools write them, for the tests of every reader of a file's declaration
// (the encoding detection, the parser, memories, the filter, documents): XML allows white space
// around '=' and between the parts, and either quote; a value must be quoted, and '=' must stand
// between a name and its value.

#include <string>
#include <vector>

namespace testfiles {

struct DeclarationCase {
    const char* label;
    std::string declaration;
    // Whether the file reads as with `<?xml version="1.0" encoding="..."?>`; the others are
    // refused, as XML refuses them.
    bool read;
};

// The cases, each naming `encoding` (as a declaration writes it: "UTF-8", "KOI8-R", ...).
inline std::vector<DeclarationCase> declarationCases(const std::string& encoding) {
    return {
        {"as most tools write it", "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>", true},
        {"blanks around =", "<?xml version = \"1.0\" encoding = \"" + encoding + "\"?>", true},
        {"a blank before = only", "<?xml version =\"1.0\" encoding =\"" + encoding + "\"?>", true},
        {"a blank after = only, single quotes", "<?xml version= '1.0' encoding= '" + encoding + "'?>", true},
        {"tabs everywhere", "<?xml\tversion\t=\t\"1.0\"\tencoding\t=\t\"" + encoding + "\"\t?>", true},
        {"line ends everywhere", "<?xml\r\nversion\n=\n\"1.0\"\r\nencoding\r\n=\r\n'" + encoding + "'\n?>", true},
        {"either quote, standalone, blank before ?>",
         "<?xml version='1.0'  encoding = \"" + encoding + "\" standalone = 'yes' ?>", true},
        {"no value after = (refused)", "<?xml version = encoding=\"" + encoding + "\"?>", false},
        {"an unquoted value after a blank (refused)", "<?xml version= 1.0 encoding=\"" + encoding + "\"?>", false},
        {"no = (refused)", "<?xml version \"1.0\" encoding=\"" + encoding + "\"?>", false},
        {"a blank inside <?xml (refused)", "< ?xml version=\"1.0\" encoding=\"" + encoding + "\"?>", false},
    };
}

} // namespace testfiles
