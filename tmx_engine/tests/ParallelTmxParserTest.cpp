/*
 * Checks that reading a TMX file in pieces on several threads gives the index builder the same
 * bytes as one pass with TmxParser, or else declines the file, over five encodings and a table of
 * tricky documents. cases() builds each file's bytes from units(), wrapped by document() and
 * encoded by encode(), together with the outcome expected when every piece is one byte;
 * onePassIndex() gives the reference index. The first test drives ParallelTmxParser directly. The
 * second goes through TmxFile::load with three threads against one. The third stops a large load
 * partway and checks that no threads or files are left behind.
 */
#include "core/tests/ProcessThreads.h"
#include "core/xml/XmlFileStream.h"
#include "tmx_engine/ParallelTmxParser.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/TmxIndexBuilder.h"
#include "tmx_engine/TmxParser.h"
#include "tmx_engine/tests/GroupTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

using grouptest::ScratchFolder;
using Outcome = ParallelTmxParser::Outcome;

namespace {

// Ansi writes one byte per character, and cases() declares it as windows-1252.
enum class Encoding { Utf8Bom, Utf8, Utf16Le, Utf16Be, Ansi };

// Only used for SCOPED_TRACE labels; "?" is reached only by a value outside the enum.
const char* encodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8Bom: return "UTF-8 with BOM";
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf16Le: return "UTF-16LE";
    case Encoding::Utf16Be: return "UTF-16BE";
    case Encoding::Ansi: return "ANSI";
    }
    return "?";
}

// Text below U+0100 only, so that every encoding can hold it.
std::string encode(const std::wstring& text, Encoding encoding) {
    // A byte-order mark starts only the BOM variant of UTF-8 and the two UTF-16 forms; plain UTF-8
    // and ANSI begin with the declaration itself.
    std::string bytes;
    switch (encoding) {
    case Encoding::Utf8Bom:
        // Falls into the UTF-8 case, which appends the text after these three bytes.
        bytes = "\xEF\xBB\xBF";
        // fall through
    case Encoding::Utf8:
        return bytes + grouptest::utf8(text);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool little = encoding == Encoding::Utf16Le;
        bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        // Each wchar_t is written as one 16-bit unit, low byte first for little-endian; with text
        // below U+0100 the high byte is zero, e.g. U+00F6 becomes F6 00 in UTF-16LE and 00 F6 in
        // UTF-16BE.
        for (wchar_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        return bytes;
    }
    case Encoding::Ansi:
        // Each character is cut to its low byte, e.g. U+00F6 becomes the single byte F6; a
        // character at U+0100 or above would lose its high byte, hence the rule above.
        for (wchar_t unit : text)
            bytes += static_cast<char>(unit);
        return bytes;
    }
    return bytes;
}

