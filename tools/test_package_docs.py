#!/usr/bin/env python3
"""Tests of tools/package_docs.py on small CHANGELOG.md and README.md texts, its outputs read
back by Debian's own parsers: dpkg-parsechangelog for the changelog, man for the page,
appstreamcli for the listing. Run by tools/install_test.sh.

    python3 tools/test_package_docs.py
"""

import gzip
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import package_docs  # noqa: E402

MAINTAINER = "Umbravault developers <umbravault@example.org>"

RELEASED = """# Changelog

## Unreleased

## 1.1.0 - 2027-02-01

- Second release, with a line long enough that the Debian changelog has to wrap it before the
  eightieth column, continued on the next Markdown line with `code` and a [link](https://x.y).

## 1.0.0 - 2026-12-15

The first release.

- One item.
"""

GROUPED_UNRELEASED = RELEASED.replace("## Unreleased\n", """## Unreleased

### Added

- F11 toggles full screen.
- M mutes.

### Fixed

- A fault.
""")

README = """# Game

## Play

### Controls

| Key | Action |
|---|---|
| W, A, S, D | walk |
| Z | 'a body starting with a roff control character |
| F11 | full screen \\| window |

#### On a gamepad

| Button | Action |
|---|---|
| A | jump |

### Settings

| Section | Key | Default | Meaning |
|---|---|---|---|
| window | width, height | 800, 800 | window size, 1 µs to 16384 |
| graphics | render_scale | 1.0 | scale of the scene (`-1` refused) |

| Line | When |
|---|---|
| `ERROR: bad` | a value is bad |

## Other
"""


class Texts(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name, text=None):
        path = os.path.join(self.folder.name, name)
        if text is not None:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return path

    def changelog(self, text):
        """The Debian changelog of `text`, as dpkg-parsechangelog reads its entries."""
        out = self.path("changelog.gz")
        releases = package_docs.read_changelog(self.path("CHANGELOG.md", text))
        package_docs.write(out, package_docs.debian_changelog(releases, MAINTAINER), True)
        with gzip.open(out, "rt", encoding="utf-8") as f:
            plain = f.read()
        self.path("changelog", plain)
        parsed = subprocess.run(["dpkg-parsechangelog", "-l", self.path("changelog"),
                                 "--format", "rfc822", "--all"], check=True,
                                capture_output=True, text=True)
        versions = [line.split(": ", 1)[1] for line in parsed.stdout.splitlines()
                    if line.startswith("Version: ")]
        return plain, versions


