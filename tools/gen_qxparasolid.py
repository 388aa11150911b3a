#!/usr/bin/env python3
"""Emits the built-in Parasolid schema from Convertia/schema/qxparasolid_types.txt:
Convertia/inc/QxParasolidAutoSchema.h (the builder class), Convertia/src/QxParasolidAutoSchema.cpp
(the interpreter and MakeSchema) and Convertia/src/QxParasolidAutoSchemaRowsN.cpp (the field rows and
one-line builders, split so that each compiles quickly).

Table rows:
  T | number | UPPER_NAME | Mixed name | thresholds (descending, '-' for none)
  F | number | field | kind | count | flag | versions
Versions are inclusive spans joined by ',': all, ..K, A..B, K.., K.

Usage: gen_qxparasolid.py [ROOT [OUTROOT]]   (ROOT defaults to the tree above this script;
OUTROOT, where the sources are written, defaults to ROOT)."""
import os
import sys

MAXV = 4294967295
HIGHEST_KNOWN = 18106
KINDS = set("bcdfhilnpqtuvw")
GAPS = set(range(20, 29)) | {76, 77, 92, 93, 140, 142, 143, 144, 148, 149} | set(range(164, 168)) | set(range(176, 180))
EXPECTED = [n for n in range(1, 186) if n not in GAPS]
CHUNKS = 4

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
outroot = sys.argv[2] if len(sys.argv) > 2 else root


def fail(lineno, text):
    raise SystemExit("qxparasolid_types.txt:%d: %s" % (lineno, text))


def parse_spans(text, lineno):
    spans = []
    for part in text.split(","):
        p = part.strip()
        try:
            if p == "all":
                spans.append((0, MAXV))
            elif p.startswith(".."):
                spans.append((0, int(p[2:])))
            elif p.endswith(".."):
                spans.append((int(p[:-2]), MAXV))
            elif ".." in p:
                lo, hi = p.split("..")
                spans.append((int(lo), int(hi)))
            else:
                spans.append((int(p), int(p)))
        except ValueError:
            fail(lineno, "bad version span %r" % p)
    for lo, hi in spans:
        if lo > hi or hi > MAXV:
            fail(lineno, "empty or out-of-range span %r" % text)
    return spans


