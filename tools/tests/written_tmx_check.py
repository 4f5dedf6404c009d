#!/usr/bin/env python3
"""Reads what Sifton's filter and Varnel's export write with an XML reader that is not ours
(Python's xml.etree) and compares it with what the same reader finds in their input.

For the filter: every translation unit that the language rule keeps must come out, in order, with
the same attributes, props, notes and segment content (text and inline elements), and no other
unit may; the output is read by lxml too (strictly well-formed, the same units and texts) where
lxml is installed. Memories that declare a single-byte code page must give a search hit for each
unit that holds the word, by a plain scan of what lxml reads. For the export: every exported unit must carry the attributes and segment texts of the
unit it was made from, and the file must be valid against the TMX 1.4 DTD (xmllint).

The real memories are found at ../shared/corpus from the project root; where that folder is absent
only the fixtures are checked, and the script says so. Runs the filter and the export through the
built tmx_bench under Wine.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def load_lxml():
    """lxml.etree, or None. A Python without lxml hands the run to the system's Python when that
    one has it (once: the environment marks the second start)."""
    try:
        import lxml.etree
        return lxml.etree
    except ImportError:
        pass
    system = "/usr/bin/python3"
    if (os.environ.get("WRITTEN_TMX_CHECK_SYSTEM_PYTHON") is None and os.path.exists(system)
            and os.path.realpath(sys.executable) != os.path.realpath(system)
            and subprocess.run([system, "-c", "import lxml.etree"], capture_output=True).returncode == 0):
        os.environ["WRITTEN_TMX_CHECK_SYSTEM_PYTHON"] = "1"
        sys.stdout.flush()
        os.execv(system, [system] + sys.argv)
    return None


LXML = load_lxml()

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def content(element):
    """A seg's content as a reader sees it: its text, then each inline element with its tag,
    attributes, content and the text after it."""
    children = []
    for child in element:
        children.append((child.tag, sorted(child.attrib.items()), content(child), child.tail or ""))
    return (element.text or "", children)


def text_only(element):
    return "".join(element.itertext())


def unit_record(tu):
    record = {"attrib": dict(tu.attrib), "items": [], "tuvs": []}
    for child in tu:
        if child.tag == "tuv":
            tuv = {"attrib": dict(child.attrib), "items": [], "seg": None}
            for part in child:
                if part.tag == "seg":
                    tuv["seg"] = content(part)
                else:
                    tuv["items"].append((part.tag, sorted(part.attrib.items()), content(part)))
            record["tuvs"].append(tuv)
        else:
            record["items"].append((child.tag, sorted(child.attrib.items()), content(child)))
    return record


def read_units(path):
    """Yields ("header", attributes) and then ("tu", record) for each translation unit, streaming:
    each unit is dropped from the tree once it is read."""
    body = None
    for event, element in ET.iterparse(path, events=("start", "end")):
        if event == "start":
            if element.tag == "body":
                body = element
        elif element.tag == "header":
            yield ("header", dict(element.attrib))
        elif element.tag == "tu":
            yield ("tu", unit_record(element))
            if body is not None and len(body) and body[-1] is element:
                body.remove(element)
            element.clear()


# lxml reads a file whole (its reading in pieces keeps the CR of a CDATA section, which XML turns
# into LF): larger files are left to xml.etree.
LXML_LIMIT = 32 << 20


def read_units_lxml(path):
    """read_units through lxml, which refuses any output that is not well-formed. Comments and
    processing instructions are left out as xml.etree leaves them out; references to the entities
    of the file's own subset are expanded."""
    parser = LXML.XMLParser(remove_comments=True, remove_pis=True, huge_tree=True, resolve_entities=True)
    root = LXML.parse(path, parser).getroot()
    for element in root.iter("header", "tu"):
        if element.tag == "header":
            yield ("header", dict(element.attrib))
        else:
            yield ("tu", unit_record(element))


def readers():
    """The independent readers the outputs are judged by."""
    found = [("xml.etree", read_units)]
    if LXML is not None:
        found.append(("lxml", read_units_lxml))
    return found


