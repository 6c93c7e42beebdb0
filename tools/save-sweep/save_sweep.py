#!/usr/bin/env python3
"""Save round trips: every document opened through the open pipeline, saved
in each format the Save As dialog and the web page command write, opened
again, and compared with what was opened (docdump --stories): the
paragraphs of each story, the cells and rows of tables, the notes and the
headers and footers each section shows.  With --office each saved file is
also converted by LibreOffice (when installed) and its words compared.

Usage: tools/save-sweep/save_sweep.py [--office] [--jobs N] --out DIR
           FILE_OR_FOLDER...
Needs the docdump of the build ($KST_BUILD_DIR, else build/).  Writes the
saved files, LibreOffice's conversions and results.json into DIR and prints
the figures per format and every difference found.
"""
import argparse
import collections
import concurrent.futures
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOCDUMP = os.path.join(os.environ.get("KST_BUILD_DIR", os.path.join(ROOT, "build")), "tools/docdump/docdump")
FORMATS = [("RTF", ".rtf"), ("DOC", ".doc"), ("DOCX", ".docx"), ("TXT", ".txt"), ("html", ".html")]
INPUTS = ("odt", "docx", "doc", "rtf", "html", "htm", "txt", "wri")
MARK = re.compile(r"<(cell|row|sect|col|br|page|tab|obj|nbsp|nbhy|shy|note|par|u\d+)>")
# List labels that a plain-text or web page save writes as text.
LABEL = re.compile(r"^([ivxlcdmIVXLCDM]+|[A-Za-z]|[\u2022\u25e6\u25aa\u00b7\uf0b7-\uf0ff]+)$")
ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def run(args, timeout=120):
    try:
        p = subprocess.run(args, capture_output=True, timeout=timeout, env=ENV)
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "timeout", "", ""


def stories(path):
    rc, out, err = run([DOCDUMP, "--stories", path])
    if rc != 0:
        return None, f"status {rc}: {err.strip()[:200]}"
    result = collections.defaultdict(list)
    for line in out.split("\n"):
        if line:
            story, _, text = line.partition("\t")
            result[story].append(text)
    return result, err.strip()


def words_of(text):
    text = MARK.sub(lambda m: {"nbsp": " ", "shy": "", "nbhy": "-"}.get(m.group(1), " "), text)
    text = text.replace("\u00ad", "").replace("\u2011", "-")
    return [w for w in re.split(r"[\s\x00-\x2f\x3a-\x40\x5b-\x60\x7b-\x7f\u00a0\ufeff\u200b]+", text)
            if len(w) > 1 and not w.isdigit()]


def words(pars):
    out = []
    for p in pars:
        out += words_of(p.split("\t", 1)[-1])  # a section line: its text
    return out


def difference(a, b):
    lost, added = [], []
    for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if op in ("replace", "delete"):
            lost += a[i1:i2]
        if op in ("replace", "insert"):
            added += b[j1:j2]
    return lost, added


def cells_rows(pars):
    return sum(p.count("<cell>") for p in pars), sum(p.count("<row>") for p in pars)


def unglued(ws, known):
    """Words read back with a note number glued on lose it; labels go."""
    out = []
    for w in ws:
        if w not in known:
            m = re.match(r"^(.*?)([0-9]+|[ivxlcdm]+|[*\u2020\u2021\u00a7]+)$", w)
            if m and m.group(1) in known:
                w = m.group(1)
        if not LABEL.match(w):
            out.append(w)
    return out


