#!/usr/bin/python3
"""Types texts holding control characters into bilingual documents through the built tmx_bench
("document FILE ROW TEXT", the save the window uses) and reads what it wrote with readers that
are not ours: lxml, and translate-toolkit's XLIFF reader.

No character that XML 1.0 cannot hold may reach a saved document, in any encoding a document
is written in, in text or in CDATA: U+000B and U+000C (a word processor's line and page break)
become a line feed, the others are left out. A text that comes to the row's own text leaves the
document's bytes as they were. The real documents of ../shared/corpus/xliff get one such edit
each where that folder is present; the script says so where it is not.
"""

import os
import shutil
import sys

from lxml import etree
from translate.storage import xliff

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import document_edit_check as edits  # noqa: E402  (the readers and byte checks of the edit check)

# (label, typed, what the target reads once saved)
TYPED = [
    ("line and page break of a word processor, U+0001 left out",
     "a\u0001b\u000bc\u000cd", "ab\nc\nd"),
    ("every C0 control but TAB, LF and CR left out",
     "x" + "".join(chr(c) for c in range(1, 32) if c not in (9, 10, 11, 12, 13)) + " y", "x y"),
    ("U+FFFE and U+FFFF left out", "a\ufffeb\uffffc", "abc"),
    ("TAB, a character beyond U+FFFF and markup stay", "a\tb \U0001F600 & <c>", "a\tb \U0001F600 & <c>"),
    ("nothing but controls clears the target", "\u0001\u0002", ""),
]

# (name, declared encoding, how the bytes are made): each stream a document is written with,
# the single-byte one in two code pages.
ENCODINGS = [
    ("utf-8", "utf-8", lambda text: text.encode("utf-8")),
    ("utf-16le", "utf-16", lambda text: b"\xff\xfe" + text.encode("utf-16-le")),
    ("utf-16be", "utf-16", lambda text: b"\xfe\xff" + text.encode("utf-16-be")),
    ("iso-8859-1", "iso-8859-1", lambda text: text.encode("iso-8859-1")),
    ("windows-1252", "windows-1252", lambda text: text.encode("windows-1252")),
]

# The unit edited is the first; the second, without a target, must read as it did.
XLIFF = """<?xml version="1.0" encoding="{encoding}"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<file original="a.txt" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="1"><source>{source}</source><target state="translated">{target}</target></trans-unit>
<trans-unit id="2"><source>Close</source></trans-unit>
</body></file>
</xliff>
"""

KINDS = [
    ("text", "Open the file.", "Datei \u00f6ffnen."),
    ("cdata", "<![CDATA[Open the file.]]>", "<![CDATA[Datei \u00f6ffnen.]]>"),
]

failures = []


def fail(label, message):
    failures.append("%s: %s" % (label, message))


def check_saved(label, path, before, expected):
    after = open(path, "rb").read()
    try:
        tree = etree.fromstring(after)
    except etree.XMLSyntaxError as error:
        fail(label, "lxml cannot read the saved document: %s" % error)
        return
    units = [e for e in tree.iter() if edits.local(e) == "trans-unit"]
    targets = [edits.target_of(unit, path) for unit in units]
    written = "".join(targets[0].itertext()) if targets[0] is not None else ""
    if written != expected:
        fail(label, "lxml reads the target as %r, not %r" % (written, expected))
    if targets[1] is not None:
        fail(label, "the unit after it got a target")
    try:
        toolkit = xliff.xlifffile.parsestring(after).units
    except Exception as error:  # the reader's own errors are of many kinds
        fail(label, "translate-toolkit cannot read the saved document: %s" % error)
        return
    old = xliff.xlifffile.parsestring(before).units
    if [str(u.source) for u in toolkit] != [str(u.source) for u in old]:
        fail(label, "translate-toolkit reads other sources")
    # The toolkit folds white space, as XLIFF lets a reader do outside xml:space="preserve".
    if " ".join((toolkit[0].target or "").split()) != " ".join(expected.split()):
        fail(label, "translate-toolkit reads the target as %r, not %r" % (toolkit[0].target, expected))


def check_typed_table(args, work):
    for kind, source, target in KINDS:
        for encoding_name, declared, encode in ENCODINGS:
            before = encode(XLIFF.format(encoding=declared, source=source, target=target))
            for typed_label, typed, expected in TYPED:
                label = "%s, %s: %s" % (kind, encoding_name, typed_label)
                path = os.path.join(work, "typed.xlf")
                with open(path, "wb") as out:
                    out.write(before)
                result = edits.run_bench(args, edits.windows_path(path), "0", typed)
                if result.returncode != 0:
                    fail(label, "refused: " + (result.stdout + result.stderr).decode("utf-8", "replace").strip())
                    continue
                check_saved(label, path, before, expected)
                print("%-100s saved" % label)


def check_unchanged(args, work):
    """The row's own text, as it stands and with a control character that the save would leave
    out, edits nothing: the target keeps its native code."""
    fixture = os.path.join(args.fixtures, "code-en-de.xlf")
    path = os.path.join(work, "code-en-de.xlf")
    for label, text in [("the row's own text", "Der flinke Fuchs."),
                        ("the row's own text with U+0001", "Der flinke\u0001 Fuchs.")]:
        shutil.copyfile(fixture, path)
        os.chmod(path, 0o644)
        before = open(path, "rb").read()
        result = edits.run_bench(args, edits.windows_path(path), "0", text)
        if result.returncode != 0:
            fail(label, "exit %d: %r" % (result.returncode, (result.stdout + result.stderr).decode("utf-8", "replace")))
        if open(path, "rb").read() != before:
            fail(label, "the document's bytes changed")
        print("%-100s bytes equal" % label)


def check_corpus(args, work):
    folder = os.path.join(args.corpus, "xliff")
    if not os.path.isdir(folder):
        print("../shared/corpus is absent: the real documents were not edited")
        return
    typed = "Zeile\u000beins\u0001 & <zwei>\u000c"
    expected = "Zeile\neins & <zwei>\n"
    for name in sorted(os.listdir(folder)):
        path = os.path.join(work, name)
        shutil.copyfile(os.path.join(folder, name), path)
        os.chmod(path, 0o644)
        before = open(path, "rb").read()
        listing = edits.run_bench(args, edits.windows_path(path)).stdout.decode("utf-8", "replace").splitlines()
        flags = [int(line.split("\t")[1]) for line in listing if "\t" in line]
        all_units = edits.units(etree.fromstring(before), path)
        rows = [i for i in range(len(flags)) if flags[i] & 4 == 0 and edits.target_of(all_units[i], path) is not None]
        if not rows:
            fail("corpus " + name, "no editable unit with a target")
            continue
        label = "corpus %s row %d" % (name, rows[0])
        result = edits.run_bench(args, edits.windows_path(path), str(rows[0]), typed)
        if result.returncode != 0:
            fail(label, "refused: " + (result.stdout + result.stderr).decode("utf-8", "replace").strip())
            continue
        # Well-formed for lxml and translate-toolkit, the target as expected, and no byte
        # outside the unit changed.
        edits.check_accepted(label, path, before, rows[0], expected)
        print("%-100s saved" % label)


def main():
    args = edits.arguments()
    check_typed_table(args, args.work)
    check_unchanged(args, args.work)
    check_corpus(args, args.work)
    everything = failures + edits.failures
    for failure in everything:
        print("FAIL " + failure)
    return 1 if everything else 0


if __name__ == "__main__":
    sys.exit(main())