def primary(lang):
    return re.split("[-_]", lang, 1)[0]


def code(lang):
    """A language code as every program compares it: letter case and '-' or '_' do not count."""
    return lang.lower().replace("_", "-")


def kept_by(record, source, target):
    """The variants the filter must keep: the unit's source and the target's own code or its
    regional forms (the target followed by "-"), letter case ignored and "_" taken as "-"; a bare
    target keeps every code of its language. The source is one variant of the source language:
    one with a seg before one without, the exact code before another form of the language, the
    first of equals."""
    source = code(source)
    target = code(target)
    best = None
    chosen = None
    for i, tuv in enumerate(record["tuvs"]):
        lang = code(tuv["attrib"].get(XML_LANG, ""))
        if not source or primary(lang) != primary(source):
            continue
        rank = (tuv["seg"] is not None, lang == source)
        if best is None or rank > best:
            best, chosen = rank, i
    kept = []
    for i, tuv in enumerate(record["tuvs"]):
        lang = code(tuv["attrib"].get(XML_LANG, ""))
        bare = "-" not in target
        if i == chosen or lang == target or lang.startswith(target + "-") or (bare and primary(lang) == target):
            kept.append(tuv)
    return kept


class Failures:
    def __init__(self):
        self.count = 0

    def add(self, text):
        self.count += 1
        if self.count <= 20:
            print("FAIL: " + text)


def run_bench(args, *command):
    result = subprocess.run([args.wine, args.bench] + list(command), capture_output=True, timeout=900)
    out = result.stdout.decode("utf-8", "replace")
    if result.returncode != 0:
        raise RuntimeError("tmx_bench %s failed (%d): %s %s" % (command[0], result.returncode, out,
                                                               result.stderr.decode("utf-8", "replace")))
    return out


def check_filter(args, failures, source_path, targets, work):
    """Filters the file to each target and compares every output with the input in one pass."""
    name = os.path.basename(source_path)
    outputs = {}
    for target in targets:
        out_path = os.path.join(work, "%s.%s.filtered.tmx" % (name, target))
        if os.path.exists(out_path):
            os.remove(out_path)
        run_bench(args, "filter", windows_path(source_path), windows_path(out_path), target)
        outputs[target] = out_path

    for reader_name, read in readers():
        if reader_name == "lxml" and max(os.path.getsize(p) for p in [source_path] + list(outputs.values())) > LXML_LIMIT:
            print("%s: larger than lxml reads here, read by xml.etree only" % name)
            continue
        try:
            compare_filtered(failures, name, source_path, outputs, targets, read, reader_name)
        except Exception as error:  # a reader's refusal: the output (or input) does not read
            failures.add("%s: %s cannot read the input or an output: %s" % (name, reader_name, error))
    return outputs


def compare_filtered(failures, name, source_path, outputs, targets, read_units, reader_name):
    readers = {t: read_units(p) for t, p in outputs.items()}
    for target, reader in readers.items():
        kind, header = next(reader)
        if kind != "header":
            failures.add("%s -> %s: the output has no header" % (name, target))
    source = None
    compared = {t: 0 for t in targets}
    for kind, item in read_units(source_path):
        if kind == "header":
            source = item.get("srclang", "")
            continue
        for target in targets:
            kept = kept_by(item, source, target)
            if len(kept) < 2:
                continue
            expected = dict(item, tuvs=kept)
            got = next(readers[target], None)
            where = "%s -> %s, unit %s" % (name, target, repr(item["attrib"].get("tuid", "?")))
            if got is None:
                failures.add(where + ": missing from the output")
                continue
            compared[target] += 1
            if got[1]["attrib"] != expected["attrib"]:
                failures.add("%s: attributes %r, expected %r" % (where, got[1]["attrib"], expected["attrib"]))
            if got[1]["items"] != expected["items"]:
                failures.add("%s: props or notes %r, expected %r" % (where, got[1]["items"], expected["items"]))
            if len(got[1]["tuvs"]) != len(kept):
                failures.add("%s: %d variants, expected %d" % (where, len(got[1]["tuvs"]), len(kept)))
            for mine, theirs in zip(got[1]["tuvs"], kept):
                if mine != theirs:
                    failures.add("%s: variant %r, expected %r" % (where, mine, theirs))
    for target, reader in readers.items():
        extra = sum(1 for kind, _ in reader if kind == "tu")
        if extra:
            failures.add("%s -> %s: %d units more than the rule keeps" % (name, target, extra))
        print("%s -> %s: %d kept units compared (%s)" % (name, target, compared[target], reader_name))


