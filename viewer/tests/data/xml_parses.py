# Writes "parsed" to the second path when the first is well-formed XML for lxml, else the
# parser's error (without the file's name, so that two files' errors compare).
import sys

from lxml import etree

try:
    etree.parse(sys.argv[1])
    result = "parsed"
except etree.XMLSyntaxError as error:
    result = "error: %s" % error.msg
except Exception as error:
    result = "error: %s" % error
with open(sys.argv[2], "w") as out:
    out.write(result)
