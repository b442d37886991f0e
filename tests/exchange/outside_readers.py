#!/usr/bin/python3
# Reads an exported file with readers that Brenvik did not write (Python's csv and json modules,
# the Translate Toolkit) and prints its entries as a JSON array of [section, original, translation].
import csv
import json
import sys

fmt, path = sys.argv[1], sys.argv[2]
entries = []
if fmt == "csv":
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, strict=True))
    if rows[0] != ["section", "original", "translation"]:
        sys.exit("unexpected header %r" % rows[0])
    entries = [row for row in rows[1:]]
elif fmt == "json":
    with open(path, encoding="utf-8") as f:
        units = json.load(f)
    keys = [u["key"] for u in units]
    if len(set(keys)) != len(keys):
        sys.exit("keys repeat")
    entries = [[u["context"], u["original"], u["translation"]] for u in units]
elif fmt == "xliff":
    from translate.storage import xliff

    with open(path, "rb") as f:
        store = xliff.xlifffile.parsestring(f.read())
    for unit in store.units:
        section = unit.xmlelement.getparent().getparent().get("original")
        entries.append([section, unit.source, unit.target or ""])
elif fmt == "po":
    from translate.storage import po

    with open(path, "rb") as f:
        store = po.pofile.parsestring(f.read())
    for unit in store.units:
        if unit.isheader():
            continue
        entries.append([unit.getcontext(), unit.source, unit.target])
print(json.dumps(entries, ensure_ascii=False))
