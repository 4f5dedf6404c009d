#!/usr/bin/env python3
"""Reads what tmx_bench's document and filter commands write with readers that are not ours
(lxml, and translate-toolkit for XLIFF) and compares it with what they find in the input.

Documents: every unit that translate-toolkit reads is a row, with its source; a row is editable
unless the nearest "translate" of the unit or a group around it says "no" (worked out here with
lxml); each editable row takes an edit saved in place, after which the document is well-formed,
the unit holds the new text in a target of the XLIFF namespace, every other unit reads as before,
and the bytes outside the unit are unchanged. A locked row refuses the edit. A document without a
unit of the XLIFF namespace is refused with a message, and an XLIFF 2 document (its root in the
XLIFF 2 namespace, or of version 2.x) with a message of its own and exit code 1.

Memories: a memory with processing instructions between and inside its units is searched, and each
word finds as many units as a plain scan of the file; its filtered copy is well-formed and keeps
every processing instruction that stood outside the variants it drops.

Runs tmx_bench under Wine.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

try:
    from lxml import etree
    from translate.storage import xliff
except ImportError as missing:
    print("SKIPPED: %s (lxml and translate-toolkit are needed to read the results)" % missing)
    sys.exit(0)

XLIFF_NAMESPACES = {"urn:oasis:names:tc:xliff:document:1.0", "urn:oasis:names:tc:xliff:document:1.1",
                    "urn:oasis:names:tc:xliff:document:1.2"}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def bench(args, *command):
    result = subprocess.run([args.wine, args.bench] + list(command), capture_output=True, timeout=300)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def xliff_units(path):
    """The trans-unit elements of the XLIFF namespaces, in document order, with whether each is
    locked by the nearest translate attribute of itself or a group around it."""
    tree = etree.parse(path)
    units = []
    for element in tree.iter("{*}trans-unit"):
        if etree.QName(element).namespace not in XLIFF_NAMESPACES:
            continue
        locked = False
        node = element
        while node is not None:
            if etree.QName(node).localname in ("trans-unit", "group") and node.get("translate") in ("yes", "no"):
                locked = node.get("translate") == "no"
                break
            node = node.getparent()
        units.append((element, locked))
    return units


def unit_ranges(data):
    """Byte ranges of the trans-unit elements, with or without a prefix, in document order."""
    starts = [m.start() for m in re.finditer(rb"<(?:[\w.-]+:)?trans-unit[\s>]", data)]
    ends = [m.end() for m in re.finditer(rb"</(?:[\w.-]+:)?trans-unit\s*>", data)]
    return list(zip(starts, ends))


def toolkit_units(path):
    return xliff.xlifffile.parsefile(path).units


XLIFF2_NAMESPACE = "urn:oasis:names:tc:xliff:document:2.0"
XLIFF2_MESSAGE = "XLIFF 2 documents cannot be opened; XLIFF 1.x, SDLXLIFF and TTX documents can."


def is_xliff2(path):
    root = etree.parse(path).getroot()
    return etree.QName(root).namespace == XLIFF2_NAMESPACE or re.match(r"2(\.|$)", root.get("version", "").strip())


def check_document(args, failures, path):
    name = os.path.basename(path)
    code, listing = bench(args, "document", windows_path(path))
    if is_xliff2(path):
        before = open(path, "rb").read()
        if code != 1 or XLIFF2_MESSAGE not in listing:
            failures.append("%s: XLIFF 2, but the console tool said (%d) %r" % (name, code, listing))
        copy = os.path.join(args.work, "edit-" + name)
        shutil.copyfile(path, copy)
        code, out = bench(args, "document", windows_path(copy), "0", "Neu")
        if code != 1 or XLIFF2_MESSAGE not in out or open(copy, "rb").read() != before:
            failures.append("%s: XLIFF 2 took an edit (%d) %r" % (name, code, out))
        print("%-40s refused as XLIFF 2" % name)
        return 0
    units = xliff_units(path)
    if not units:
        if code == 0 or "no translation unit" not in listing:
            failures.append("%s: holds no XLIFF unit, but the console tool said (%d) %r" % (name, code, listing))
        return 0
    rows = [line.split("\t") for line in listing.splitlines() if "\t" in line]
    read = toolkit_units(path)
    if code != 0 or len(rows) != len(read) or len(units) != len(read):
        failures.append("%s: %d rows (exit %d), translate-toolkit reads %d units" % (name, len(rows), code, len(read)))
        return 0
    for row, unit in zip(rows, read):
        if row[2] != " ".join(unit.source.split()):
            failures.append("%s row %s: source %r, translate-toolkit reads %r" % (name, row[0], row[2], unit.source))
    original = open(path, "rb").read()
    ranges = unit_ranges(original)
    edits = 0
    for index, (element, locked) in enumerate(units):
        copy = os.path.join(args.work, "edit-%d-%s" % (index, name))
        shutil.copyfile(path, copy)
        text = "Neu %d \u00e9 & <b>" % index
        code, out = bench(args, "document", windows_path(copy), str(index), text)
        saved = open(copy, "rb").read()
        label = "%s row %d" % (name, index)
        if locked:
            if code == 0 or saved != original:
                failures.append("%s: locked, but the edit was taken (exit %d)" % (label, code))
            continue
        if code != 0:
            failures.append("%s: the edit was refused (exit %d): %s" % (label, code, out))
            continue
        edits += 1
        try:
            etree.parse(copy)
        except etree.XMLSyntaxError as error:
            failures.append("%s: the saved document is not well-formed: %s" % (label, error))
            continue
        after = toolkit_units(copy)
        if len(after) != len(read):
            failures.append("%s: %d units after the save, %d before" % (label, len(after), len(read)))
            continue
        for k, (old, new) in enumerate(zip(read, after)):
            expected = text if k == index else old.target
            if (new.target or "") != (expected or ""):
                failures.append("%s: unit %d reads %r after the save, expected %r" % (label, k, new.target, expected))
        # Every byte outside the unit is unchanged.
        start, end = ranges[index]
        tail = len(original) - end
        if saved[:start] != original[:start] or saved[len(saved) - tail:] != original[end:]:
            failures.append("%s: bytes outside the unit changed" % label)
    return edits


def plain_scan(data, word):
    """Units whose source (en-GB seg) holds the word, found in the file's text."""
    count = 0
    for match in re.finditer(r'<tuv xml:lang="en-GB"><seg>(.*?)</seg>', data):
        if re.search(r"\b%s\b" % re.escape(word), match.group(1), re.IGNORECASE):
            count += 1
    return count