def compare(orig, back, fmt):
    problems = []
    if fmt in ("RTF", "DOC", "DOCX"):
        # Header and footer containers count as each section shows them.
        for s in "MFES":
            a, b = orig.get(s, []), back.get(s, [])
            if words(a) != words(b):
                lost, added = difference(words(a), words(b))
                problems.append(f"{s}: words lost {len(lost)} {lost[:8]} added {len(added)} {added[:8]}")
            if len(a) != len(b):
                problems.append(f"{s}: paragraphs {len(a)} -> {len(b)}")
            else:
                changed = [(x, y) for x, y in zip(a, b) if x != y]
                if changed:
                    problems.append(f"{s}: {len(changed)} paragraphs differ, first {changed[0][0][:100]!r} -> "
                                    f"{changed[0][1][:100]!r}")
            if cells_rows(a) != cells_rows(b):
                problems.append(f"{s}: cells/rows {cells_rows(a)} -> {cells_rows(b)}")
    elif fmt == "TXT":
        a = [w for w in words(orig.get("M", [])) if not LABEL.match(w)]
        b = [w for w in words(back.get("M", [])) if not LABEL.match(w)]
        if a != b:
            lost, added = difference(a, b)
            problems.append(f"M: words lost {len(lost)} {lost[:8]} added {len(added)} {added[:8]}")
    else:
        # A web page has no headers; notes follow the text.
        a = collections.Counter(w for w in words(sum((orig.get(s, []) for s in "MFE"), [])) if not LABEL.match(w))
        b = collections.Counter(unglued(words(sum((back.get(s, []) for s in "MFE"), [])), a))
        if a != b:
            lost, added = list((a - b).elements()), list((b - a).elements())
            problems.append(f"all: words lost {len(lost)} {lost[:8]} added {len(added)} {added[:8]}")
        if cells_rows(orig.get("M", [])) != cells_rows(back.get("M", [])):
            problems.append(f"M: cells/rows {cells_rows(orig.get('M', []))} -> {cells_rows(back.get('M', []))}")
    return problems


def saved_name(out, fmt, ext, path):
    return os.path.join(out, fmt, os.path.basename(path).replace(".", "_") + ext)


def sweep_one(path, out):
    result = {"file": path, "open": None, "formats": {}}
    orig, err = stories(path)
    if orig is None:
        result["open"] = err
        return result
    result["open"] = "ok" + (f" ({err})" if err else "")
    for fmt, ext in FORMATS:
        target = saved_name(out, fmt, ext, path)
        if os.path.exists(target):
            os.remove(target)
        rc, _, err = run([DOCDUMP, "--save", fmt, path, target])
        entry = {"save": rc, "problems": []}
        if rc != 0:
            entry["problems"].append(f"save failed, status {rc}: {err.strip()[:200]}")
        else:
            back, berr = stories(target)
            if back is None:
                entry["problems"].append("cannot open again: " + berr)
            else:
                entry["problems"] = compare(orig, back, fmt)
                if berr:
                    entry["problems"].append("opened again with: " + berr)
        result["formats"][fmt] = entry
    result["orig"] = {k: v for k, v in orig.items() if k in "MFES"}
    return result


# ---------------------------------------------------------------- LibreOffice

T = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
STYLE = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"


def odt_text(element, skip_notes):
    parts = []

    def walk(e):
        if (skip_notes and e.tag == T + "note") or e.tag == T + "note-citation":
            return
        if e.tag in (T + "s", T + "tab", T + "line-break"):
            parts.append(" ")
        if e.text:
            parts.append(e.text)
        for child in e:
            walk(child)
            if child.tail:
                parts.append(child.tail)
        if e.tag in (T + "p", T + "h"):
            parts.append("\n")

    walk(element)
    return "".join(parts)


def office_words(path):
    package = zipfile.ZipFile(path)
    body = ET.fromstring(package.read("content.xml")).find(f".//{OFFICE}text")
    notes = "".join(odt_text(n, False) for n in body.iter(T + "note-body"))
    heads = "".join(odt_text(h, False) for mp in ET.fromstring(package.read("styles.xml")).iter(STYLE + "master-page")
                    for h in mp)
    return words_of(odt_text(body, True)), words_of(notes), words_of(heads)


def office_convert(office, files, outdir, infilter, timeout):
    os.makedirs(outdir, exist_ok=True)
    args = ["timeout", str(timeout), office, "-env:UserInstallation=file://" + os.path.join(outdir, ".profile"),
            "--headless"]
    if infilter:
        args.append("--infilter=" + infilter)
    subprocess.run(args + ["--convert-to", "odt", "--outdir", outdir] + files, capture_output=True)