// Units that exercise what a piece has to get right on its own: languages first met late, a
// target before its source, tags, references, CDATA, a "|" in a word, a character above U+FFFF,
// a tu tag over several lines, a source of the other region, a region beside the source, a
// language named by "lang", comments and an empty tu.
std::vector<std::wstring> units(int count) {
    std::vector<std::wstring> result;
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        // Shapes repeat by i % 8, so 40 units hold each shape five times; shape 5 puts two tu
        // elements in one string and shape 6 adds a comment and an empty tu, so the string count
        // is not the tu count.
        switch (i % 8) {
        case 0:
            result.push_back(L"<tu tuid=\"" + n + L"\"><tuv xml:lang=\"en-US\"><seg>Open file " + n +
                             L" &amp; save it</seg></tuv><tuv xml:lang=\"de-DE\"><seg>Datei \u00F6ffnen</seg></tuv></tu>");
            break;
        case 1:
            result.push_back(L"<tu><tuv xml:lang=\"fr-FR\"><seg>avant</seg></tuv><tuv xml:lang=\"en-US\"><seg>after the "
                             L"target " + n + L"</seg></tuv></tu>");
            break;
        case 2:
            // The characters above ASCII come in as character references (here and the &#x1F600;
            // of shape 4), so the raw text stays below U+0100 as encode() needs.
            result.push_back(L"<tu><tuv xml:lang=\"en-US\"><seg>Press <ph x=\"1\"/> to &#x4E2D;&#25991; run <g id=\"2\">now "
                             L"</g>" + n + L"</seg></tuv><tuv xml:lang=\"de-DE\"><seg>x</seg></tuv><tuv xml:lang=\"fr-FR\">"
                             L"<seg>y</seg></tuv></tu>");
            break;
        case 3:
            result.push_back(L"<tu><tuv xml:lang=\"en-US\"><seg><![CDATA[raw <b> text]]> and more " + n +
                             L"</seg></tuv><tuv xml:lang=\"it-IT\"><seg>z</seg></tuv></tu>");
            break;
        case 4:
            result.push_back(L"<tu\n  tuid=\"" + n + L"\"><tuv xml:lang=\"en-US\"><seg>a|b pipe &#x1F600; smile " + n +
                             L"</seg></tuv><tuv xml:lang=\"ja-JP\"><seg>j</seg></tuv><tuv xml:lang=\"de-DE\"><seg>d"
                             L"</seg></tuv><tuv xml:lang=\"it-IT\"><seg>i</seg></tuv></tu>");
            break;
        case 5:
            // The second tu names two languages by lang, and its EN-US is written in capitals.
            result.push_back(L"<tu><tuv xml:lang=\"en-GB\"><seg>other region " + n +
                             L"</seg></tuv><tuv xml:lang=\"de-DE\"><seg>x</seg></tuv></tu>"
                             L"<tu><tuv lang=\"sv-SE\"><seg>s</seg></tuv><tuv xml:lang=\"en-AU\"><seg>g</seg></tuv>"
                             L"<tuv lang=\"EN-US\"><seg>both regions " + n + L"</seg></tuv></tu>");
            break;
        case 6:
            result.push_back(L"<!-- note " + n + L" --><tu/><tu><tuv xml:lang=\"en-US\"><seg>Last &lt;word&gt; " + n +
                             L"</seg></tuv><tuv xml:lang=\"pt-BR\"><seg>p</seg></tuv></tu>");
            break;
        default:
            result.push_back(L"<tu><tuv xml:lang=\"en-US\"><seg>the the the same words again</seg></tuv>"
                             L"<tuv xml:lang=\"nl-NL\"><seg>n</seg></tuv><tuv xml:lang=\"de-DE\"><seg>d</seg></tuv></tu>");
            break;
        }
    }
    return result;
}

std::wstring document(const std::wstring& declaration, const std::wstring& beforeBody,
                      const std::vector<std::wstring>& body, const std::wstring& separator) {
    // The separator follows the declaration, the body start tag, every unit and the closing tags;
    // the header's srclang EN-us differs in case from the units' en-US.
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"" + declaration + L"\"?>" + separator + beforeBody +
                        L"<tmx version=\"1.4\"><header creationtool=\"t\" creationtoolversion=\"1\" o-tmf=\"x\" "
                        L"srclang=\"EN-us\" creationdate=\"20240102T030405Z\"/><body>" + separator;
    for (const std::wstring& unit : body)
        text += unit + separator;
    return text + L"</body></tmx>" + separator;
}

struct Case {
    const char* name;
    Encoding encoding;
    std::string bytes;
    // Checked only for one-byte pieces; larger pieces may not cut at the place that makes a file
    // untrustworthy.
    Outcome outcome; // when every tu start tag is a cut
};