types = {}
order = []
with open(os.path.join(root, "Convertia/schema/qxparasolid_types.txt")) as table:
    for lineno, line in enumerate(table, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        cells = [c.strip() for c in line.split("|")]
        if cells[0] == "T" and len(cells) == 5:
            n = int(cells[1])
            if n < 1 or n > 185:
                fail(lineno, "type %d outside 1-185" % n)
            if n in GAPS:
                fail(lineno, "type %d lies in a gap of the numbering" % n)
            if n in types:
                fail(lineno, "type %d given twice" % n)
            thresholds = [] if cells[4] == "-" else [int(x) for x in cells[4].split(",")]
            if thresholds != sorted(thresholds, reverse=True) or len(set(thresholds)) != len(thresholds):
                fail(lineno, "thresholds of type %d not strictly descending" % n)
            for k in thresholds:
                if k > HIGHEST_KNOWN - 1:
                    fail(lineno, "threshold %d above %d" % (k, HIGHEST_KNOWN - 1))
            types[n] = dict(upper=cells[2], mixed=cells[3], thresholds=thresholds, rows=[], line=lineno)
            order.append(n)
        elif cells[0] == "F" and len(cells) == 7:
            n = int(cells[1])
            if n not in types:
                fail(lineno, "field of undeclared type %d" % n)
            kind, count, flag = cells[3], int(cells[4]), int(cells[5])
            if len(kind) != 1 or kind not in KINDS:
                fail(lineno, "kind %r is not one of the fourteen letters" % kind)
            if not (count in (0, 1) or 2 <= count <= 8192):
                fail(lineno, "count %d is not 0, 1 or 2-8192" % count)
            if flag not in (0, 1):
                fail(lineno, "flag %d is not 0 or 1" % flag)
            types[n]["rows"].append(dict(name=cells[2], kind=kind, count=count, flag=flag,
                                         spans=parse_spans(cells[6], lineno), line=lineno))
        else:
            fail(lineno, "not a T or F row")

if sorted(types) != EXPECTED:
    missing = [n for n in EXPECTED if n not in types]
    raise SystemExit("the table holds %d types, not the 158 of the built-in schema; missing: %s"
                     % (len(types), " ".join(map(str, missing))))

# Bands: band b holds the versions with exactly b thresholds below them.
for n in order:
    t = types[n]
    ks = sorted(t["thresholds"])
    bands = []
    lo = 0
    for k in ks:
        bands.append((lo, k))
        lo = k + 1
    bands.append((lo, MAXV))
    t["bands"] = bands
    lows = {0} | {k + 1 for k in ks}
    highs = {MAXV} | set(ks)
    for row in t["rows"]:
        mask = 0
        for lo, hi in row["spans"]:
            if lo not in lows or hi not in highs:
                fail(row["line"], "span %d..%d of %s does not start at 0 or K+1 and end at K of a threshold"
                     % (lo, hi, row["name"]))
            for b, (blo, bhi) in enumerate(bands):
                if blo >= lo and bhi <= hi:
                    mask |= 1 << b
        row["mask"] = mask
    for b in range(len(bands)):
        names = set()
        runs = 0
        for row in t["rows"]:
            if row["mask"] >> b & 1:
                if row["name"] in names:
                    fail(row["line"], "field %s twice in one band of type %d" % (row["name"], n))
                names.add(row["name"])
                if row["flag"] == 1 and row["count"] == 1:
                    runs += 1
        if runs > 1:
            fail(t["line"], "two variable-length fields in one band of type %d" % n)
    if len(bands) > 64:
        fail(t["line"], "more than 64 bands")


def routine(n):
    return "MakeType" + "".join(w[:1].upper() + w[1:].lower() for w in types[n]["upper"].split("_")) + str(n)


def cstr(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def fmt_band(lo, hi):
    if lo == 0 and hi == MAXV:
        return "all"
    if lo == 0:
        return "up to %d" % hi
    if hi == MAXV:
        return "from %d" % lo
    return "%d to %d" % (lo, hi)


banner = "// Generated by tools/gen_qxparasolid.py from Convertia/schema/qxparasolid_types.txt; do not edit.\n"
outputs = {}

h = [banner, "#ifndef QXPARASOLIDAUTOSCHEMA_H\n#define QXPARASOLIDAUTOSCHEMA_H\n\n",
     "// The built-in schema: one builder per node type, each making the layout of\n",
     "// its type for the schema version of the file being read.\n\n",
     "class QxParasolidSchema;\nstruct QxParasolidTypeTable;\n\n",
     "class QxParasolidInlineSchema {\npublic:\n",
     "    static long MakeSchema(QxParasolidSchema& schema);\n",
     "    static unsigned int HighestKnownVersion() { return %du; }\n\n" % HIGHEST_KNOWN]
for n in order:
    h.append("    static long %s(QxParasolidSchema& schema);\n" % routine(n))
h.append("\n    // Runs one type's table: the steps every builder shares.\n")
h.append("    static long Build(QxParasolidSchema& schema, QxParasolidTypeTable const& table);\n\n")
h.append("    QxParasolidInlineSchema() = delete;\n};\n\n")
h.append("// One row of a type's table: the call made for the versions of its bands.\n")
h.append("struct QxParasolidFieldRow {\n    char const* name;\n    char kind[2];\n    unsigned short count;\n"
         "    unsigned char flag;\n    unsigned long long bands;\n};\n\n")
h.append("struct QxParasolidTypeTable {\n    int number;\n    char const* upper;\n    char const* mixed;\n"
         "    unsigned int const* thresholds;\n    unsigned int thresholdCount;\n"
         "    QxParasolidFieldRow const* rows;\n    unsigned int rowCount;\n};\n\n#endif\n")
outputs["Convertia/inc/QxParasolidAutoSchema.h"] = "".join(h)

c = [banner, "// The builder steps shared by every node type, and the schema assembly.\n\n",
     '#include "QxParasolidAutoSchema.h"\n#include "QxParasolidFile.h"\n\n#include "gkos_error.h"\n\n#include <new>\n\n',
     "namespace {\n\nchar const* const s_source = \"QxParasolidAutoSchema\";\n\n} // namespace\n\n",
     "long QxParasolidInlineSchema::Build(QxParasolidSchema& schema, QxParasolidTypeTable const& table)\n{\n",
     "    bool embedded = schema.GetEmbeddedSchemaFlag();\n",
     "    bool needed = schema.GetEmbeddedSchemaNeededFlag();\n",
     "    QxStdAutoPtr<QxParasolidObjectIO> layout(new (std::nothrow) QxParasolidObjectIO(embedded, needed));\n",
     "    if (layout.get() == nullptr) {\n        gkos_ErrorMessage(1002, s_source, __LINE__, (unsigned short const*)0);\n        return 1002;\n    }\n",
     "    long status = layout->SetInfo(table.number, QxStdString(table.upper), QxStdString(table.mixed));\n",
     "    if (status != 1000) {\n        gkos_ErrorMessage(status, s_source, __LINE__, (unsigned short const*)0);\n        return status;\n    }\n",
     "    // The tests run from the highest threshold down; the band is the number\n",
     "    // of thresholds that the version lies above.\n",
     "    unsigned int version = schema.GetSchemaVersion();\n    unsigned int band = 0;\n",
     "    for (unsigned int i = 0; i < table.thresholdCount; ++i) {\n",
     "        if (version > table.thresholds[i]) {\n            band = table.thresholdCount - i;\n            break;\n        }\n    }\n",
     "    for (unsigned int r = 0; r < table.rowCount; ++r) {\n",
     "        QxParasolidFieldRow const& row = table.rows[r];\n",
     "        if ((row.bands >> band & 1u) == 0)\n            continue;\n",
     "        status = layout->AddField(QxStdString(row.name), QxStdString(row.kind), row.count, row.flag);\n",
     "        if (status != 1000) {\n            gkos_ErrorMessage(status, s_source, __LINE__, (unsigned short const*)0);\n            return status;\n        }\n    }\n",
     "    status = schema.AddType(table.number, layout.release());\n",
     "    if (status != 1000) {\n        gkos_ErrorMessage(status, s_source, __LINE__, (unsigned short const*)0);\n        return status;\n    }\n",
     "    return 1000;\n}\n\n",
     "#define QX_MAKE(routine)                                                              \\\n",
     "    do {                                                                              \\\n",
     "        long made = QxParasolidInlineSchema::routine(schema);                         \\\n",
     "        if (made != 1000) {                                                           \\\n",
     "            gkos_ErrorMessage(made, s_source, __LINE__, (unsigned short const*)0);    \\\n",
     "            return made;                                                              \\\n",
     "        }                                                                             \\\n",
     "    } while (0)\n\n",
     "long QxParasolidInlineSchema::MakeSchema(QxParasolidSchema& schema)\n{\n"]
for n in sorted(order):
    c.append("    QX_MAKE(%s);\n" % routine(n))
c.append("    return 1000;\n}\n")
outputs["Convertia/src/QxParasolidAutoSchema.cpp"] = "".join(c)

ordered = sorted(order)
size = (len(ordered) + CHUNKS - 1) // CHUNKS
for k in range(CHUNKS):
    part = ordered[k * size:(k + 1) * size]
    s = [banner, "// Field rows and builders of node types %d to %d.\n\n" % (part[0], part[-1]),
         '#include "QxParasolidAutoSchema.h"\n\nnamespace {\n\n']
    for n in part:
        t = types[n]
        s.append("// %d %s:" % (n, t["upper"]))
        for b, (lo, hi) in enumerate(t["bands"]):
            declared = sum(1 for r in t["rows"] if r["mask"] >> b & 1)
            held = sum(1 for r in t["rows"] if r["mask"] >> b & 1 and r["flag"])
            s.append(" %s: %d declared, %d held;" % (fmt_band(lo, hi), declared, held))
        s.append("\n")
        if t["thresholds"]:
            s.append("unsigned int const s_thresholds%d[] = {%s};\n" % (n, ", ".join("%du" % x for x in t["thresholds"])))
        if t["rows"]:
            s.append("QxParasolidFieldRow const s_rows%d[] = {\n" % n)
            for r in t["rows"]:
                s.append("    {%s, \"%s\", %d, %d, 0x%xull},\n" % (cstr(r["name"]), r["kind"], r["count"], r["flag"], r["mask"]))
            s.append("};\n")
        s.append("QxParasolidTypeTable const s_type%d = {%d, %s, %s, %s, %d, %s, %d};\n\n" % (
            n, n, cstr(t["upper"]), cstr(t["mixed"]),
            ("s_thresholds%d" % n) if t["thresholds"] else "nullptr", len(t["thresholds"]),
            ("s_rows%d" % n) if t["rows"] else "nullptr", len(t["rows"])))
    s.append("} // namespace\n\n")
    for n in part:
        s.append("long QxParasolidInlineSchema::%s(QxParasolidSchema& schema) { return Build(schema, s_type%d); }\n"
                 % (routine(n), n))
    outputs["Convertia/src/QxParasolidAutoSchemaRows%d.cpp" % (k + 1)] = "".join(s)

for path, text in outputs.items():
    full = os.path.join(outroot, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)
