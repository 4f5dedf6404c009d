#!/usr/bin/python3
"""Edits bilingual documents through the built tmx_bench ("document FILE ROW TEXT") and reads
what it wrote with readers that are not ours: lxml for every document, and translate-toolkit's
XLIFF reader for XLIFF.

An accepted edit must change only the bytes of its own unit; the unit's target must hold exactly
the new text, with no native code left in it as text, inside the unit's segment marker where the
unit is split into one segment (the marker's attributes as they were, or the source segment's mid
for a new target). A refused edit must give its reason and leave every byte as it was. The real
documents of ../shared/corpus/xliff get one edit each where that folder is present; the script
says so where it is not.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

from lxml import etree
from translate.storage import xliff

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
CODE = ("bpt", "ept", "it", "ph", "ut")

# (fixture, row, text, expected: None for an accepted edit, else words of the refusal). The texts
# differ from the rows' own: a row given its own text is not edited at all.
CASES = [
    ("segments-en-de.sdlxliff", 0, "Datei & <Ordner> \u00f6ffnen", None),
    ("segments-en-de.sdlxliff", 3, "Oft speichern.", None),
    ("segments-en-de.sdlxliff", 1, "Neu", "split into several segments"),
    ("segments-en-de.sdlxliff", 2, "Neu", "one of its segments as locked"),
    ("segments-en-de.sdlxliff", 4, "Neu", "the unit is locked"),
    ("code-en-de.xlf", 0, "Der schnelle Fuchs.", None),
    ("code-en-de.xlf", 0, "", None),
    ("code-en-de.xlf", 1, "Zeilen umbrechen", None),
    ("code-en-de.xlf", 3, "Dr\u00fccken Sie die Eingabetaste.", None),
    ("code-en-de.xlf", 2, "Neu", "split into several segments"),
    ("code-en-de.ttx", 0, "Klicken Sie auf Senden.", None),
    ("code-en-de.ttx", 1, "Fett verwenden.", None),
    # Units under an XLIFF prefix: every marker written or reopened is an element of the prefix.
    ("prefixed-segments.xlf", 0, "\u00d6ffnen", None),
    ("prefixed-segments.xlf", 1, "Schlie\u00dfen", None),
    ("prefixed-segments.xlf", 2, "Speichern", None),
    # Text outside the target's only marker: the unit counts as split.
    ("text-outside-marker.xlf", 0, "Neu", "split into several segments"),
    # A segment's locked="1" locks as "true" does, in any case; "0" does not.
    ("locked-one.sdlxliff", 0, "Neu", "one of its segments as locked"),
    ("locked-one.sdlxliff", 1, "Neu", "one of its segments as locked"),
    ("locked-one.sdlxliff", 2, "Drucken", None),
]

failures = []


def fail(label, message):
    failures.append("%s: %s" % (label, message))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def local(element):
    return etree.QName(element).localname if isinstance(element.tag, str) else None


def is_ttx(path):
    return path.lower().endswith(".ttx")


def units(tree, path):
    """The elements that make rows, in document order."""
    if is_ttx(path):
        source = tree.find(".//UserSettings").get("SourceLanguage")
        return [tu for tu in tree.iter("Tu") if any(tuv.get("Lang") == source for tuv in tu.iter("Tuv"))]
    return [e for e in tree.iter() if local(e) == "trans-unit"]


def target_of(unit, path):
    if is_ttx(path):
        target = unit.getroottree().find(".//UserSettings").get("TargetLanguage")
        found = [tuv for tuv in unit.iter("Tuv") if tuv.get("Lang") == target]
    else:
        found = [child for child in unit if local(child) == "target"]
    return found[0] if found else None


def segment_markers(element):
    """The segment markers inside the element that are of its own namespace: a marker in no
    namespace inside a prefixed target is no segment to a namespace-aware reader."""
    namespace = etree.QName(element).namespace
    return [e for e in element.iter()
            if local(e) == "mrk" and e.get("mtype") == "seg" and etree.QName(e).namespace == namespace]


def seg_source(unit):
    found = [child for child in unit if local(child) == "seg-source"]
    return found[0] if found else None


def unit_span(data, path, row):
    """The bytes [start, end) of the row's unit in the raw file (fixtures and corpus are UTF-8 or
    UTF-16LE; the span is searched in the decoded text and mapped back by the code unit size)."""
    utf16 = data.startswith(b"\xff\xfe")
    text = data[2:].decode("utf-16-le") if utf16 else data.decode("utf-8")
    if is_ttx(path):
        tree = etree.fromstring(data)
        source = tree.find(".//UserSettings").get("SourceLanguage")
        open_tag, close_tag = "<Tu", "</Tu>"
        starts = []
        at = text.find(open_tag + " ")
        while at >= 0:
            end = text.find(close_tag, at)
            if 'Lang="%s"' % source in text[at:end]:
                starts.append((at, end + len(close_tag)))
            at = text.find(open_tag + " ", end)
    else:
        # With or without a prefix.
        starts = list(zip([m.start() for m in re.finditer(r"<(?:[\w.-]+:)?trans-unit[\s>]", text)],
                          [m.end() for m in re.finditer(r"</(?:[\w.-]+:)?trans-unit\s*>", text)]))
    start, end = starts[row]
    if utf16:
        return 2 + 2 * start, 2 + 2 * end
    return len(text[:start].encode("utf-8")), len(text[:end].encode("utf-8"))


def run_bench(args, *command):
    return subprocess.run([args.wine, args.bench, "document"] + list(command), capture_output=True, timeout=300)


def check_only_unit_changed(label, before, after, path, row):
    prefix = 0
    while prefix < min(len(before), len(after)) and before[prefix] == after[prefix]:
        prefix += 1
    suffix = 0
    while (suffix < min(len(before), len(after)) - prefix and
           before[len(before) - 1 - suffix] == after[len(after) - 1 - suffix]):
        suffix += 1
    start, end = unit_span(before, path, row)
    if prefix < start or len(before) - suffix > end:
        fail(label, "bytes outside the unit changed (first change at %d, unit at %d..%d)" % (prefix, start, end))


def check_accepted(label, path, before, row, text):
    after = open(path, "rb").read()
    check_only_unit_changed(label, before, after, path, row)
    old_unit = units(etree.fromstring(before), path)[row]
    unit = units(etree.fromstring(after), path)[row]
    target = target_of(unit, path)
    if target is None:
        fail(label, "no target written")
        return
    written = "".join(target.itertext())
    if written != text:
        fail(label, "the target reads %r, not %r" % (written, text))
    code = [e for e in target.iter() if local(e) in CODE]
    if code:
        fail(label, "the edited target still holds code elements")
    old_target = target_of(old_unit, path)
    for e in (old_target.iter() if old_target is not None else []):
        if local(e) in CODE and e.text and e.text.strip() and e.text in written and e.text not in text:
            fail(label, "the code %r reads as text of the target" % e.text)
    # A unit of one segment keeps it: the text inside one marker of the segment's mid, and an
    # existing marker's attributes as they were.
    segments = segment_markers(seg_source(old_unit)) if seg_source(old_unit) is not None else []
    if len(segments) == 1:
        markers = segment_markers(target)
        if len(markers) != 1:
            fail(label, "the target has %d segment markers, not one" % len(markers))
        else:
            old_markers = segment_markers(old_target) if old_target is not None else []
            wanted = dict(old_markers[0].attrib) if old_markers else {"mtype": "seg", "mid": segments[0].get("mid")}
            if dict(markers[0].attrib) != wanted:
                fail(label, "the marker's attributes are %r, not %r" % (dict(markers[0].attrib), wanted))
            if "".join(markers[0].itertext()) != text:
                fail(label, "the marker holds %r" % "".join(markers[0].itertext()))
    if text == "" and old_target is not None and old_target.get("state") == "translated":
        if target.get("state") != "needs-translation" or target.get("state-qualifier") is not None:
            fail(label, "an emptied target keeps state %r, qualifier %r" %
                 (target.get("state"), target.get("state-qualifier")))
    if not is_ttx(path):
        check_with_toolkit(label, before, path, row, text)


def check_with_toolkit(label, before, path, row, text):
    old = xliff.xlifffile.parsestring(before).units
    new = xliff.xlifffile.parsefile(path).units
    if len(old) != len(new):
        fail(label, "translate-toolkit reads %d units, not %d" % (len(new), len(old)))
        return
    for i, (a, b) in enumerate(zip(old, new)):
        if str(a.source) != str(b.source):
            fail(label, "translate-toolkit: the source of unit %d changed" % i)
        wanted = text if i == row else a.target
        if (b.target or "") != (wanted or ""):
            fail(label, "translate-toolkit: unit %d reads %r, not %r" % (i, b.target, wanted))


def check_case(args, work, fixture, row, text, refusal):
    label = "%s row %d %r" % (fixture, row, text)
    path = os.path.join(work, fixture)
    shutil.copyfile(os.path.join(args.fixtures, fixture), path)
    os.chmod(path, 0o644)
    before = open(path, "rb").read()
    listing = run_bench(args, windows_path(path))
    rows = [line for line in listing.stdout.decode("utf-8", "replace").splitlines() if "\t" in line]
    count = len(units(etree.fromstring(before), path))
    if listing.returncode != 0 or len(rows) != count:
        fail(label, "the listing shows %d rows of %d units" % (len(rows), count))
    elif (int(rows[row].split("\t")[1]) & 4 != 0) != (refusal is not None):
        fail(label, "the listing marks the row %s" % rows[row].split("\t")[1])
    result = run_bench(args, windows_path(path), str(row), text)
    output = (result.stdout + result.stderr).decode("utf-8", "replace")
    if refusal is None:
        if result.returncode != 0:
            fail(label, "refused: " + output.strip())
            return
        check_accepted(label, path, before, row, text)
    else:
        if result.returncode == 0 or refusal not in output:
            fail(label, "not refused with %r: exit %d, %r" % (refusal, result.returncode, output.strip()))
        if open(path, "rb").read() != before:
            fail(label, "a refused edit changed the document")
    print("%-60s %s" % (label, "refused" if refusal else "saved"))


def check_corpus(args, work):
    folder = os.path.join(args.corpus, "xliff")
    if not os.path.isdir(folder):
        print("../shared/corpus is absent: the real documents were not edited")
        return
    for name in sorted(os.listdir(folder)):
        path = os.path.join(work, name)
        shutil.copyfile(os.path.join(folder, name), path)
        os.chmod(path, 0o644)
        before = open(path, "rb").read()
        all_units = units(etree.fromstring(before), path)
        listing = run_bench(args, windows_path(path)).stdout.decode("utf-8", "replace").splitlines()
        flags = [int(line.split("\t")[1]) for line in listing if "\t" in line]
        if len(flags) != len(all_units):
            fail("corpus " + name, "the listing shows %d rows of %d units" % (len(flags), len(all_units)))
            continue
        # The first editable unit with a target, typed over and emptied, and the first one
        # without, each edited on a fresh copy.
        editable = [i for i in range(len(all_units)) if flags[i] & 4 == 0]
        with_target = next(i for i in editable if target_of(all_units[i], path) is not None)
        without = [i for i in editable if target_of(all_units[i], path) is None]
        edits = [(with_target, "Gepr\u00fcft & <fertig>"), (with_target, "")]
        edits += [(row, "Neu & <leer>") for row in without[:1]]
        for row, text in edits:
            shutil.copyfile(os.path.join(folder, name), path)
            label = "corpus %s row %d %r" % (name, row, text)
            result = run_bench(args, windows_path(path), str(row), text)
            if result.returncode != 0:
                fail(label, "refused: " + (result.stdout + result.stderr).decode("utf-8", "replace").strip())
                continue
            check_accepted(label, path, before, row, text)
            print("%-60s saved" % label)


def arguments():
    """The command line of the document checks, with a fresh work folder."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    return args


def main():
    args = arguments()
    for fixture, row, text, refusal in CASES:
        check_case(args, args.work, fixture, row, text, refusal)
    check_corpus(args, args.work)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