std::vector<Case> cases() {
    std::vector<Case> result;
    const std::vector<std::wstring> body = units(40);
    // The same 40 units in each of the five encodings, all expected to parse.
    for (Encoding encoding : {Encoding::Utf8Bom, Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Ansi}) {
        // The ANSI file keeps clear of line ends: their bytes could make it look like UTF-16.
        const bool ansi = encoding == Encoding::Ansi;
        result.push_back({"every kind of unit", encoding,
                          encode(document(ansi ? L"windows-1252" : L"UTF-8", L"", body, ansi ? L" " : L"\n"), encoding),
                          Outcome::Parsed});
    }
    // Adds a UTF-8 variant with line ends between units, given the text before the tmx element and
    // its own units.
    const auto utf8 = [&](const char* name, const std::wstring& beforeBody, std::vector<std::wstring> units,
                          Outcome outcome) {
        result.push_back({name, Encoding::Utf8, grouptest::utf8(document(L"UTF-8", beforeBody, units, L"\n")), outcome});
    };
    utf8("one unit", L"", units(1), Outcome::Parsed);
    utf8("a doctype without internal subset", L"<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n", body, Outcome::Parsed);
    utf8("a doctype with an internal subset", L"<!DOCTYPE tmx [ <!ENTITY e \"x\"> ]>\n", body, Outcome::Declined);
    std::vector<std::wstring> instructions = body;
    // Every third unit (0, 3, 6, …) gets an instruction in front; unit 10 is then replaced by one
    // with instructions inside the tu, between its variants and inside a segment.
    for (size_t i = 0; i < instructions.size(); i += 3)
        instructions[i] = L"<?sid " + std::to_wstring(i) + L"?>" + instructions[i];
    instructions[10] = L"<tu><?sid in?><tuv xml:lang=\"en-US\"><seg>held <?mark x?>words</seg></tuv><?x y?>"
                       L"<tuv xml:lang=\"de-DE\"><seg>d</seg></tuv></tu>";
    utf8("processing instructions before, between and inside units", L"<?xml-model href=\"tmx.rng\"?>\n",
         instructions, Outcome::Parsed);
    // Unit 20 was left alone by the loop above (20 % 3 is 2); a "<tu>" inside an instruction there
    // is expected to be declined.
    instructions[20] = L"<?note <tu> ?>" + instructions[20];
    utf8("a tu tag in a processing instruction", L"", instructions, Outcome::Declined);
    std::vector<std::wstring> changed = body;
    // Each case from here starts again from the untouched body and changes unit 20 only.
    changed[20] = L"<!-- <tu> in a comment -->" + changed[20];
    utf8("a tu tag in a comment", L"", changed, Outcome::Declined);
    changed = body;
    changed[20] = L"<tu><tuv xml:lang=\"en-US\"><seg><![CDATA[ <tu> ]]> cdata</seg></tuv><tuv xml:lang=\"de-DE\">"
                  L"<seg>c</seg></tuv></tu>";
    utf8("a tu tag in CDATA", L"", changed, Outcome::Declined);
    changed = body;
    changed[20] = L"<header srclang=\"de-DE\"/>" + changed[20];
    utf8("a second header among the units", L"", changed, Outcome::Declined);
    changed = body;
    changed[20] = L"<tu><seg>a segment before any tuv</seg></tu>";
    utf8("a segment before any tuv", L"", changed, Outcome::Declined);
    changed = body;
    changed[20] = L"<tu><tuv xml:lang=\"en-US\"><seg>never closed</seg></tuv>";
    utf8("a unit that is never closed", L"", changed, Outcome::Declined);

    // "*all*": each unit's source is its variant in the unit's own srclang, else its first.
    changed = body;
    // Only strings holding a bare "<tu>" get their own srclang, so shapes 0 and 4 ("<tu tuid",
    // "<tu" and a line end) get none; odd indices take de-DE and even ones NL-nl, e.g. unit 3
    // de-DE, unit 6 NL-nl, unit 12 (shape 4) none.
    for (size_t i = 0; i < changed.size(); i += 3) {
        const size_t tu = changed[i].find(L"<tu>");
        if (tu != std::wstring::npos)
            changed[i].replace(tu, 4, i % 2 ? L"<tu srclang=\"de-DE\">" : L"<tu srclang=\"NL-nl\">");
    }
    std::wstring anySource = document(L"UTF-8", L"", changed, L"\n");
    // 15 is the length of srclang="EN-us", so only the header's value is replaced by *all*.
    anySource.replace(anySource.find(L"srclang=\"EN-us\""), 15, L"srclang=\"*all*\"");
    result.push_back({"srclang *all* with the units' own", Encoding::Utf8, grouptest::utf8(anySource), Outcome::Parsed});

    // Damaged bytes: a byte that is no UTF-8, and a NUL (which ends the document early).
    std::string damaged = grouptest::utf8(document(L"UTF-8", L"", body, L"\n"));
    // The damage goes 40 bytes past the first "<tu" (which may also begin a <tuv) at or after the
    // middle of the file.
    const size_t middle = damaged.find("<tu", damaged.size() / 2) + 40;
    result.push_back({"a byte that is no UTF-8", Encoding::Utf8, damaged.substr(0, middle) + "\xFF" + damaged.substr(middle),
                      Outcome::Declined});
    result.push_back({"a NUL byte", Encoding::Utf8, damaged.substr(0, middle) + std::string(1, '\0') + damaged.substr(middle),
                      Outcome::Declined});
    return result;
}