def check_no_language(failures, path, language):
    for kind, item in read_units(path):
        if kind != "tu":
            continue
        for tuv in item["tuvs"]:
            if tuv["attrib"].get(XML_LANG, "").lower() == language:
                failures.add("%s holds a %s variant" % (os.path.basename(path), language))
                return


def check_export(args, failures, source_path, target, queries, work, dtd):
    """Exports the hits of the queries and compares each exported unit with its input unit."""
    name = os.path.basename(source_path)
    copy = os.path.join(work, "export-source-" + name)
    shutil.copyfile(source_path, copy)
    queries_path = os.path.join(work, name + ".queries.txt")
    with open(queries_path, "w", encoding="utf-8") as f:
        f.write("\n".join(queries) + "\n")
    out_path = os.path.join(work, name + ".export.tmx")
    if os.path.exists(out_path):
        os.remove(out_path)
    report = run_bench(args, "export", windows_path(copy), target, windows_path(queries_path),
                       windows_path(out_path), "--max", "400")

    source_lang = None
    by_tuid = {}
    for kind, item in read_units(source_path):
        if kind == "header":
            source_lang = item.get("srclang", "")
        else:
            # The export writes an empty tuid for a unit without one.
            by_tuid[item["attrib"].get("tuid", "")] = item

    exported = 0
    for kind, item in read_units(out_path):
        if kind == "header":
            continue
        exported += 1
        tuid = item["attrib"].get("tuid")
        where = "%s export, unit %r" % (name, tuid)
        original = by_tuid.get(tuid)
        if original is None:
            failures.add(where + ": no such unit in the input")
            continue
        for key in ("creationid", "changeid"):
            if item["attrib"].get(key, "") != original["attrib"].get(key, ""):
                failures.add("%s: %s %r, expected %r" % (where, key, item["attrib"].get(key),
                                                         original["attrib"].get(key, "")))
        for key in ("creationdate", "changedate"):
            if key in item["attrib"] and item["attrib"][key] != original["attrib"].get(key):
                failures.add("%s: %s %r, expected %r" % (where, key, item["attrib"][key], original["attrib"].get(key)))
            if key in original["attrib"] and key not in item["attrib"]:
                failures.add("%s: %s missing" % (where, key))
        for tuv in item["tuvs"]:
            lang = code(tuv["attrib"].get(XML_LANG, ""))
            theirs = [t for t in original["tuvs"] if code(t["attrib"].get(XML_LANG, "")) == lang]
            if not theirs:
                failures.add("%s: a %s variant, which the input unit does not hold" % (where, lang))
                continue
            expected = theirs[0]["seg"]
            if flatten(tuv["seg"]) != flatten(expected):
                failures.add("%s: %s segment %r, expected %r" % (where, lang, tuv["seg"], expected))
    if exported == 0:
        failures.add("%s: the export holds no unit (%s)" % (name, report.strip()))
    print("%s export to %s: %d units compared" % (name, target, exported))

    if dtd:
        if not shutil.which("xmllint"):
            failures.add("xmllint is not installed (libxml2-utils)")
        else:
            result = subprocess.run(["xmllint", "--noout", "--dtdvalid", dtd, out_path], capture_output=True)
            if result.returncode != 0:
                failures.add("%s export is not valid TMX 1.4: %s" % (name, result.stderr.decode("utf-8", "replace")[:2000]))
            else:
                print("%s export is valid against %s" % (name, os.path.basename(dtd)))


