#!/usr/bin/env python3
"""Makes the package's documents from the repository's own texts (standard library only).

    python3 tools/package_docs.py version CHANGELOG.md
    python3 tools/package_docs.py changelog CHANGELOG.md MAINTAINER OUT.gz
    python3 tools/package_docs.py manpage README.md CHANGELOG.md TEMPLATE OUT.gz
    python3 tools/package_docs.py metainfo CHANGELOG.md TEMPLATE OUT.xml

CHANGELOG.md is the one list of versions: `version` prints the package version (the newest
release, with "+unreleased" appended while the Unreleased section lists changes), `changelog`
writes it in Debian's changelog format for a native package, `metainfo` fills the AppStream
release list. The manual page takes its controls, settings and diagnostics from the tables of
README.md's Controls and Settings sections, so a row added there reaches the page; a template
line `@IF <text>@` keeps the lines up to `@ENDIF@` only when the README mentions <text>. The
outputs are gzip files without a time stamp, compressed at the highest level, as Debian wants.
"""

import datetime
import email.utils
import gzip
import html
import os
import re
import sys
import textwrap

UNRELEASED = "Unreleased"
PACKAGE = "umbravault"
WIDTH = 80  # Debian's limit for a changelog line


class Failure(Exception):
    pass


# -- CHANGELOG.md -----------------------------------------------------------------------------


class Release:
    def __init__(self, version, date):
        self.version = version
        self.date = date  # datetime.date, or None for the unreleased changes
        self.items = []  # (group or None, text) in the order written


def read_changelog(path):
    """The sections of CHANGELOG.md, newest first; the unreleased one only when it lists any."""
    releases = []
    current = None
    group = None
    item = None
    heading = re.compile(r"^## (?:(Unreleased)|(\S+) - (\d{4}-\d{2}-\d{2}))\s*$")
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            match = heading.match(line)
            if not match:
                raise Failure("%s:%d: a version heading is '## <version> - <YYYY-MM-DD>' or "
                              "'## Unreleased', not '%s'" % (path, number, line))
            if match.group(1):
                current = Release(UNRELEASED, None)
            else:
                version = match.group(2)
                if not re.fullmatch(r"[0-9][A-Za-z0-9.+~]*", version):
                    raise Failure("%s:%d: '%s' is no Debian native version" %
                                  (path, number, version))
                current = Release(version, datetime.date.fromisoformat(match.group(3)))
            releases.append(current)
            group = item = None
        elif current is None:
            continue
        elif line.startswith("### "):
            group = line[4:].strip()
            item = None
        elif line.startswith("- "):
            item = [group, line[2:].strip()]
            current.items.append(item)
        elif not line.strip():
            item = None
        elif item is not None:
            item[1] += " " + line.strip()
        else:
            item = [group, line.strip()]
            current.items.append(item)
    released = [r for r in releases if r.date is not None]
    if not released:
        raise Failure("%s names no released version" % path)
    if any(r.version == UNRELEASED for r in releases[1:]):
        raise Failure("%s: the Unreleased section comes first" % path)
    versions = [r.version for r in released]
    if len(set(versions)) != len(versions):
        raise Failure("%s names a version twice" % path)
    return [r for r in releases if r.date is not None or r.items]


def package_version(releases):
    newest = next(r for r in releases if r.date is not None)
    if releases[0].date is None:
        return newest.version + "+unreleased"
    return newest.version


def plain_text(markdown):
    """A line of Markdown as plain text: code marks dropped, links as their text."""
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", markdown)
    return re.sub(r"(\*\*|`)", "", text)