// The index file of one pass over the file, or "" when the pass fails.
std::string onePassIndex(const std::wstring& tmx, const std::wstring& index) {
    TmxIndexBuilder builder;
    // The fixed date is written into the index, and the pieces test sets the same date, so the two
    // indexes can be compared byte for byte.
    builder.setTmxDate(parsePackedDate(L"20240506T070809Z"));
    XmlFileStream stream(tmx, 0);
    // The index records the encoding that the stream detected from the file's bytes.
    builder.setEncoding(static_cast<uint32_t>(stream.encoding()));
    TmxParser parser(builder);
    // A parse failure, a stream error, a builder failure or a failed write each give "", which a
    // Parsed case must not produce.
    if (!parser.parse(stream) || stream.hadError() || builder.failed() || !builder.write(index))
        return "";
    return grouptest::readText(index);
}

ParallelTmxParser::Options pieces(uint32_t bytes) {
    ParallelTmxParser::Options options;
    options.pieceBytes = bytes;
    options.threads = 3;
    // minFileBytes 0 lets even these small files be split; three threads read the pieces.
    options.minFileBytes = 0;
    return options;
}

} // namespace

// Read in pieces, every file gives the builder exactly what one pass gives it, whatever the
// size of the pieces (1 byte: every tu tag is a cut); files whose pieces cannot be trusted are
// declined, and nothing else is.
TEST(ParallelTmxParserTest, PiecesGiveTheIndexOfOnePassOrAreDeclined) {
    ScratchFolder folder;
    const std::wstring tmx = folder.file(L"file.tmx");
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + encodingName(c.encoding));
        ASSERT_TRUE(grouptest::writeText(tmx, c.bytes));
        // The reference comes from one pass over the same bytes; it is compared only when the
        // pieces are parsed.
        const std::string reference = onePassIndex(tmx, folder.file(L"one.idx"));
        if (c.outcome == Outcome::Parsed) {
            ASSERT_FALSE(reference.empty());
        }
        // Sizes run from one byte, where every tu start tag begins a piece, to 1 MiB, which holds
        // any of these files whole.
        for (uint32_t pieceBytes : {1u, 50u, 333u, 4096u, 1u << 20}) {
            SCOPED_TRACE(pieceBytes);
            TmxIndexBuilder builder;
            builder.setTmxDate(parsePackedDate(L"20240506T070809Z"));
            ParallelTmxParser parallel(builder, pieces(pieceBytes));
            const Outcome outcome = parallel.parse(tmx);
            // Only one-byte pieces must give the table's outcome; at other sizes a parsed file
            // must still yield the reference index.
            if (pieceBytes == 1) {
                EXPECT_EQ(outcome, c.outcome);
            }
            // No stop flag is set here, so Stopped counts as a failure.
            ASSERT_NE(outcome, Outcome::Stopped);
            if (outcome == Outcome::Declined)
                continue;
            ASSERT_FALSE(builder.failed());
            ASSERT_TRUE(builder.write(folder.file(L"pieces.idx")));
            EXPECT_TRUE(grouptest::readText(folder.file(L"pieces.idx")) == reference);
            // After a parse, the tu offset counter stands at the file's size in bytes.
            EXPECT_EQ(parallel.tuOffsetCounter().load(), static_cast<uint32_t>(c.bytes.size()));
        }
    }
}