def instructions(tree, dropped_language):
    kept = []
    for pi in tree.iter(etree.ProcessingInstruction):
        inside = [a for a in pi.iterancestors("tuv")
                  if a.get("{http://www.w3.org/XML/1998/namespace}lang", "").lower().startswith(dropped_language)]
        if not inside:
            kept.append((pi.target, pi.text))
    return kept


def check_memory(args, failures, original):
    # A copy: the search builds its index beside the memory.
    name = os.path.basename(original)
    path = os.path.join(args.work, name)
    shutil.copyfile(original, path)
    data = open(path, encoding="utf-8").read()
    words = ["main", "window", "file", "open", "close", "print", "save"]
    queries = os.path.join(args.work, "queries.txt")
    with open(queries, "w") as out:
        out.write("\n".join(words) + "\n")
    code, out = bench(args, "search", windows_path(path), "de-DE", windows_path(queries))
    if code != 0:
        failures.append("%s: search failed (%d): %s" % (name, code, out))
    else:
        found = {line.split("\t")[0]: int(line.split("\t")[1]) for line in out.splitlines() if "\t" in line}
        for word in words:
            if found.get(word) != plain_scan(data, word):
                failures.append("%s: %r finds %s units, a plain scan %d" % (name, word, found.get(word), plain_scan(data, word)))
    filtered = os.path.join(args.work, "filtered-" + name)
    code, out = bench(args, "filter", windows_path(path), windows_path(filtered), "de")
    if code != 0:
        failures.append("%s: filter failed (%d): %s" % (name, code, out))
        return
    try:
        copy = etree.parse(filtered)
    except etree.XMLSyntaxError as error:
        failures.append("%s: the filtered copy is not well-formed: %s" % (name, error))
        return
    expected = instructions(etree.parse(path), "fr")
    if instructions(copy, "fr") != expected:
        failures.append("%s: the filtered copy's processing instructions are %r, expected %r"
                        % (name, instructions(copy, "fr"), expected))
    if len(copy.findall(".//tu")) != len(etree.parse(path).findall(".//tu")):
        failures.append("%s: the filtered copy lost units" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--documents", required=True, help="folder of XLIFF fixtures")
    parser.add_argument("--memory", action="append", default=[])
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    failures = []
    edits = 0
    paths = sorted(glob.glob(os.path.join(args.documents, "*.xlf")))
    for path in paths:
        edits += check_document(args, failures, path)
    for path in args.memory:
        check_memory(args, failures, path)
    for failure in failures:
        print("FAIL: " + failure)
    print("%d documents, %d edits saved and read back, %d memories: %s"
          % (len(paths), edits, len(args.memory), "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