class ChangelogTest(Texts):
    def test_versions(self):
        # (text, package version, versions of the Debian changelog, newest first)
        cases = [
            (RELEASED, "1.1.0", ["1.1.0", "1.0.0"]),
            (GROUPED_UNRELEASED, "1.1.0+unreleased", ["1.1.0+unreleased", "1.1.0", "1.0.0"]),
        ]
        for text, version, versions in cases:
            with self.subTest(version=version):
                releases = package_docs.read_changelog(self.path("CHANGELOG.md", text))
                self.assertEqual(package_docs.package_version(releases), version)
                plain, parsed = self.changelog(text)
                self.assertEqual(parsed, versions)
                changes = [line for line in plain.splitlines() if line.startswith("  ")]
                self.assertTrue(all(len(line) <= 80 for line in changes), plain)

    def test_entries(self):
        plain, _ = self.changelog(GROUPED_UNRELEASED)
        self.assertIn("umbravault (1.1.0+unreleased) UNRELEASED; urgency=medium", plain)
        self.assertIn("  * Added:\n    - F11 toggles full screen.\n    - M mutes.\n"
                      "  * Fixed:\n    - A fault.\n", plain)
        self.assertIn("umbravault (1.0.0) unstable; urgency=medium\n\n  * The first release.\n"
                      "  * One item.\n\n -- %s  Tue, 15 Dec 2026 12:00:00 +0000" % MAINTAINER,
                      plain)
        # the continuation line joins its item; Markdown marks are dropped
        self.assertIn("  * Second release, with a line long enough that the Debian changelog "
                      "has to\n    wrap it before the eightieth column, continued on the next "
                      "Markdown line\n    with code and a link.\n", plain)

    def test_releases_of_one_day_are_dated_in_order(self):
        # lintian refuses a newest entry that is not dated after the one below it
        plain, versions = self.changelog(RELEASED.replace("2027-02-01", "2026-12-15"))
        self.assertEqual(versions, ["1.1.0", "1.0.0"])
        self.assertIn("Tue, 15 Dec 2026 12:00:00 +0000", plain)
        self.assertIn("Tue, 15 Dec 2026 11:00:00 +0000", plain)
        self.assertLess(plain.index("12:00:00"), plain.index("11:00:00"))

    def test_refused(self):
        cases = [
            ("## 1.0.0\n", "a version heading"),
            ("## 1.0.0 - 15.12.2026\n", "a version heading"),
            ("## 1.0-0 - 2026-12-15\n", "no Debian native version"),
            ("## Unreleased\n\n- x\n", "no released version"),
            ("## 1.0.0 - 2026-12-15\n## 1.0.0 - 2026-12-16\n", "a version twice"),
            ("## 1.0.0 - 2026-12-15\n## Unreleased\n", "Unreleased section comes first"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(package_docs.Failure, message):
                    package_docs.read_changelog(self.path("CHANGELOG.md", text))
        releases = package_docs.read_changelog(self.path("CHANGELOG.md", RELEASED))
        with self.assertRaisesRegex(package_docs.Failure, "maintainer"):
            package_docs.debian_changelog(releases, "nobody")


class ManualPageTest(Texts):
    def page(self, readme, template):
        out = self.path("page.6.gz")
        releases = package_docs.read_changelog(self.path("CHANGELOG.md", RELEASED))
        package_docs.write(out, package_docs.manual_page(
            self.path("README.md", readme), releases, self.path("page.6.in", template)), True)
        shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", out],
                               capture_output=True, text=True,
                               env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200"))
        self.assertEqual(shown.stderr, "")
        return shown.stdout

    def test_tables_reach_the_page(self):
        template = ('.TH T 6 "@DATE@" "T @VERSION@"\n.SH NAME\nt \\- t\n.SH CONTROLS\n'
                    "@CONTROLS@\n.SH SETTINGS\n@SETTINGS@\n.SH DIAGNOSTICS\n@DIAGNOSTICS@\n")
        page = self.page(README, template)
        for text in ["W, A, S, D", "walk", "F11", "full screen | window", "On a gamepad",
                     "jump", "[window] width, height", "window size, 1 µs to 16384",
                     "Default: 800, 800.", "[graphics] render_scale", "(-1 refused)",
                     "ERROR: bad", "A value is bad.", "T 1.1.0", "2027-02-01"]:
            self.assertIn(text, page)
        # a body starting with a control character is shown, not taken for a roff request
        self.assertIn("'a body starting with a roff control character", page)

    def test_conditional_blocks(self):
        template = ('.TH T 6 "@DATE@" "T"\n.SH NAME\nt \\- t\n.SH FILES\n@IF records.ini@\n'
                    "records here\n@ENDIF@\n@IF render_scale@\nscaled here\n@ENDIF@\n"
                    "@CONTROLS@\n@SETTINGS@\n")
        page = self.page(README, template)
        self.assertNotIn("records here", page)
        self.assertIn("scaled here", page)

    def test_missing_tables_refused(self):
        cases = [
            (README.replace("### Controls", "### Keys"), "no 'Controls' heading"),
            (README.replace("| Section | Key | Default | Meaning |", "| S | K | D | M |"),
             "a table headed"),
            (README.replace("| F11 | full screen \\| window |", "| F11 | a | b |"),
             "a row of 3 cells"),
        ]
        for readme, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(package_docs.Failure, message):
                    package_docs.manual_page(
                        self.path("README.md", readme),
                        package_docs.read_changelog(self.path("CHANGELOG.md", RELEASED)),
                        self.path("t.6.in", "@CONTROLS@\n@SETTINGS@\n"))


class MetainfoTest(Texts):
    def test_releases_listed_and_valid(self):
        out = self.path("org.example.umbravault.metainfo.xml")
        releases = package_docs.read_changelog(self.path("CHANGELOG.md", GROUPED_UNRELEASED))
        template = os.path.join(ROOT, "packaging", "org.example.umbravault.metainfo.xml.in")
        package_docs.write(out, package_docs.metainfo(releases, template), False)
        with open(out, encoding="utf-8") as f:
            xml = f.read()
        self.assertIn('<release version="1.1.0" date="2027-02-01">', xml)
        self.assertIn('<release version="1.0.0" date="2026-12-15">', xml)
        self.assertNotIn("unreleased", xml)
        self.assertLess(xml.index('"1.1.0"'), xml.index('"1.0.0"'))
        subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", out], check=True,
                       capture_output=True)


if __name__ == "__main__":
    unittest.main()
