#!/usr/bin/env python3
"""Writes the templates and the Clip Library the installer carries, under
resources/installer/payload/.  Every text and picture is made here; run it
again after changing it and commit what it writes.

Usage: tools/resgen/make_payload.py [payload folder]
"""
import math
import os
import struct
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "installer", "payload")


def write(relative, data):
    path = os.path.join(ROOT, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("cp1252")
    with open(path, "wb") as f:
        f.write(data)


# --- RTF --------------------------------------------------------------------

HEAD = (r"{\rtf1\ansi\ansicpg1252\deff0"
        r"{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss\fcharset0 Arial;}"
        r"{\f2\fmodern\fcharset0 Courier New;}}"
        r"{\colortbl;\red0\green0\blue0;\red31\green56\blue100;\red128\green128\blue128;\red217\green226\blue243;}"
        r"{\stylesheet{\s0\f0\fs24 Normal;}{\s1\sb240\sa120\keepn\f1\fs32\b\cf2 heading 1;}"
        r"{\s2\sb200\sa80\keepn\f1\fs26\b\cf2 heading 2;}{\s3\sb120\sa60\keepn\f1\fs24\b\i heading 3;}"
        r"{\s10\tqr\tldot\tx8640\sa60\f0\fs24 toc 1;}{\s11\li360\tqr\tldot\tx8640\sa40\f0\fs22 toc 2;}"
        r"{\s12\li720\tqr\tldot\tx8640\f0\fs20\i toc 3;}}"
        "\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\widowctrl\n")


def esc(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\t":
            out.append("\\tab ")
        elif ord(ch) > 127:
            try:
                out.append("\\'%02x" % ch.encode("cp1252")[0])
            except UnicodeEncodeError:
                out.append("\\u%d?" % (ord(ch) if ord(ch) < 32768 else ord(ch) - 65536))
        else:
            out.append(ch)
    return "".join(out)


def para(text, fmt=r"\f0\fs24", pard=""):
    return "\\pard\\plain" + pard + fmt + " " + esc(text) + "\\par\n"


def rtf(body):
    return HEAD + body + "}\n"


def heading(text, level=1):
    fmt = {1: r"\s1\sb240\sa120\keepn\f1\fs32\b\cf2", 2: r"\s2\sb200\sa80\keepn\f1\fs26\b\cf2",
           3: r"\s3\sb120\sa60\keepn\f1\fs24\b\i"}[level]
    return "\\pard\\plain" + fmt + " " + esc(text) + "\\par\n"


def field(instruction, result):
    return r"{\field{\*\fldinst " + instruction + r"}{\fldrslt " + esc(result) + "}}"


def letter(title, lines):
    body = para("[Your Name]", r"\f1\fs28\b\cf2", r"\qr")
    body += para("[Street Address]", r"\f1\fs20", r"\qr")
    body += para("[City, Postal Code]", r"\f1\fs20", r"\qr")
    body += para("[Telephone] \u2022 [E-mail]", r"\f1\fs20", r"\qr\sa480")
    body += "\\pard\\plain\\f0\\fs24\\sa240 " + field(r" DATE \\@ \"MMMM d, yyyy\" ", "January 1, 2026") + "\\par\n"
    for name in ["[Recipient Name]", "[Title]", "[Company]", "[Street Address]", "[City, Postal Code]"]:
        body += para(name)
    body += para("", r"\f0\fs24")
    for i, line in enumerate(lines):
        body += para(line, r"\f0\fs24", r"\sa200" if i else r"\sa240")
    return rtf(body)


def memo(title, rows, paragraphs):
    body = para(title, r"\f1\fs48\b\cf2", r"\sa360\brdrb\brdrs\brdrw20\brsp60")
    for label, value in rows:
        body += "\\pard\\plain\\tx1440\\sa60\\f1\\fs22 {\\b " + esc(label) + ":}\\tab " + esc(value) + "\\par\n"
    body += "\\pard\\plain\\sa240\\brdrb\\brdrs\\brdrw10\\f1\\fs8 \\par\n"
    for text in paragraphs:
        body += para(text, r"\f0\fs24", r"\sa160")
    return rtf(body)


def story(title, byline, paragraphs, first_line=True):
    body = para(title, r"\f0\fs40\b", r"\qc\sb1440\sa240")
    body += para(byline, r"\f0\fs24\i", r"\qc\sa720")
    indent = r"\fi360\sl480\slmult1" if first_line else r"\sl360\slmult1\sa120"
    for text in paragraphs:
        body += para(text, r"\f0\fs24", indent)
    return rtf(body)


def contents(title, entries, fmt_title):
    body = para(title, fmt_title, r"\sa360")
    for level, text, page in entries:
        style = {1: r"\s10\tqr\tldot\tx8640\sa60\f0\fs24\b", 2: r"\s11\li360\tqr\tldot\tx8640\sa40\f0\fs22",
                 3: r"\s12\li720\tqr\tldot\tx8640\f0\fs20\i"}[level]
        body += "\\pard\\plain" + style + " " + esc(text) + "\\tab " + str(page) + "\\par\n"
    return rtf(body)


def table(rows, widths, header=True, shade=True, borders=True):
    body = ""
    for r, row in enumerate(rows):
        body += "\\trowd\\trgaph108\\trleft0"
        if r == 0 and header:
            body += "\\trhdr"
        x = 0
        for w in widths:
            x += w
            if borders:
                body += r"\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10"
            if shade and r == 0 and header:
                body += r"\clcbpat4"
            body += "\\cellx%d" % x
        body += "\n"
        for cell in row:
            bold = "\\b" if r == 0 and header else ""
            body += "\\pard\\plain\\intbl\\f1\\fs20" + bold + " " + esc(cell) + "\\cell\n"
        body += "\\row\n"
    return rtf(body + "\\pard\\plain\\f0\\fs24\\par\n")


def header_footer(kind, text, right=None, border=True):
    part = "\\header" if kind == "header" else "\\footer"
    line = r"\brdrb\brdrs\brdrw10\brsp40" if kind == "header" else r"\brdrt\brdrs\brdrw10\brsp40"
    content = esc(text)
    if right is not None:
        content += "\\tab " + right
    inner = "\\pard\\plain\\tqr\\tx9360" + (line if border else "") + "\\f1\\fs18\\cf3 " + content + "\\par"
    body = "{" + part + " " + inner + "}\n"
    body += para("The " + kind + " above is shown at the " + ("top" if kind == "header" else "bottom") +
                 " of every page.")
    return rtf(body)


PAGE = field(" PAGE ", "1")
PAGES = field(" NUMPAGES ", "1")
DATE = field(r" DATE \\@ \"d MMMM yyyy\" ", "1 January 2026")


def templates():
    write("Templates/Letters/Business Letter.rtf", letter("Business Letter", [
        "Dear [Recipient Name]:",
        "Thank you for your letter of [date]. I am writing to confirm the points we discussed and to set out "
        "the next steps.",
        "First, [state the main point of the letter in one or two sentences]. Second, [add any details the "
        "reader needs to act on it].",
        "Please contact me if you have any questions. I look forward to hearing from you.",
        "Sincerely,", "", "", "[Your Name]", "[Your Title]"]))
    write("Templates/Letters/Personal Letter.rtf", letter("Personal Letter", [
        "Dear [Name],",
        "It was wonderful to hear from you. So much has happened since we last wrote that I hardly know where "
        "to begin.",
        "[Write your news here: family, work, travels and plans.]",
        "Do write back soon and tell me how you are.",
        "With love,", "", "[Your Name]"]))
    write("Templates/Letters/Cover Letter.rtf", letter("Cover Letter", [
        "Dear [Hiring Manager]:",
        "I am applying for the position of [job title] advertised on [where you saw it]. My experience in "
        "[field] matches the skills you describe.",
        "In my current role at [company] I [describe an achievement with a result you can measure].",
        "I would welcome the chance to discuss how I could contribute to your team. Thank you for your time "
        "and consideration.",
        "Yours sincerely,", "", "", "[Your Name]"]))
    write("Templates/Letters/Thank You Letter.rtf", letter("Thank You Letter", [
        "Dear [Name],",
        "Thank you so much for [the gift, the help or the occasion]. It meant a great deal to me.",
        "[Say in a sentence or two what you enjoyed or how it helped.]",
        "With warm thanks,", "", "[Your Name]"]))

    rows = [("To", "[Names]"), ("From", "[Your Name]"), ("CC", "[Names]"), ("Date", "[Date]"),
            ("Subject", "[Subject]")]
    write("Templates/Memos/Internal Memo.rtf", memo("Memo", rows, [
        "[Begin with the purpose of the memo in one sentence.]",
        "[Give the background and the facts the readers need.]",
        "[End with what you ask the readers to do, and by when.]"]))
    write("Templates/Memos/Meeting Notice.rtf", memo("Meeting Notice", [
        ("To", "[Team]"), ("From", "[Your Name]"), ("Date", "[Date]"), ("Place", "[Room or address]"),
        ("Time", "[Start] to [End]")], [
        "Agenda:", "1.\tWelcome and minutes of the last meeting", "2.\t[First item]", "3.\t[Second item]",
        "4.\tAny other business", "Please send any further items to me before the meeting."]))
    write("Templates/Memos/Short Memo.rtf", memo("Note", [("To", "[Name]"), ("From", "[Your Name]"),
                                                         ("Date", "[Date]")], ["[Your message.]"]))
    write("Templates/Memos/Status Report.rtf", memo("Status Report", [
        ("Project", "[Project name]"), ("Period", "[From] to [To]"), ("Prepared by", "[Your Name]")], [
        "Done this period: [what was finished].",
        "Planned for the next period: [what comes next].",
        "Risks and issues: [anything that may delay the work, and what is being done about it]."]))

    write("Templates/Stories/Short Story.rtf", story("[Title]", "by [Author]", [
        "The first line of a story should make the reader want the second. Replace this paragraph with "
        "yours.",
        "Keep paragraphs short while the scene moves quickly, and longer where the reader should linger.",
        "[Continue your story here.]"]))
    write("Templates/Stories/Novel Chapter.rtf", story("Chapter [Number]", "[Chapter Title]", [
        "[Open the chapter where the last one left a question unanswered.]",
        "[Continue the chapter here.]"]))
    write("Templates/Stories/Manuscript.rtf", story("[Title]", "[Author] \u2022 [Word count] words", [
        "[Manuscripts are set double-spaced with the first line of every paragraph indented. Begin the "
        "text here.]"]))
    write("Templates/Stories/Children's Story.rtf", rtf(
        para("[Title]", r"\f1\fs56\b\cf2", r"\qc\sb720\sa480") +
        para("Once upon a time, [a character] lived in [a place].", r"\f1\fs32", r"\qc\sa360\sl480\slmult1") +
        para("Every day, [something happened].", r"\f1\fs32", r"\qc\sa360\sl480\slmult1") +
        para("Until one day...", r"\f1\fs32\i", r"\qc\sa360\sl480\slmult1") +
        para("The End", r"\f1\fs40\b", r"\qc\sb720")))

    entries = [(1, "Introduction", 1), (2, "Purpose", 1), (2, "Scope", 2), (1, "Background", 3),
               (2, "History", 3), (3, "Early work", 4), (3, "Recent work", 5), (1, "Results", 7),
               (1, "Conclusions", 9), (1, "Index", 11)]
    write("Templates/TOCs/Classic Contents.rtf", contents("Contents", entries, r"\f0\fs36\b\qc"))
    write("Templates/TOCs/Modern Contents.rtf", contents("Table of Contents", entries, r"\f1\fs40\cf2"))
    write("Templates/TOCs/Report Contents.rtf", contents("Report Contents", [
        (1, "Summary", 1), (1, "1. Findings", 2), (2, "1.1 Sales", 2), (2, "1.2 Costs", 3),
        (1, "2. Recommendations", 4), (1, "Appendix A: Figures", 6)], r"\f1\fs32\b"))
    write("Templates/TOCs/Book Contents.rtf", contents("Contents", [
        (1, "Prologue", 1), (1, "Part One", 5), (2, "Chapter 1: [Title]", 7), (2, "Chapter 2: [Title]", 21),
        (1, "Part Two", 37), (2, "Chapter 3: [Title]", 39), (1, "Epilogue", 55)], r"\f0\fs44\i\qc"))


# --- Clips -----------------------------------------------------------------

def text_clip(relative, text):
    write(relative, text.replace("\n", "\r\n"))


def clips():
    closings_txt = ["Best regards,", "Kind regards,", "Sincerely,", "Yours faithfully,", "Yours truly,",
                    "With thanks,", "Warm wishes,", "All the best,"]
    for c in closings_txt:
        text_clip("Clip Library/Closings/" + c.rstrip(",") + ".txt", c + "\n\n\n[Your Name]\n")
    for name, block in [("Signature Block", ["Sincerely,", "", "", "[Your Name]", "[Title]", "[Company]"]),
                        ("Signature With Contact", ["Kind regards,", "", "[Your Name]",
                                                    "[Telephone] \u2022 [E-mail]"]),
                        ("Enclosures", ["Sincerely,", "", "", "[Your Name]", "", "Enclosures: [number]"]),
                        ("Copy To", ["Yours truly,", "", "", "[Your Name]", "", "cc: [Names]"])]:
        body = ""
        for i, line in enumerate(block):
            body += para(line, r"\f0\fs24\b" if i == 3 else r"\f0\fs24")
        write("Clip Library/Closings/" + name + ".rtf", rtf(body))

    hf = [("Page Number Centered", "footer", "Page " + PAGE, None),
          ("Page X of Y", "footer", "Page " + PAGE + " of " + PAGES, None),
          ("Title and Page", "header", "[Document Title]", PAGE),
          ("Title and Date", "header", "[Document Title]", DATE),
          ("Company and Page", "footer", "[Company Name]", "Page " + PAGE),
          ("Confidential", "footer", "CONFIDENTIAL", PAGE),
          ("Draft", "header", "DRAFT \u2013 not for distribution", DATE),
          ("Author and Title", "header", "[Author]", "[Title]"),
          ("Chapter Heading", "header", "Chapter [Number]: [Title]", None),
          ("Simple Line", "footer", "", None)]
    for name, kind, text, right in hf:
        # The fields are RTF already: write them through unescaped.
        part = "\\header" if kind == "header" else "\\footer"
        line = r"\brdrb\brdrs\brdrw10\brsp40" if kind == "header" else r"\brdrt\brdrs\brdrw10\brsp40"
        align = r"\qc" if right is None else r"\tqr\tx9360"
        content = text if "\\field" in text else esc(text)
        if right is not None:
            content += "\\tab " + (right if "\\field" in right else esc(right))
        body = "{" + part + " \\pard\\plain" + align + line + "\\f1\\fs18\\cf3 " + content + "\\par}\n"
        body += para(name + ": a " + kind + " for every page.")
        write("Clip Library/Headers & Footers/" + name + ".rtf", rtf(body))

    salutations = ["Dear Sir or Madam", "Dear Sir", "Dear Madam", "Dear [Name]", "Dear Mr. [Name]",
                   "Dear Ms. [Name]", "Dear Dr. [Name]", "Dear Colleagues", "Dear Friends", "Hello [Name]",
                   "To Whom It May Concern", "Ladies and Gentlemen"]
    for s in salutations:
        name = s.replace("[Name]", "Name").replace(".", "")
        text_clip("Clip Library/Salutations/" + name + ".txt", s + (":" if s.startswith("To") or
                                                                    s.startswith("Ladies") else ",") + "\n")

    tables = [("Two Columns", [["Item", "Description"], ["", ""], ["", ""]], [2600, 6760], True, True, True),
              ("Three Columns", [["Name", "Role", "Telephone"], ["", "", ""], ["", "", ""]],
               [3120, 3120, 3120], True, True, True),
              ("Price List", [["Product", "Unit", "Price"], ["[Product]", "each", "0.00"],
                              ["[Product]", "box of 10", "0.00"]], [4680, 2340, 2340], True, True, True),
              ("Invoice Lines", [["Qty", "Description", "Unit price", "Amount"], ["1", "", "", ""],
                                 ["", "", "Total", ""]], [1000, 4360, 2000, 2000], True, True, True),
              ("Weekly Schedule", [["", "Mon", "Tue", "Wed", "Thu", "Fri"], ["Morning", "", "", "", "", ""],
                                   ["Afternoon", "", "", "", "", ""]], [1560] * 6, True, True, True),
              ("Contact List", [["Name", "E-mail", "Telephone"], ["", "", ""], ["", "", ""], ["", "", ""]],
               [3120, 3720, 2520], True, True, True),
              ("To Do", [["Done", "Task", "Due"], ["\u2610", "", ""], ["\u2610", "", ""]],
               [900, 6460, 2000], True, True, True),
              ("Meeting Minutes", [["Topic", "Decision", "Owner"], ["", "", ""]], [3120, 4160, 2080],
               True, True, True),
              ("Budget", [["Category", "Planned", "Actual", "Difference"], ["", "", "", ""],
                          ["Total", "", "", ""]], [3360, 2000, 2000, 2000], True, True, True),
              ("Plain Grid", [["[Text]", "[Text]", "[Text]"], ["", "", ""], ["", "", ""]], [3120] * 3, False, False, True),
              ("Borderless Layout", [["[Left text]", "[Right text]"]], [4680, 4680], False, False, False),
              ("Address Label", [["[Name]"], ["[Street Address]"], ["[City, Postal Code]"]], [4320],
               False, False, True)]
    for name, rows, widths, header, shade, borders in tables:
        write("Clip Library/Tables/" + name + ".rtf", table(rows, widths, header, shade, borders))

    bullets()
    lines()
    signs()


# --- Pictures ---------------------------------------------------------------

def png(width, height, pixels):
    """pixels: rows of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def gif(width, height, pixels):
    """pixels: rows of (r, g, b, a); alpha below 128 is transparent."""
    palette = [(255, 255, 255)]
    index_of = {}
    indices = []
    for row in pixels:
        for r, g, b, a in row:
            if a < 128:
                indices.append(0)
                continue
            key = (r >> 2 << 2, g >> 2 << 2, b >> 2 << 2)
            if key not in index_of:
                if len(palette) < 256:
                    index_of[key] = len(palette)
                    palette.append(key)
                else:
                    index_of[key] = min(range(1, 256), key=lambda i: sum((palette[i][k] - key[k]) ** 2
                                                                         for k in range(3)))
            indices.append(index_of[key])
    bits = max(2, math.ceil(math.log2(len(palette))))
    while len(palette) < (1 << bits):
        palette.append((0, 0, 0))
    # LZW, the code table restarted whenever it is full.
    clear, end = 1 << bits, (1 << bits) + 1
    out, acc, nbits = bytearray(), 0, 0
    size = bits + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table, next_code = {}, end + 1
    emit(clear)
    current = (indices[0],)
    for value in indices[1:]:
        candidate = current + (value,)
        if candidate in table or len(candidate) == 1:
            current = candidate
            continue
        emit(table[current] if len(current) > 1 else current[0])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code - 1 == (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table, next_code, size = {}, end + 1, bits + 1
        current = (value,)
    emit(table[current] if len(current) > 1 else current[0])
    emit(end)
    if nbits:
        out.append(acc & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0) +
            bytes(c for p in palette for c in p) +
            b"\x21\xF9\x04\x01\x00\x00\x00\x00" +
            b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes([bits]) + blocks + b"\x00\x3B")


def draw(width, height, shader, samples=3):
    """shader(x, y) -> (r, g, b) or None, sampled on a grid for smooth edges."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = shader(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples)
                    if c:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            if hits:
                row.append(tuple(acc[k] // hits for k in range(3)) + (255 * hits // (samples * samples),))
            else:
                row.append((255, 255, 255, 0))
        rows.append(row)
    return rows


def shade(color, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in color)


def polygon_inside(points, x, y):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def star_points(cx, cy, outer, inner, n=5, turn=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def bullets():
    s = 16
    c = s / 2

    def ball(color):
        def f(x, y):
            d = math.hypot(x - c, y - c)
            if d > 6.5:
                return None
            light = 1.35 - math.hypot(x - c + 2, y - c + 2) / 9
            return shade(color, light)
        return f

    def square(color):
        return lambda x, y: shade(color, 1.2 - (x + y) / 40) if 3 <= x <= 13 and 3 <= y <= 13 else None

    def diamond(color):
        return lambda x, y: color if abs(x - c) + abs(y - c) <= 6.5 else None

    def star(color):
        pts = star_points(c, c + 0.5, 7.5, 3.2)
        return lambda x, y: color if polygon_inside(pts, x, y) else None

    def arrow(color):
        pts = [(3, 6), (8, 6), (8, 2.5), (13.5, 8), (8, 13.5), (8, 10), (3, 10)]
        return lambda x, y: color if polygon_inside(pts, x, y) else None

    def check(color):
        def f(x, y):
            d1 = abs((y - 8.5) - (x - 3)) / math.sqrt(2) if 3 <= x <= 7 else 9
            d2 = abs((y - 12.5) + (x - 7)) / math.sqrt(2) if 7 <= x <= 13.5 else 9
            return color if min(d1, d2) < 1.4 else None
        return f

    def ring(color):
        return lambda x, y: color if 3.5 <= math.hypot(x - c, y - c) <= 6.5 else None

    def triangle(color):
        pts = [(4, 3), (13, 8), (4, 13)]
        return lambda x, y: color if polygon_inside(pts, x, y) else None

    shapes = [("Blue Ball", ball((40, 90, 200)), "png"), ("Red Ball", ball((200, 40, 40)), "png"),
              ("Green Ball", ball((40, 150, 60)), "png"), ("Gold Ball", ball((220, 170, 30)), "gif"),
              ("Navy Square", square((30, 50, 110)), "png"), ("Orange Square", square((235, 120, 20)), "gif"),
              ("Teal Diamond", diamond((20, 140, 140)), "png"), ("Purple Diamond", diamond((120, 50, 150)), "gif"),
              ("Yellow Star", star((240, 190, 20)), "png"), ("Blue Star", star((50, 90, 210)), "gif"),
              ("Green Arrow", arrow((40, 140, 60)), "png"), ("Grey Arrow", arrow((100, 100, 100)), "gif"),
              ("Green Check", check((30, 140, 50)), "png"), ("Black Check", check((20, 20, 20)), "gif"),
              ("Blue Ring", ring((40, 90, 200)), "png"), ("Red Triangle", triangle((190, 40, 40)), "gif")]
    for name, shader, kind in shapes:
        pixels = draw(s, s, shader)
        write("Clip Library/Images/Bullets/" + name + "." + kind,
              png(s, s, pixels) if kind == "png" else gif(s, s, pixels))


def lines():
    w, h = 480, 8

    def solid(color, top, bottom):
        return lambda x, y: color if top <= y < bottom else None

    def double(color):
        return lambda x, y: color if 1 <= y < 3 or 5 <= y < 7 else None

    def dotted(color):
        return lambda x, y: color if math.hypot((x % 12) - 6, y - 4) <= 2.5 else None

    def dashed(color):
        return lambda x, y: color if 3 <= y < 5 and (x % 20) < 12 else None

    def gradient(a, b):
        def f(x, y):
            if not 2 <= y < 6:
                return None
            t = 1 - abs(x - w / 2) / (w / 2)
            return tuple(int(a[k] + (b[k] - a[k]) * t) for k in range(3))
        return f

    def wave(color):
        return lambda x, y: color if abs(y - (4 + 2.5 * math.sin(x / 8))) < 1.1 else None

    def diamonds(color):
        return lambda x, y: color if abs((x % 16) - 8) / 2 + abs(y - 4) <= 3 else None

    items = [("Thin Black", solid((0, 0, 0), 3.5, 4.5), "png"), ("Thick Navy", solid((31, 56, 100), 1, 7), "png"),
             ("Double Grey", double((110, 110, 110)), "gif"), ("Dotted Blue", dotted((40, 90, 200)), "png"),
             ("Dashed Red", dashed((190, 40, 40)), "gif"), ("Fading Blue", gradient((255, 255, 255), (40, 90, 200)),
                                                            "png"),
             ("Fading Gold", gradient((255, 255, 255), (200, 150, 20)), "png"), ("Wave Teal", wave((20, 140, 140)),
                                                                                 "png"),
             ("Diamond Chain", diamonds((120, 50, 150)), "gif"), ("Green Rule", solid((40, 140, 60), 2, 6), "gif")]
    for name, shader, kind in items:
        pixels = draw(w, h, shader, samples=2)
        write("Clip Library/Images/Lines/" + name + "." + kind,
              png(w, h, pixels) if kind == "png" else gif(w, h, pixels))


def signs():
    s = 48
    c = s / 2

    def octagon(x, y):
        pts = [(c + 22 * math.cos(math.pi / 8 + i * math.pi / 4), c + 22 * math.sin(math.pi / 8 + i * math.pi / 4))
               for i in range(8)]
        if not polygon_inside(pts, x, y):
            return None
        inner = [(c + 19 * math.cos(math.pi / 8 + i * math.pi / 4), c + 19 * math.sin(math.pi / 8 + i * math.pi / 4))
                 for i in range(8)]
        if not polygon_inside(inner, x, y):
            return (255, 255, 255)
        if 12 <= x <= 36 and 21 <= y <= 27:
            return (255, 255, 255)
        return (200, 30, 30)

    def warning(x, y):
        outer = [(c, 3), (45, 43), (3, 43)]
        if not polygon_inside(outer, x, y):
            return None
        inner = [(c, 10), (39.5, 39.5), (8.5, 39.5)]
        if not polygon_inside(inner, x, y):
            return (200, 30, 30)
        if (22 <= x <= 26 and 17 <= y <= 31) or math.hypot(x - c, y - 35) <= 2.2:
            return (20, 20, 20)
        return (255, 215, 40)

    def info(x, y):
        if math.hypot(x - c, y - c) > 22:
            return None
        if math.hypot(x - c, y - 13) <= 3 or (21 <= x <= 27 and 20 <= y <= 37):
            return (255, 255, 255)
        return (30, 90, 190)

    def round_with(mark, color):
        def f(x, y):
            if math.hypot(x - c, y - c) > 22:
                return None
            return (255, 255, 255) if mark(x, y) else color
        return f

    def tick(x, y):
        d1 = abs((y - 25) - (x - 12)) / math.sqrt(2) if 12 <= x <= 21 else 99
        d2 = abs((y - 34) + (x - 21)) / math.sqrt(2) if 21 <= x <= 36 else 99
        return min(d1, d2) < 3.2

    def cross(x, y):
        return (abs((x - c) - (y - c)) < 4.5 or abs((x - c) + (y - c)) < 4.5) and abs(x - c) < 12 and abs(y - c) < 12

    def plus(x, y):
        return (abs(x - c) < 3.5 and abs(y - c) < 13) or (abs(y - c) < 3.5 and abs(x - c) < 13)

    def right_arrow(x, y):
        return polygon_inside([(10, 20), (26, 20), (26, 12), (38, 24), (26, 36), (26, 28), (10, 28)], x, y)

    def question(x, y):
        d = math.hypot(x - c, y - 18)
        arc = 5 <= d <= 10 and not (y > 18 and x < c)
        stem = 21 <= x <= 27 and 22 <= y <= 30 and x >= 21
        dot = math.hypot(x - c, y - 36) <= 3
        return arc or stem or dot

    def star_sign(x, y):
        pts = star_points(c, c + 1.5, 23, 10)
        return (240, 190, 20) if polygon_inside(pts, x, y) else None

    def no_entry(x, y):
        if math.hypot(x - c, y - c) > 22:
            return None
        return (255, 255, 255) if abs(y - c) < 4.5 and abs(x - c) < 15 else (200, 30, 30)

    items = [("Stop", octagon), ("Warning", warning), ("Information", info),
             ("Done", round_with(tick, (30, 140, 50))), ("Cancelled", round_with(cross, (200, 30, 30))),
             ("Add", round_with(plus, (30, 90, 190))), ("Next", round_with(right_arrow, (31, 56, 100))),
             ("Question", round_with(question, (120, 50, 150))), ("Star", star_sign), ("No Entry", no_entry)]
    for name, shader in items:
        write("Clip Library/Images/Signs/" + name + ".png", png(s, s, draw(s, s, shader)))


if __name__ == "__main__":
    templates()
    clips()
