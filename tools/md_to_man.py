#!/usr/bin/env python3
"""Writes a manual page from one of the project's Markdown documents.

    tools/md_to_man.py IN.md OUT.N NAME SECTION DATE FOOTER SUMMARY [SEE-ALSO...]

The page desk16-script(5) is made this way from docs/headless-scripts.md at build
time, so that the two say the same; SEE-ALSO pages are given as "desk16(1)". The Markdown is the plain subset the docs
use: '#' headings, paragraphs, '-' and '1.' lists with indented continuation
lines, four-space code blocks, tables (each row an entry, its first cell the
tag), and `code`, **strong**, *emphasis* and [links](target) inline. The
document's own title is replaced by the page's NAME section, and what comes
before its first '##' heading is the DESCRIPTION.
"""

import re
import sys

INLINE = re.compile(r"`([^`]+)`|\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*|\[([^\]]+)\]\(([^)]+)\)")


def escape(text, code=False):
    """Roff for plain text: backslashes kept, non-ASCII as named glyphs, and a
    minus that starts a word (or every one, in code) as a minus sign."""
    out = []
    for i, c in enumerate(text):
        if c == "\\":
            out.append("\\e")
        elif c == "-" and (code or i == 0 or text[i - 1] in " ([|/-"):
            out.append("\\-")
        elif ord(c) > 127:
            out.append("\\[u%04X]" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def inline(text):
    out, at = [], 0
    for m in INLINE.finditer(text):
        out.append(escape(text[at:m.start()]))
        code, strong, emphasis, label, target = m.groups()
        if code is not None:
            out.append("\\fB" + escape(code, code=True) + "\\fR")
        elif strong is not None:
            out.append("\\fB" + inline(strong) + "\\fR")
        elif emphasis is not None:
            out.append("\\fI" + inline(emphasis) + "\\fR")
        elif target.startswith(("http://", "https://")):
            out.append(inline(label) + " <" + escape(target) + ">")
        else:
            out.append(inline(label))  # a section or file of the checkout: the words alone
        at = m.end()
    out.append(escape(text[at:]))
    return "".join(out)


def text_line(text):
    """A roff text line; one beginning with a dot or quote would be a request."""
    return ("\\&" + text) if text[:1] in (".", "'") else text


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def convert(lines, name, section, date, footer, summary, see_also=()):
    out = [f'.TH {name.upper()} {section} "{date}" "{footer}" "File Formats"',
           ".SH NAME", text_line(f"{escape(name)} \\- {escape(summary)}"),
           ".SH DESCRIPTION"]
    i, n = 0, len(lines)

    def gather(first, indent):
        """A list item or paragraph: its first line, then the lines that continue it."""
        nonlocal i
        parts = [first]
        while i < n and lines[i].strip() and (
                lines[i].startswith(" " * indent) if indent else
                not re.match(r"(#|- |\d+\. |\||    )", lines[i])):
            parts.append(lines[i].strip())
            i += 1
        return " ".join(parts)

    while i < n:
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("# "):
            i += 1  # the document's title: the page has its own NAME
        elif line.startswith("#"):
            heading = line.lstrip("#").strip()
            level = len(line) - len(line.lstrip("#"))
            out.append((".SH " if level == 2 else ".SS ") + text_line(escape(heading.upper()
                                                                            if level == 2 else heading)))
            i += 1
        elif line.startswith("    "):
            out += [".PP", ".RS 4", ".EX"]
            while i < n and (lines[i].startswith("    ") or not lines[i].strip()):
                if not lines[i].strip() and not (i + 1 < n and lines[i + 1].startswith("    ")):
                    break
                out.append(text_line(escape(lines[i][4:], code=True)))
                i += 1
            out += [".EE", ".RE"]
        elif line.startswith("|"):
            header = cells(line)
            i += 2  # the header and the |---| line under it
            while i < n and lines[i].startswith("|"):
                row = cells(lines[i])
                i += 1
                out += [".TP", text_line(inline(row[0]))]
                rest = [inline(c) for c in row[1:]]
                if len(header) > 2:
                    rest = [f"{inline(h)}: {c}" for h, c in zip(header[1:], row[1:])]
                out.append(text_line("; ".join(rest)))
        elif re.match(r"- |\d+\. ", line):
            m = re.match(r"(- |\d+\. )", line)
            i += 1
            item = gather(line[m.end():].strip(), len(m.group(1)))
            mark = "\\(bu" if m.group(1) == "- " else m.group(1).strip()
            out += [f".IP {mark} 4", text_line(inline(item))]
        else:
            i += 1
            out += [".PP", text_line(inline(gather(line.strip(), 0)))]
    if see_also:
        out += [".SH SEE ALSO", text_line(", ".join(
            "\\fB%s\\fR(%s)" % (escape(page[:page.index("(")]), page[page.index("(") + 1:-1])
            for page in see_also))]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) < 8:
        print("usage: " + __doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    source, target, name, section, date, footer, summary = argv[1:8]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    page = convert(lines, name, section, date, footer, summary, argv[8:])
    with open(target, "w", encoding="ascii") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
