# Writes "parsed" to the second path when the first is well-formed XML for lxml, else the
# parser's error (without the file's name, so that two files' errors compare).
# With a third argument "segments", a parsed XLIFF document adds how many segment markers of the
# XLIFF namespace each unit's target holds, as a namespace-aware reader sees them:
# "parsed; segments 1,0,1" (a marker in no namespace is none).
import sys

from lxml import etree

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"


def segments_per_target(tree):
    counts = []
    for unit in tree.iter(XLIFF + "trans-unit"):
        target = unit.find(XLIFF + "target")
        markers = [] if target is None else [m for m in target.iter(XLIFF + "mrk") if m.get("mtype") == "seg"]
        counts.append(str(len(markers)))
    return ",".join(counts)


try:
    tree = etree.parse(sys.argv[1])
    result = "parsed"
    if len(sys.argv) > 3 and sys.argv[3] == "segments":
        result += "; segments " + segments_per_target(tree)
except etree.XMLSyntaxError as error:
    result = "error: %s" % error.msg
except Exception as error:
    result = "error: %s" % error
with open(sys.argv[2], "w") as out:
    out.write(result)
