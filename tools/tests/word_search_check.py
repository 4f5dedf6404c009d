#!/usr/bin/env python3
"""Searches memories through tmx_bench and compares the units found with a plain scan of the
memory by the README's word rule, made here with Python's unicodedata and an XML reader that is
not ours (lxml, else xml.etree):

  A word is a run of letters of the Latin, Greek and Cyrillic scripts (Basic Latin, Latin-1,
  Latin Extended-A and the blocks listed below), with their combining marks; it is found in any
  case, and a final sigma matches the sigma.

Each query of one word must find exactly the units whose source holds the word. The memories:
the fuzz-found ones of round 8 (Romanian, Vietnamese, a unit per letter of the blocks, Greek with
final sigma) with their query lists, and, where ../shared/corpus is present, the Romanian, Greek
and Vietnamese variants of the largest real memory as memories of their own, queried with their
words that hold a letter of the blocks beyond Latin Extended-A or a final sigma, in small letters
and in capitals. Where a folder is absent its part is skipped, saying so.
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from written_tmx_check import Failures  # noqa: E402  (counts failures, prints the first ones)

try:
    import lxml.etree as ET
except ImportError:
    import xml.etree.ElementTree as ET

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

# The blocks whose letters and marks make words.
BASE_BLOCKS = [(0x0000, 0x007F), (0x0080, 0x00FF), (0x0100, 0x017F)]
ADDED_BLOCKS = [
    (0x0180, 0x024F), (0x0250, 0x02AF), (0x02B0, 0x02FF), (0x1D00, 0x1DBF), (0x1E00, 0x1EFF),
    (0x2C60, 0x2C7F), (0xA720, 0xA7FF), (0xAB30, 0xAB6F), (0xFB00, 0xFB06),
    (0x0400, 0x052F), (0x1C80, 0x1C8F), (0x2DE0, 0x2DFF), (0xA640, 0xA69F),
    (0x0300, 0x036F), (0x0370, 0x03FF), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x1F00, 0x1FFF),
    (0x20D0, 0x20FF), (0xFE20, 0xFE2F),
]


def in_blocks(ch, blocks):
    u = ord(ch)
    return any(first <= u <= last for first, last in blocks)


def is_letter(ch):
    return unicodedata.category(ch)[0] == "L" and in_blocks(ch, BASE_BLOCKS + ADDED_BLOCKS)


def is_mark(ch):
    return unicodedata.category(ch)[0] == "M" and in_blocks(ch, BASE_BLOCKS + ADDED_BLOCKS)


def key(word):
    """Lower-cased letter by letter (a letter whose lower case is no single letter stays), the
    final sigma as the sigma."""
    out = []
    for ch in word:
        lower = ch.lower()
        out.append(lower if len(lower) == 1 else ch)
    return "".join(out).replace("\u03C2", "\u03C3")


def words(text):
    """The words of a text: a letter, then letters and marks."""
    found = []
    current = ""
    for ch in text:
        if is_letter(ch) or (current and is_mark(ch)):
            current += ch
        else:
            if current:
                found.append(current)
            current = ""
    if current:
        found.append(current)
    return found


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_bench(args, *command):
    result = subprocess.run([args.wine, args.bench] + list(command), capture_output=True, timeout=900)
    out = result.stdout.decode("utf-8", "replace").replace("\r", "")
    if result.returncode != 0:
        raise RuntimeError("tmx_bench %s failed (%d): %s %s" % (command[0], result.returncode, out,
                                                               result.stderr.decode("utf-8", "replace")))
    return out


NATIVE_CODE = {"bpt", "ept", "ph", "it", "ut"}


def segment_text(element):
    """The text of a seg: its own text and that of its inline elements, without the native code
    that bpt, ept, ph, it and ut hold."""
    text = element.text or ""
    for child in element:
        if child.tag not in NATIVE_CODE:
            text += segment_text(child)
        text += child.tail or ""
    return text


def source_units(path, target):
    """The entries of the memory, in order, each as (its unit's number among the memory's units,
    the target's language, the source text): a unit with a source makes one entry per other
    variant. The source is the variant in the unit's srclang, else in the header's (the first
    variant under "*all*")."""
    tree = ET.parse(path)
    header_src = (tree.find("header").get("srclang") or "").lower()
    entries = []
    for number, tu in enumerate(tree.iter("tu")):
        variants = [((tuv.get(XML_LANG) or "").lower(), tuv) for tuv in tu.iter("tuv")]
        wanted = (tu.get("srclang") or header_src).lower()
        source = next((tuv for lang, tuv in variants if lang == wanted), None)
        if source is None and header_src == "*all*" and variants:
            source = variants[0][1]
        if source is None:
            continue
        seg = source.find("seg")
        text = segment_text(seg) if seg is not None else ""
        for lang, tuv in variants:
            if tuv is not source:
                entries.append((number, lang, text))
    return entries


def unit_offsets(path):
    """The byte offset of each unit's "<tu" in the file, in order."""
    with open(path, "rb") as handle:
        data = handle.read()
    offsets = []
    at = data.find(b"<tu")
    while at >= 0:
        if data[at + 3:at + 4] in (b" ", b">", b"\t", b"\n", b"\r", b"/"):
            offsets.append(at)
        at = data.find(b"<tu", at + 3)
    return offsets


def check_memory(args, failures, name, path, queries, target):
    """Searches each query and compares the units found with the plain scan."""
    entries = source_units(path, target)
    keyed = [set(key(w) for w in words(text)) for _, _, text in entries]
    queries_path = os.path.join(args.work, name + ".queries.txt")
    with open(queries_path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(queries) + "\n")
    report = run_bench(args, "search", windows_path(path), target, windows_path(queries_path), "--top", "100000")
    found = {}
    for line in report.splitlines():
        fields = line.split("\t")
        if len(fields) >= 5 and fields[0] in queries:
            found[fields[0]] = [int(cell.split(":")[1]) for cell in fields[5:]]

    # The entries are numbered as the plain reading numbers them: tmx_bench names the unit of the
    # first, the last and a few between by the offset of its "<tu".
    offsets = unit_offsets(path)
    for entry in sorted({0, len(entries) - 1, len(entries) // 3, len(entries) // 2}):
        if entry < 0:
            continue
        out = run_bench(args, "entry", windows_path(path), str(entry))
        offset = next((int(l.split(": ")[1]) for l in out.splitlines() if l.startswith("tu_offset: ")), -1)
        if offset not in offsets or offsets.index(offset) != entries[entry][0]:
            failures.add("%s: entry %d is not unit %d of the plain reading" % (name, entry, entries[entry][0]))
            return

    checked = 0
    for query in queries:
        query_words = words(query)
        if len(query_words) != 1:
            failures.add("%s: query %r is not one word by the plain rule" % (name, query))
            continue
        wanted = key(query_words[0])
        expected = {entries[i][0] for i, held in enumerate(keyed)
                    if wanted in held and entries[i][1] == target.lower()}
        if query not in found:
            failures.add("%s: no answer for %r" % (name, query))
            continue
        got = {entries[e][0] if e < len(entries) else None for e in found[query]}
        if got != expected:
            failures.add("%s: %r finds units %s, the plain scan %s" % (name, query, sorted(got, key=str)[:20],
                                                                     sorted(expected)[:20]))
        else:
            checked += 1
    print("%s: %d of %d queries find the units that hold them (%d units)"
          % (name, checked, len(queries), len({number for number, _, _ in entries})))


def check_fuzz_found(args, failures):
    folder = args.fuzz_found
    if not os.path.isdir(folder):
        print("SKIPPED the fuzz-found memories: %s is absent" % folder)
        return
    for memory, queries in [("letters-vi-ro.tmx", "letters-vi-ro-q.txt"),
                            ("letters-probe.tmx", "letters-probe-q.txt"),
                            ("sigma.tmx", "sigma-q.txt")]:
        path = os.path.join(args.work, memory)
        shutil.copyfile(os.path.join(folder, memory), path)
        os.chmod(path, 0o644)
        with open(os.path.join(folder, queries), encoding="utf-8") as handle:
            lines = [line.strip() for line in handle if line.strip()]
        check_memory(args, failures, memory, path, lines, "en")


def language_memory(corpus_path, language, out_path):
    """The units of the memory that hold the language, as they are, under a header whose srclang
    is that language: its variants become the sources."""
    header = None
    units = []
    for _, element in ET.iterparse(corpus_path, events=("end",)):
        if element.tag == "header" and header is None:
            header = dict(element.attrib)
        elif element.tag == "tu":
            langs = [(tuv.get(XML_LANG) or "") for tuv in element.iter("tuv")]
            if language in langs:
                units.append(ET.tostring(element, encoding="unicode"))
            element.clear()
    with open(out_path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4">\n')
        out.write('<header creationtool="%s" creationtoolversion="1" segtype="sentence" o-tmf="x" '
                  'adminlang="en" srclang="%s" datatype="plaintext"/>\n<body>\n'
                  % (header.get("creationtool", "x") if header else "x", language))
        for unit in units:
            out.write(unit.strip() + "\n")
        out.write("</body>\n</tmx>\n")
    return len(units)


def new_letter(ch):
    return in_blocks(ch, ADDED_BLOCKS) or ch == "\u03C2"


def check_corpus(args, failures):
    corpus = os.path.join(args.corpus, "pairs-b.tmx")
    if not os.path.exists(corpus):
        print("SKIPPED the real memories: %s is absent" % corpus)
        return
    for language in ("ro", "el", "vi"):
        path = os.path.join(args.work, "pairs-b-%s.tmx" % language)
        count = language_memory(corpus, language, path)
        units = [text for _, lang, text in source_units(path, "en-US") if lang == "en-us"]
        held = collections.Counter()
        for text in units:
            for word in set(key(w) for w in words(text)):
                held[word] += 1
        # Words with a letter beyond Latin Extended-A or a final sigma, held by at most 100 units
        # (the search's per-word budget is 150): the most frequent first.
        spellings = {}
        for text in units:
            for w in words(text):
                if any(new_letter(ch) for ch in w):
                    spellings.setdefault(key(w), w)
        # Words that end in a final sigma come first, half of them at most.
        candidates = sorted((k for k in spellings if held[k] <= 100), key=lambda k: (-held[k], k))
        sigma = [k for k in candidates if "\u03C2" in spellings[k]][:20]
        chosen = sigma + [k for k in candidates if k not in sigma][:40 - len(sigma)]
        queries = []
        for k in chosen:
            queries.append(spellings[k])
            upper = spellings[k].upper()
            if len(upper) == len(spellings[k]) and upper not in queries:
                queries.append(upper)
        if not queries:
            failures.add("pairs-b %s: no word with a letter of the added blocks" % language)
            continue
        print("pairs-b %s: %d units, %d queries" % (language, count, len(queries)))
        check_memory(args, failures, "pairs-b-" + language, path, queries, "en-US")
        os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--fuzz-found", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = Failures()
    check_fuzz_found(args, failures)
    check_corpus(args, failures)
    if failures.count:
        print("%d failures" % failures.count)
        return 1
    print("every query finds the units that hold its word")
    return 0


if __name__ == "__main__":
    sys.exit(main())