// Through TmxFile, a declined file is read again in one pass: the load code and the index are
// those of a load on one thread, for good files and damaged ones alike.
TEST(ParallelTmxParserTest, ALoadInPiecesEndsAsALoadInOnePass) {
    ScratchFolder folder;
    const std::wstring tmx = folder.file(L"file.tmx");
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + encodingName(c.encoding));
        ASSERT_TRUE(grouptest::writeText(tmx, c.bytes));
        // Run 0 reads one-byte pieces on three threads, run 1 reads on one thread; both must end
        // alike.
        LoadCode codes[2] = {kLoadNotEnded, kLoadNotEnded};
        std::string indexes[2];
        for (int run = 0; run < 2; ++run) {
            // The index is deleted before each run so that load builds a fresh one instead of
            // taking the previous run's.
            DeleteFileW((tmx + L".idx").c_str());
            TmxFile file;
            ParallelTmxParser::Options options = pieces(1);
            if (run == 1)
                options.threads = 1;
            file.setParallelOptions(options);
            codes[run] = file.load(tmx);
            // A run that leaves no index counts as "", so two runs that both fail compare equal.
            indexes[run] = grouptest::exists(tmx + L".idx") ? grouptest::readText(tmx + L".idx") : "";
        }
        EXPECT_EQ(codes[0], codes[1]);
        EXPECT_TRUE(indexes[0] == indexes[1]);
        if (c.outcome == Outcome::Parsed) {
            EXPECT_EQ(codes[0], kLoaded);
        }
        // The bad byte must make even the three-thread run end with kLoadIndexFailed, the code of
        // the one-pass reading.
        if (std::string(c.name) == "a byte that is no UTF-8") {
            EXPECT_EQ(codes[0], kLoadIndexFailed);
        }
    }
}

// A stop while pieces are on their way ends the load with code 4, the reading threads joined and
// nothing left beside the TMX file; so does a stop asked before the load began.
TEST(ParallelTmxParserTest, AStopEndsALoadInPieces) {
    ScratchFolder folder;
    const std::wstring tmx = folder.file(L"big.tmx");
    std::vector<std::wstring> sources;
    // 20000 units give many 4096-byte pieces, so the stop can come while pieces are still being
    // handed over.
    for (int i = 0; i < 20000; ++i)
        sources.push_back(L"unit " + std::to_wstring(i) + L" holds word" + std::to_wstring(i % 977));
    ASSERT_TRUE(grouptest::writeText(tmx, grouptest::tmxText(L"en-US", sources, {L"de-DE", L"fr-FR"})));
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped before the load" : "stopped while the pieces are read");
        // The thread count before the load is the baseline that the reading threads must return
        // to.
        const int threadsBefore = testthreads::threadsOfThisProcess();
        std::atomic<bool> stop{stopFirst};
        bool stoppedInPieces = false;
        {
            TmxFile file;
            file.setParallelOptions(pieces(4096));
            file.setStopFlag(&stop);
            // On the first handed-over chunk while stop is still false, the observer records
            // whether threads beyond the baseline are running and then asks the stop; with
            // stopFirst the flag is already set, so it does nothing.
            file.setStepObserver([&](IndexBuildStep step) {
                if (step == IndexBuildStep::ChunkHandedOver && !stop) {
                    stoppedInPieces = testthreads::threadsOfThisProcess() > threadsBefore;
                    stop = true;
                }
            });
            EXPECT_EQ(file.load(tmx), kLoadIndexFailed);
            EXPECT_EQ(file.entryCount(), 0u);
        }
        if (!stopFirst) {
            EXPECT_TRUE(stoppedInPieces);
        }
        // Back at the baseline: every reading thread has been joined.
        EXPECT_EQ(testthreads::threadsOfThisProcess(), threadsBefore);
        // Neither an index nor any other file is left beside the TMX file.
        EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"big.tmx"});
    }
}