def build_time():
    """SOURCE_DATE_EPOCH when set, so a rebuild gives the same files; otherwise now."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    return datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)


def entry_time(release):
    if release.date is None:
        return build_time()
    return datetime.datetime.combine(release.date, datetime.time(12, 0),
                                     datetime.timezone.utc)


def debian_changelog(releases, maintainer):
    if not re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", maintainer):
        raise Failure("the maintainer is 'Name <address>', not '%s'" % maintainer)
    version = package_version(releases)
    out = []
    newer = None
    for release in releases:
        unreleased = release.date is None
        # Each entry must be dated after the one below it: releases of one day are an hour apart.
        when = entry_time(release)
        if newer is not None and when >= newer:
            when = newer - datetime.timedelta(hours=1)
        newer = when
        out.append("%s (%s) %s; urgency=medium" % (PACKAGE, version if unreleased else
                                                   release.version,
                                                   "UNRELEASED" if unreleased else "unstable"))
        out.append("")
        last_group = None
        for group, text in release.items:
            indent, mark = "  ", "* "
            if group is not None:
                if group != last_group:
                    out.extend(textwrap.wrap(group + ":", WIDTH, initial_indent="  * ",
                                             subsequent_indent="    "))
                last_group = group
                indent, mark = "    ", "- "
            out.extend(textwrap.wrap(plain_text(text), WIDTH, initial_indent=indent + mark,
                                     subsequent_indent=indent + "  ", break_on_hyphens=False))
        if not release.items:
            out.append("  * No changes listed.")
        out.append("")
        out.append(" -- %s  %s" % (maintainer,
                                   email.utils.format_datetime(when)))
        out.append("")
    return "\n".join(out)


# -- README.md tables ------------------------------------------------------------------------


def split_row(line):
    cells = re.split(r"(?<!\\)\|", line.strip())
    return [c.strip().replace("\\|", "|") for c in cells[1:-1]]


def readme_section(lines, title):
    """The lines below the heading `title` up to the next heading of its level or higher."""
    for start, line in enumerate(lines):
        match = re.match(r"^(#+) (.*)$", line)
        if match and match.group(2).strip() == title:
            level = len(match.group(1))
            section = []
            for line in lines[start + 1:]:
                match = re.match(r"^(#+) ", line)
                if match and len(match.group(1)) <= level:
                    break
                section.append(line)
            return section
    raise Failure("README.md has no '%s' heading" % title)


def tables(section):
    """(sub-heading or None, header cells, rows of cells) of every table in a section."""
    found = []
    heading = None
    i = 0
    while i < len(section):
        line = section[i]
        match = re.match(r"^#+ (.*)$", line)
        if match:
            heading = match.group(1).strip()
        elif (line.startswith("|") and i + 1 < len(section)
              and re.fullmatch(r"\|(\s*:?-+:?\s*\|)+", section[i + 1].strip())):
            header = split_row(line)
            rows = []
            i += 2
            while i < len(section) and section[i].startswith("|"):
                row = split_row(section[i])
                if len(row) != len(header):
                    raise Failure("README.md: a row of %d cells under a header of %d: %s" %
                                  (len(row), len(header), section[i]))
                rows.append(row)
                i += 1
            found.append((heading, header, rows))
            continue
        i += 1
    return found


# -- manual page -----------------------------------------------------------------------------

# Characters the page's text may hold, as groff names them, so no output device lacks one.
GROFF_NAMES = {"µ": r"\(mc", "°": r"\(de", "…": "...", "–": r"\(en", "—": r"\(em",
               "×": r"\(mu", "π": r"\(*p", "’": "'", "“": r"\(lq", "”": r"\(rq", "≤": r"\(<=",
               "≥": r"\(>="}


def roff_plain(text):
    text = text.replace("\\", r"\e")
    out = []
    for ch in text:
        if ch in GROFF_NAMES:
            out.append(GROFF_NAMES[ch])
        elif ord(ch) > 126:
            out.append(r"\[u%04X]" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def roff(markdown):
    """One line of Markdown as roff text: code and strong in bold, links as their text."""
    markdown = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", markdown)
    out = []
    for index, part in enumerate(re.split(r"`", markdown)):
        if index % 2:
            # \% keeps a path or command in one piece at the line's end
            out.append(r"\fB\%" + roff_plain(part).replace("-", r"\-") + r"\fR")
        else:
            part = roff_plain(part)
            out.append(re.sub(r"\*\*(.+?)\*\*", r"\\fB\1\\fR", part))
    text = "".join(out)
    if text.startswith((".", "'")):
        text = r"\&" + text
    return text


def tagged(tag, body):
    return [".TP", tag, body]


def gamepad_sections(lines):
    """Sections about the gamepad outside the Controls section, each as (heading, lines)."""
    titles = []
    for line in lines:
        match = re.match(r"^#+ (.*)$", line)
        if match and "gamepad" in match.group(1).lower():
            titles.append(match.group(1).strip())
    return [(title, readme_section(lines, title)) for title in titles]


def controls_page(readme):
    section = readme_section(readme, "Controls")
    found = tables(section)
    nested = {heading for heading, _, _ in found}
    for title, lines in gamepad_sections(readme):
        if title not in nested:
            found.extend((title if heading is None else heading, header, rows)
                         for heading, header, rows in tables(lines))
    out = []
    if not found:
        raise Failure("README.md's Controls section holds no table")
    last_heading = None
    for heading, header, rows in found:
        if heading and heading != last_heading:
            out.append(".SS " + roff(heading))
        last_heading = heading
        for row in rows:
            out.extend(tagged(r"\fB" + roff(row[0]) + r"\fR",
                              "; ".join(roff(cell) for cell in row[1:])))
    return out


def settings_page(section):
    found = [t for t in tables(section) if [c.lower() for c in t[1]] ==
             ["section", "key", "default", "meaning"]]
    if not found:
        raise Failure("README.md's Settings section needs a table headed "
                      "| Section | Key | Default | Meaning |")
    out = []
    for section_name, keys, default, meaning in (row for t in found for row in t[2]):
        tag = r"\fB[%s]\fR %s" % (roff(section_name),
                                   ", ".join(r"\fB%s\fR" % roff(k.strip())
                                             for k in keys.split(",")))
        out.extend(tagged(tag, roff(meaning)))
        out.extend([".br", "Default: %s." % roff(default.strip("()"))])
    return out


def diagnostics_page(section):
    out = []
    for _, header, rows in tables(section):
        if [c.lower() for c in header] == ["line", "when"]:
            for line, when in rows:
                # a whole line as printed, left-aligned so its words keep single spaces
                out.extend([".PP", ".na", roff(line), ".ad", ".RS",
                            roff(when[0].upper() + when[1:]) + ".", ".RE"])
    return out


def manual_page(readme_path, releases, template_path):
    with open(readme_path, encoding="utf-8") as f:
        readme_text = f.read()
    readme = readme_text.splitlines()
    settings = readme_section(readme, "Settings")
    blocks = {"@CONTROLS@": controls_page(readme),
              "@SETTINGS@": settings_page(settings),
              "@DIAGNOSTICS@": diagnostics_page(settings)}
    top = releases[0]
    with open(template_path, encoding="utf-8") as f:
        template = f.read().splitlines()
    out = []
    keep = [True]
    for line in template:
        condition = re.fullmatch(r"@IF (.+)@", line)
        if condition:
            keep.append(keep[-1] and condition.group(1) in readme_text)
        elif line == "@ENDIF@":
            if len(keep) == 1:
                raise Failure("%s: @ENDIF@ without @IF@" % template_path)
            keep.pop()
        elif not keep[-1]:
            continue
        elif line in blocks:
            out.extend(blocks[line])
        else:
            out.append(line.replace("@VERSION@", package_version(releases))
                       .replace("@DATE@", entry_time(top).date().isoformat()))
    if len(keep) != 1:
        raise Failure("%s: @IF@ without @ENDIF@" % template_path)
    return "\n".join(out) + "\n"


# -- AppStream release list ------------------------------------------------------------------


def metainfo(releases, template_path):
    out = ["  <releases>"]
    for release in releases:
        if release.date is None:
            continue
        out.append('    <release version="%s" date="%s">' %
                   (release.version, release.date.isoformat()))
        out.append("      <description>")
        out.append("        <ul>")
        for _, text in release.items:
            out.append("          <li>%s</li>" % html.escape(plain_text(text), quote=False))
        out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    out.append("  </releases>")
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    if template.count("  @RELEASES@\n") != 1:
        raise Failure("%s needs one '  @RELEASES@' line" % template_path)
    return template.replace("  @RELEASES@\n", "\n".join(out) + "\n")


# -- output ----------------------------------------------------------------------------------


def write(path, text, compressed):
    data = text.encode("utf-8")
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        if compressed:
            # no file name and time 0 in the gzip header: the same bytes on every build
            with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9,
                               mtime=0) as z:
                z.write(data)
        else:
            f.write(data)
    os.replace(temporary, path)


def main(argv):
    commands = {"version": 1, "changelog": 3, "manpage": 4, "metainfo": 3}
    if len(argv) < 2 or argv[1] not in commands or len(argv) != commands[argv[1]] + 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    command, args = argv[1], argv[2:]
    try:
        if command == "version":
            print(package_version(read_changelog(args[0])))
        elif command == "changelog":
            write(args[2], debian_changelog(read_changelog(args[0]), args[1]), True)
        elif command == "manpage":
            write(args[3], manual_page(args[0], read_changelog(args[1]), args[2]), True)
        else:
            write(args[2], metainfo(read_changelog(args[0]), args[1]), False)
    except (Failure, OSError, ValueError) as error:
        print("package_docs.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