def office_check(results, out, office):
    filters = {"TXT": "Text (encoded):UTF8", "html": "HTML (StarWriter)"}
    for fmt, ext in FORMATS:
        folder = os.path.join(out, "office", fmt)
        converted = lambda f: os.path.join(folder, os.path.basename(f).rsplit(".", 1)[0] + ".odt")
        files = [saved_name(out, fmt, ext, r["file"]) for r in results if r["formats"].get(fmt, {}).get("save") == 0]
        todo = [f for f in files if not os.path.exists(converted(f))]
        for i in range(0, len(todo), 40):
            office_convert(office, todo[i:i + 40], folder, filters.get(fmt), 600)
        for f in [f for f in files if not os.path.exists(converted(f))]:
            office_convert(office, [f], folder, filters.get(fmt), 90)  # alone, to tell a hang
        for r in results:
            entry = r["formats"].get(fmt)
            if not entry or entry["save"] != 0:
                continue
            odt = converted(saved_name(out, fmt, ext, r["file"]))
            entry["office"] = problems = []
            if not os.path.exists(odt):
                problems.append("LibreOffice cannot open it (or hangs)")
                continue
            main, notes, heads = office_words(odt)
            orig = r["orig"]
            om = [w for w in words(orig.get("M", [])) if not LABEL.match(w)]
            on = [w for w in words(orig.get("F", []) + orig.get("E", [])) if not LABEL.match(w)]
            if fmt == "TXT":
                on = []
            if fmt == "html":
                om, on, main = om + on, [], main + notes
            known = set(om) | set(on)
            main, notes = unglued(main, known), unglued(notes, known)
            lost = list((collections.Counter(om) - collections.Counter(main)).elements())
            added = list((collections.Counter(main) - collections.Counter(om)).elements())
            if lost or added:
                problems.append(f"text: lost {len(lost)} {lost[:8]} added {len(added)} {added[:8]}")
            lost = list((collections.Counter(on) - collections.Counter(notes)).elements())
            if lost:
                problems.append(f"notes: lost {len(lost)} {lost[:8]}")
            if fmt in ("RTF", "DOC", "DOCX"):
                lost = set(words(orig.get("S", []))) - set(heads)
                if lost:
                    problems.append(f"headers: lost {sorted(lost)[:8]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--office", action="store_true")
    parser.add_argument("inputs", nargs="+")
    a = parser.parse_args()
    if not os.access(DOCDUMP, os.X_OK):
        sys.exit(f"save_sweep: no docdump at {DOCDUMP}")
    os.makedirs(a.out, exist_ok=True)
    for fmt, _ in FORMATS:
        os.makedirs(os.path.join(a.out, fmt), exist_ok=True)
    files = []
    for item in a.inputs:
        if os.path.isdir(item):
            for root, _, names in sorted(os.walk(item)):
                files += [os.path.join(root, n) for n in sorted(names) if n.rsplit(".", 1)[-1].lower() in INPUTS]
        else:
            files.append(item)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda f: sweep_one(f, a.out), files))
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if a.office and office:
        office_check(results, a.out, office)
    elif a.office:
        print("save_sweep: LibreOffice is not installed; its check is left out")
    with open(os.path.join(a.out, "results.json"), "w") as f:
        json.dump(results, f, indent=1, ensure_ascii=False)
    opened = [r for r in results if r["open"].startswith("ok")]
    print(f"{len(files)} files, {len(files) - len(opened)} not opened")
    for r in results:
        if not r["open"].startswith("ok"):
            print(f"  not opened: {r['file']}: {r['open']}")
    for fmt, _ in FORMATS:
        entries = [r["formats"][fmt] for r in opened if fmt in r["formats"]]
        same = sum(1 for e in entries if not e["problems"])
        kept = sum(1 for e in entries if not any("words lost" in p or "failed" in p or "cannot" in p
                                                  for p in e["problems"]))
        line = f"{fmt:5s} {len(entries)} round trips, {same} alike, {kept} keep every word"
        if a.office and office:
            line += f", {sum(1 for e in entries if 'office' in e and not e['office'])} read alike by LibreOffice"
        print(line)
    for r in opened:
        for fmt, e in r["formats"].items():
            for p in e["problems"] + [f"LibreOffice {p}" for p in e.get("office", [])]:
                print(f"  {fmt:5s} {r['file']}: {p[:220]}")


if __name__ == "__main__":
    main()