def flatten(seg):
    """A segment's text and its inline elements; placeholders count by tag only, since the export
    writes every placeholder in its own form."""
    text, children = seg
    parts = [text]
    for tag, attrib, inner, tail in children:
        parts.append(("ph",) if tag == "ph" else (tag, attrib))
        parts.append(flatten(inner))
        parts.append(tail)
    return parts


def doctype_of(path):
    """The document type declaration as the file spells it, internal subset included."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    start = text.find("<!DOCTYPE")
    if start < 0:
        return None
    subset = text.find("[", start)
    close = text.find(">", start)
    if 0 <= subset < close:
        close = text.find("]", subset)
        close = text.find(">", close)
    return text[start:close + 1]


def check_fuzz_found(args, failures, folder):
    """Memories that once came out of the filter broken: each is copied unit for unit, and the
    document type comes out as the input spells it."""
    names = [("filter/internal-dtd-subset.tmx", "de"), ("encoding/ascii-even-lines-nodecl.tmx", "de"),
             ("memories-7/internal-entities.tmx", "de"),
             ("memories-7/filter-en-GB-empty-seg-after.tmx", "fr"), ("memories-7/filter-en-GB-empty-seg-before.tmx", "fr"),
             ("memories-7/filter-en-empty-seg-after.tmx", "fr"), ("memories-7/filter-en-US-dup-empty-after.tmx", "fr")]
    if not os.path.isdir(folder):
        print("SKIPPED the fuzz-found memories: %s is absent" % folder)
        return
    for name, target in names:
        path = os.path.join(folder, name)
        outputs = check_filter(args, failures, path, [target], args.work)
        out = outputs[target]
        if doctype_of(out) != doctype_of(path):
            failures.add("%s: document type %r, expected %r" % (name, doctype_of(out), doctype_of(path)))
        lint = subprocess.run(["xmllint", "--noout", out], capture_output=True) if shutil.which("xmllint") else None
        if lint is not None and lint.returncode != 0:
            failures.add("%s: the output is not well-formed: %s" % (name, lint.stderr.decode("utf-8", "replace")))
        os.remove(out)


def source_texts_lxml(path):
    """Each unit's source text as lxml reads the memory: its variant in the header's srclang."""
    tree = LXML.parse(path)
    srclang = tree.find("header").get("srclang", "").lower()
    texts = []
    for tu in tree.iter("tu"):
        for tuv in tu.iter("tuv"):
            if tuv.get(XML_LANG, "").lower() == srclang:
                texts.append("".join(tuv.find("seg").itertext()))
                break
    return texts


def check_declared_encodings(args, failures, folder):
    """Memories in the single-byte code page they declare: a search for each word of q-NAME.txt
    finds as many units as hold it by a plain scan of what lxml reads, the filter's copy reads as
    the memory does, and the export carries the texts."""
    names = ["ISO-8859-2", "ISO-8859-15", "KOI8-R", "windows-1251", "windows-1252"]
    if not os.path.isdir(folder):
        print("SKIPPED the memories in declared code pages: %s is absent" % folder)
        return
    if LXML is None:
        print("SKIPPED the plain scan of the memories in declared code pages: no lxml")
    for name in names:
        path = os.path.join(args.work, name + ".tmx")
        shutil.copyfile(os.path.join(folder, name + ".tmx"), path)
        with open(os.path.join(folder, "q-" + name + ".txt"), encoding="utf-8") as f:
            words = [line.strip() for line in f if line.strip()]
        if LXML is not None:
            queries = os.path.join(args.work, name + ".queries.txt")
            with open(queries, "w", encoding="utf-8") as f:
                f.write("\n".join(words) + "\n")
            report = run_bench(args, "search", windows_path(path), "de", windows_path(queries))
            hits = {}
            for line in report.splitlines():
                fields = line.split("\t")
                if len(fields) >= 3 and fields[0] in words:
                    hits[fields[0]] = int(fields[2])
            sources = source_texts_lxml(path)
            for word in words:
                pattern = re.compile(r"(?<!\w)" + re.escape(word) + r"(?!\w)", re.IGNORECASE)
                scanned = sum(1 for text in sources if pattern.search(text))
                if scanned == 0 or hits.get(word) != scanned:
                    failures.add("%s: %r finds %r units, a plain scan %d" % (name, word, hits.get(word), scanned))
                else:
                    print("%s: %r finds the %d units that hold it" % (name, word, scanned))
        for out in check_filter(args, failures, path, ["de"], args.work).values():
            os.remove(out)
        check_export(args, failures, path, "de", words, args.work, None)


# codes.tmx: the code given to the filter -> the units it keeps, each with the target variant's
# code as the memory writes it. A code with a region keeps its spellings and longer forms, a bare
# code every form of its language, and no code keeps another language (fra, fil).
CODE_TABLE = [
    ("fr", {"1": "fr", "2": "fr-CA", "3": "fr_CA", "4": "FR_ca", "5": "fr-CA-x-abc", "7": "fr-Latn-CA",
            "9": "fr-ca", "10": "fr-FR"}),
    ("fr-CA", {"2": "fr-CA", "3": "fr_CA", "4": "FR_ca", "5": "fr-CA-x-abc", "9": "fr-ca"}),
    ("fr_CA", {"2": "fr-CA", "3": "fr_CA", "4": "FR_ca", "5": "fr-CA-x-abc", "9": "fr-ca"}),
    ("FR_ca", {"2": "fr-CA", "3": "fr_CA", "4": "FR_ca", "5": "fr-CA-x-abc", "9": "fr-ca"}),
    ("fr-CA-x-abc", {"5": "fr-CA-x-abc"}),
    ("fra", {"6": "fra"}),
    ("SR_latn", {"8": "sr-Latn"}),
    ("pt-br", {"8": "pt_BR"}),
]
# The source variant of each unit of codes.tmx (srclang en-US) where it is not written en-US: the
# srclang in another spelling comes before another form of the language (en-GB).
CODE_SOURCES = {"3": "EN_us", "9": "en_US"}


def units_as_read(path):
    """Each unit of a memory as (tuid, [(xml:lang, text of its seg), ...]), in order, read by lxml
    where it is installed."""
    if LXML is not None:
        root = LXML.parse(path).getroot()
    else:
        root = ET.parse(path).getroot()
    return [(tu.get("tuid"), [(tuv.get(XML_LANG), text_only(tuv.find("seg"))) for tuv in tu.findall("tuv")])
            for tu in root.iter("tu")]


def check_codes(args, failures, fixture):
    """Filters the memory of codes to each code of the table and reads the copy back unit by unit:
    the units the table names, in order, each with its source and its target variant alone."""
    name = os.path.basename(fixture)
    units = units_as_read(fixture)
    for target, kept in CODE_TABLE:
        out = os.path.join(args.work, "%s.%s.filtered.tmx" % (name, target))
        if os.path.exists(out):
            os.remove(out)
        report = run_bench(args, "filter", windows_path(fixture), windows_path(out), target)
        expected = []
        for tuid, variants in units:
            if tuid not in kept:
                continue
            source = CODE_SOURCES.get(tuid, "en-US")
            expected.append((tuid, [v for v in variants if v[0] == source] + [v for v in variants if v[0] == kept[tuid]]))
        got = units_as_read(out)
        if got != expected:
            failures.add("%s -> %s: kept %r, expected %r" % (name, target, got, expected))
        elif "units_written: %d" % len(expected) not in report:
            failures.add("%s -> %s: the filter says %r, the copy holds %d units" % (name, target, report, len(expected)))
        else:
            print("%s -> %s: the %d units of the code, each with its source and target" % (name, target, len(expected)))
        os.remove(out)


# codes.tmx: a language given to tmx_bench's export, in the memory's own spelling or another ->
# the units that the search of "file" in it finds.
EXPORT_SPELLINGS = [
    ("sr-Latn", ["8"]), ("SR_LATN", ["8"]), ("fr-ca", ["2", "9"]), ("FR-CA", ["2", "9"]),
    ("fr_CA", ["3", "4"]), ("pt_BR", ["8"]), ("PT-br", ["8"]),
]


def check_export_spellings(args, failures, fixture):
    """Exports the hits of "file" in each language of the table: every exported unit carries the
    text of its target variant, as the memory holds it, and the export says how many it wrote."""
    name = os.path.basename(fixture)
    copy = os.path.join(args.work, "spellings-" + name)
    shutil.copyfile(fixture, copy)
    queries = os.path.join(args.work, name + ".file.txt")
    with open(queries, "w", encoding="utf-8") as f:
        f.write("file\n")
    texts = {tuid: variants for tuid, variants in units_as_read(fixture)}
    for given, tuids in EXPORT_SPELLINGS:
        out = os.path.join(args.work, "%s.%s.export.tmx" % (name, given))
        if os.path.exists(out):
            os.remove(out)
        report = run_bench(args, "export", windows_path(copy), given, windows_path(queries), windows_path(out))
        exported = units_as_read(out)
        where = "%s export to %s" % (name, given)
        if sorted(tuid for tuid, _ in exported) != tuids or "entries_written: %d" % len(tuids) not in report:
            failures.add("%s: units %r (%s), expected %r" % (where, [t for t, _ in exported], report.strip(), tuids))
            continue
        for tuid, variants in exported:
            targets = [v for v in variants if code(v[0]) != "en-us"]
            held = [v[1] for v in texts[tuid] if targets and code(v[0]) == code(targets[0][0])]
            if len(targets) != 1 or not targets[0][1] or [targets[0][1]] != held:
                failures.add("%s, unit %s: target %r, the memory holds %r" % (where, tuid, targets, held))
        print("%s: %d units, each with its target text" % (where, len(tuids)))
        os.remove(out)


def check_spellings_on_real_memories(args, failures):
    """A region code in another spelling keeps, in a real memory, what the memory's own spelling
    keeps: the copies are equal byte for byte."""
    for name, own, others in [("multi-b.tmx", "zh-TW", ["ZH_tw", "zh_tw"]),
                              ("pairs-b.tmx", "pt-BR", ["PT_br"]), ("pairs-b.tmx", "sr-Latn", ["SR_LATN", "sr_latn"])]:
        path = os.path.join(args.corpus, name)
        if not os.path.exists(path):
            continue
        copies = {}
        for n, target in enumerate([own] + others):
            # Numbered: Windows names ignore letter case.
            out = os.path.join(args.work, "%s.%d.spelled.tmx" % (name, n))
            report = run_bench(args, "filter", windows_path(path), windows_path(out), target)
            units = re.search(r"units_written: (\d+)", report)
            copies[target] = (int(units.group(1)) if units else -1, out)
        written, first = copies[own]
        if written <= 0:
            failures.add("%s -> %s: %d units written" % (name, own, written))
        with open(first, "rb") as f:
            reference = f.read()
        for target in others:
            with open(copies[target][1], "rb") as f:
                same = f.read() == reference
            if not same or copies[target][0] != written:
                failures.add("%s -> %s: %d units, not the %d of %s byte for byte" % (name, target, copies[target][0], written, own))
            else:
                print("%s -> %s: the %d units of %s, byte for byte" % (name, target, written, own))
        for _, out in copies.values():
            os.remove(out)


def check_spaced_declarations(args, failures):
    """Real memories with their declaration written with blanks, tabs and line ends around '='
    are copied by the filter byte for byte as the memories as they are."""
    for name, encoding in [("fr-small.tmx", "utf-8"), ("fr-small-utf16le.tmx", "utf-16-le"),
                           ("multi-b.tmx", "utf-8"), ("pairs-b.tmx", "utf-8")]:
        path = os.path.join(args.corpus, name)
        if not os.path.exists(path):
            continue
        spaced = os.path.join(args.work, "spaced-" + name)
        unit = 2 if encoding.startswith("utf-16") else 1
        with open(path, "rb") as f, open(spaced, "wb") as out:
            head = f.read(4096)
            bom = 2 if encoding.startswith("utf-16") else 0
            end = head.index("?>".encode(encoding)) + 2 * unit
            declared = "UTF-16" if unit == 2 else "UTF-8"
            out.write(head[:bom] + ("<?xml version = \"1.0\"\tencoding\r\n=\r\n'%s' ?>" % declared).encode(encoding) + head[end:])
            shutil.copyfileobj(f, out, 1 << 20)
        outputs = []
        for source in (path, spaced):
            out = source + ".fr.filtered.tmx" if source == spaced else os.path.join(args.work, name + ".fr.asis.tmx")
            report = run_bench(args, "filter", windows_path(source), windows_path(out), "fr")
            outputs.append((report.split("\n")[0], out))
        with open(outputs[0][1], "rb") as a, open(outputs[1][1], "rb") as b:
            same = a.read() == b.read()
        if not same or outputs[0][0] != outputs[1][0]:
            failures.add("%s with a spaced declaration: %s, as it is: %s, copies %s" %
                         (name, outputs[1][0], outputs[0][0], "equal" if same else "differ"))
        else:
            print("%s with a spaced declaration: %s, the copy of the memory as it is" % (name, outputs[0][0]))
        for _, out in outputs:
            os.remove(out)
        os.remove(spaced)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--fixture", required=True, action="append")
    parser.add_argument("--codes", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = Failures()
    dtd = os.path.join(args.corpus, "tmx14.dtd")
    dtd = dtd if os.path.exists(dtd) else None

    for fixture in args.fixture:
        outputs = check_filter(args, failures, fixture, ["de", "fr"], args.work)
        check_no_language(failures, outputs["fr"], "frp")
        check_export(args, failures, fixture, "de-DE", ["line", "applications", "arpitan"], args.work, dtd)

    check_codes(args, failures, args.codes)
    check_export_spellings(args, failures, args.codes)

    fuzz_found = os.path.join(os.path.dirname(os.path.abspath(args.corpus)), "fuzz-found")
    check_fuzz_found(args, failures, fuzz_found)
    check_declared_encodings(args, failures, os.path.join(fuzz_found, "memories-7"))

    if not os.path.isdir(args.corpus):
        print("SKIPPED the real memories: %s is absent" % args.corpus)
    else:
        for name in sorted(os.listdir(args.corpus)):
            if name.endswith(".tmx"):
                outputs = check_filter(args, failures, os.path.join(args.corpus, name), ["de", "fr"], args.work)
                check_no_language(failures, outputs["fr"], "frp")
                for path in outputs.values():
                    os.remove(path)
        multi = os.path.join(args.corpus, "multi-b.tmx")
        if os.path.exists(multi):
            # The same memory as a Windows tool writes it: every line end a CR LF.
            windows = os.path.join(args.work, "multi-b-crlf.tmx")
            with open(multi, "rb") as f, open(windows, "wb") as out:
                out.write(f.read().replace(b"\n", b"\r\n"))
            for path in check_filter(args, failures, windows, ["de", "fr"], args.work).values():
                os.remove(path)
            os.remove(windows)
            check_export(args, failures, multi, "de",
                         ["option", "assertion botched", "file", "cannot", "memory", "invalid", "error",
                          "directory", "usage", "warning", "not"], args.work, dtd)
            # Taiwanese Chinese given in another spelling than the memory's.
            check_export(args, failures, multi, "ZH_tw", ["file", "error", "directory"], args.work, dtd)
        check_spellings_on_real_memories(args, failures)
        check_spaced_declarations(args, failures)

    if failures.count:
        print("%d failures" % failures.count)
        return 1
    print("all written files read back the same")
    return 0


if __name__ == "__main__":
    sys.exit(main())
