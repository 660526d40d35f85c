#!/usr/bin/env python3
"""The Debian packages as a user gets them: the source and binary packages
built by scripts/make-package.sh (dpkg-buildpackage from a clean copy of the
tree) in a folder of this build tree, the binary package unpacked into a
scratch root with dpkg-deb -x. Its control fields name the runtime packages
the program needs, each once; lintian finds nothing in the source and binary
packages that debian/*.lintian-overrides does not explain; the menu entry, the
AppStream metadata, the manual page and the copyright and changelog are in
place and valid; the program and its module are hardened; apt installs it,
the package's own autopkgtest passes against it, and apt removes it leaving
nothing behind; the installed program opens its launcher, loads its installed
web engine module when the browser window opens, shows the page and ends with
exit code 0 on Esc. With TARNELO_CHECK_REPRODUCIBLE=1, a second build in
another folder gives the same .deb files, byte for byte."""

import argparse
import collections
import configparser
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import tarnelo_harness as th

from package_helpers import (APP_ID, AUTOPKGTEST_TIMEOUT, BROWSER, BUILD_TIMEOUT, EXIT_TIMEOUT, GUIDE_BUTTON,
                             GUIDE_HOST, ICON_SIZES, LAUNCHER, PAGE, PROGRAM_SOURCES, START_TIMEOUT,
                             control_field, dependency_names, gunzipped, installed, module_path, options,
                             package, package_status, png_size)


def setUpModule():
    """Builds the packages once for every test and unpacks the binary one."""
    built = subprocess.run(["bash", os.path.join(options.source_dir, "scripts", "make-package.sh"),
                            options.package_dir], capture_output=True, text=True, timeout=BUILD_TIMEOUT)
    if built.returncode != 0:
        raise RuntimeError("make-package.sh failed (%d):\n%s%s" % (built.returncode, built.stdout[-20000:], built.stderr))
    architecture = th.run(["dpkg", "--print-architecture"]).stdout.strip()
    package.deb = os.path.join(options.package_dir, "tarnelo_%s_%s.deb" % (options.version, architecture))
    package.changes = os.path.join(options.package_dir, "tarnelo_%s_%s.changes" % (options.version, architecture))
    for made in (package.deb, package.changes):
        if not os.path.isfile(made):
            raise RuntimeError("make-package.sh made no %s:\n%s" % (made, built.stdout[-5000:]))
    package.multiarch = th.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.strip()
    package.scratch = tempfile.mkdtemp(prefix="tarnelo-package-")
    package.root = os.path.join(package.scratch, "root")
    th.run(["dpkg-deb", "-x", package.deb, package.root])


def tearDownModule():
    if package.scratch:
        shutil.rmtree(package.scratch, ignore_errors=True)

class PackageContentsTest(unittest.TestCase):
    def test_control_fields(self):
        architecture = th.run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(package.deb), "tarnelo_%s_%s.deb" % (options.version, architecture))
        rows = {
            "Package": "tarnelo",
            "Version": options.version,
            "Architecture": architecture,
            "Section": "net",
            "Maintainer": re.compile(r"^\S.* <[^@<>\s]+@[^@<>\s]+>$"),
            "Description": re.compile(r"QQ"),
        }
        for field, expected in rows.items():
            with self.subTest(field):
                value = control_field(field)
                if isinstance(expected, str):
                    self.assertEqual(value, expected)
                else:
                    self.assertRegex(value, expected)

    def test_depends_names_runtime_packages(self):
        depends = control_field("Depends")
        names = dependency_names(depends)
        # Found by dpkg-shlibdeps from the program and its module, and the two
        # that Qt loads at run time, which it cannot see. Debian 13 renamed
        # some libraries in its 64-bit time move (libcurl4t64).
        rows = ["libqt6widgets6", "libqt6webenginecore6", "libqt6webenginewidgets6", "libcurl4",
                "libjpeg62-turbo", "libxcb1", "qt6-qpa-plugins", "libqt6webenginecore6-bin"]
        for name in rows:
            with self.subTest(name):
                self.assertTrue(name in names or name + "t64" in names, "%s in Depends: %s" % (name, depends))
        repeated = [name for name, count in collections.Counter(names).items() if count > 1]
        self.assertEqual(repeated, [], "named more than once in Depends: %s" % depends)

    def test_depends_on_a_captions_font(self):
        # The captions are Chinese: one of several Chinese fonts is required.
        depends = control_field("Depends")
        items = [[a.strip().split()[0] for a in item.split("|")] for item in depends.split(",")]
        fonts = [item for item in items if "fonts-wqy-zenhei" in item]
        self.assertEqual(len(fonts), 1, "Depends: %s" % depends)
        self.assertIn("fonts-noto-cjk", fonts[0], "Depends: %s" % depends)
        self.assertGreaterEqual(len(fonts[0]), 3, "alternatives: %s" % fonts[0])
        self.assertNotIn("fonts-", control_field("Recommends"))

    def test_recommends_qt_translations(self):
        # Qt's own button texts in the boxes (OK as 确定) come from it.
        self.assertIn("qt6-translations-l10n", dependency_names(control_field("Recommends")))

    def test_installed_files(self):
        rows = {
            "program": ("bin/tarnelo", None),
            "web engine module": (module_path(), None),
            "menu entry": ("share/applications/%s.desktop" % APP_ID, None),
            "AppStream metadata": ("share/metainfo/%s.metainfo.xml" % APP_ID, None),
            "manual page": ("share/man/man1/tarnelo.1.gz", None),
            "copyright": ("share/doc/tarnelo/copyright", None),
            "changelog": ("share/doc/tarnelo/changelog.gz", None),
        }
        for size in ICON_SIZES:
            rows["icon %d" % size] = ("share/icons/hicolor/%dx%d/apps/tarnelo.png" % (size, size), (size, size))
        for row, (path, size) in rows.items():
            with self.subTest(row):
                self.assertTrue(os.path.isfile(installed(path)), "%s is not in the package" % path)
                if size:
                    self.assertEqual(png_size(installed(path)), size)
        self.assertTrue(os.access(installed("bin/tarnelo"), os.X_OK), "the program is not executable")
        # A private module in a folder of its own, where ldconfig does not look,
        # so the package needs no maintainer scripts.
        th.run(["dpkg-deb", "-e", package.deb, os.path.join(package.scratch, "control")])
        kept = sorted(os.listdir(os.path.join(package.scratch, "control")))
        self.assertEqual(kept, ["control", "md5sums"], "control files besides control and md5sums")

    def test_menu_entry(self):
        path = installed("share/applications/%s.desktop" % APP_ID)
        result = th.run(["desktop-file-validate", path], check=False)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""),
                         "desktop-file-validate")

        parser = configparser.ConfigParser(interpolation=None, strict=True)
        parser.optionxform = str  # keys are case-sensitive
        with open(path, encoding="utf-8") as f:
            parser.read_file(f)
        entry = parser["Desktop Entry"]
        self.assertEqual(entry.get("Type"), "Application")
        self.assertEqual(entry.get("Name"), "Tarnelo")
        self.assertRegex(entry.get("Comment", ""), r"^[ -~]+$", "Comment in English")
        self.assertRegex(entry.get("Comment[zh_CN]", ""), r"[\u4e00-\u9fff]", "Comment[zh_CN] in Chinese")
        self.assertRegex(entry.get("Name[zh_CN]", ""), r"[\u4e00-\u9fff]", "Name[zh_CN] in Chinese")
        self.assertIn("Network", entry.get("Categories", "").split(";"))
        program = entry.get("Exec", "").split()[0]
        self.assertTrue(os.path.isfile(installed("bin/" + program)),
                        "Exec=%s names no installed program" % program)
        icon = entry.get("Icon", "")
        icons = glob.glob(installed("share/icons/hicolor/*/apps/%s.png" % icon))
        self.assertEqual(len(icons), len(ICON_SIZES), "Icon=%s: the theme holds %s" % (icon, icons))

    def test_appstream_metadata(self):
        path = installed("share/metainfo/%s.metainfo.xml" % APP_ID)
        result = th.run(["appstreamcli", "validate", "--no-net", path], check=False)
        self.assertEqual(result.returncode, 0, "appstreamcli validate:\n" + result.stdout + result.stderr)
        component = ElementTree.parse(path).getroot()
        # Software centres find the menu entry through the id, and the
        # installed program through the binary it provides.
        self.assertEqual(component.findtext("id"), APP_ID)
        launchable = component.findtext("launchable[@type='desktop-id']")
        self.assertTrue(os.path.isfile(installed("share/applications/" + launchable)),
                        "launchable %s names no installed menu entry" % launchable)
        self.assertEqual(launchable, APP_ID + ".desktop")
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        for field in ("name", "summary"):
            with self.subTest(field):
                chinese = [e.text for e in component.findall(field) if e.get(lang) == "zh_CN"]
                self.assertEqual(len(chinese), 1, "%s in zh_CN" % field)
                self.assertRegex(chinese[0], r"[\u4e00-\u9fff]")
        binary = component.findtext("provides/binary")
        self.assertTrue(os.path.isfile(installed("bin/%s" % binary)), "binary %s is not installed" % binary)
        self.assertEqual(component.findtext("project_license"), "MIT")
        releases = [release.get("version") for release in component.iterfind("releases/release")]
        self.assertEqual(releases[:1], [options.version], "the newest release is the package's version")

    def test_source_package(self):
        dsc = os.path.join(options.package_dir, "tarnelo_%s.dsc" % options.version)
        self.assertTrue(os.path.isfile(dsc), "no source package %s" % dsc)
        rows = {"Source": "tarnelo", "Version": options.version, "Format": "3.0 (native)"}
        with open(dsc, encoding="utf-8") as f:
            fields = dict(re.findall(r"^([\w-]+): (.*)$", f.read(), re.MULTILINE))
        for field, expected in rows.items():
            with self.subTest(field):
                self.assertEqual(fields.get(field), expected)
        with self.subTest("autopkgtest"):
            self.assertEqual(fields.get("Testsuite"), "autopkgtest")

    def test_lintian(self):
        # The source and every binary package of the .changes. Each tag that
        # stays is overridden, with its reason, in debian/*.lintian-overrides;
        # any tag lintian still prints, however small, fails.
        result = th.run(["lintian", "-EvIL", "+pedantic", package.changes], check=False, timeout=300)
        tags = re.findall(r"^([A-Z]): tarnelo[^:]*: (\S+)(.*)$", result.stdout, re.MULTILINE)
        # One source builds on Debian 12 and 13: it follows the newest policy
        # that Debian 12's lintian knows, which Debian 13's calls out of date.
        tags = [tag for tag in tags if tag[:2] != ("I", "out-of-date-standards-version")]
        self.assertEqual(["%s: %s%s" % tag for tag in tags], [], "lintian:\n" + result.stdout)
        self.assertEqual(result.returncode, 0, "lintian:\n" + result.stdout + result.stderr)

    def test_hardening(self):
        # Debian 12's C library starts programs from objects built without
        # control-flow protection, so the linker drops the IBT and SHSTK marks
        # from every program of the release; the check cannot pass there.
        rows = {
            "program": ("bin/tarnelo", []),
            # The module calls memcpy and memmove only where inlined C++ library
            # code copies blocks whose size the compiler cannot know, which
            # _FORTIFY_SOURCE leaves alone: there is nothing to fortify.
            "web engine module": (module_path(), ["--nofortify"]),
        }
        # Debian 13's check looks for branch protection as well, whose marks
        # the linker drops for the same reason.
        usage = th.run(["hardening-check", "--help"], check=False).stdout
        unmarked = ["--nocfprotection"] + (["--nobranchprotection"] if "--nobranchprotection" in usage else [])
        for row, (path, skipped) in rows.items():
            with self.subTest(row):
                result = th.run(["hardening-check"] + unmarked + skipped + [installed(path)], check=False)
                self.assertEqual(result.returncode, 0, "hardening-check:\n" + result.stdout + result.stderr)

    def test_copyright_and_changelog(self):
        with open(installed("share/doc/tarnelo/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        with open(os.path.join(options.source_dir, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        self.assertRegex(copyright, r"^Format: https://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/\n")
        self.assertRegex(copyright, r"\nFiles: \*\nCopyright: 2026 The Tarnelo developers\nLicense: Expat\n")
        # The licence text, as the project's LICENSE file has it (after its
        # title and copyright line), in the copyright file's folded form.
        permission = licence[licence.index("Permission is hereby granted"):].strip()
        folded = "\n".join(" " + line if line else " ." for line in permission.split("\n"))
        self.assertIn("\nLicense: Expat\n" + folded + "\n", copyright)

        changelog = os.path.join(package.scratch, "changelog")
        with open(changelog, "w", encoding="utf-8") as f:
            f.write(gunzipped(installed("share/doc/tarnelo/changelog.gz")))
        parsed = th.run(["dpkg-parsechangelog", "-l", changelog, "-S", "Source"]).stdout.strip()
        version = th.run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"]).stdout.strip()
        self.assertEqual((parsed, version), ("tarnelo", options.version), "the changelog's newest entry")

    def test_manual_page_names_the_environment_read(self):
        page = gunzipped(installed("share/man/man1/tarnelo.1.gz"))
        read = set()
        reader = re.compile(r"\b(?:qgetenv|qEnvironmentVariable\w*|secure_getenv|getenv)\(\s*\"([^\"]+)\"")
        for folder in PROGRAM_SOURCES:
            for path in glob.glob(os.path.join(options.source_dir, folder, "**", "*.[ch]*"), recursive=True):
                with open(path, encoding="utf-8") as f:
                    read.update(reader.findall(f.read()))
        self.assertIn("TARNELO_TEST_STALL_TIMEOUT_MS", read, "the search for environment reads found too little")
        missing = sorted(name for name in read if name not in page)
        self.assertEqual(missing, [], "variables the program reads that its manual page does not name")



class AptInstallTest(unittest.TestCase):
    """Installs the package on this machine with apt, runs the package's own
    autopkgtest (debian/tests) against it, and removes it again: afterwards
    neither a file of it nor a "config-files" (rc) entry in dpkg's database may
    remain, so there is nothing left for a purge."""

    # In a network namespace of its own, which has no network: every
    # dependency is on the machine already (the build needs them), so apt
    # has nothing to fetch and reaches no server.
    APT = ["unshare", "--net", "apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"]

    def apt(self, *arguments):
        environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        result = th.run(self.APT + list(arguments), check=False, timeout=300, env=environment)
        self.assertEqual(result.returncode, 0, "apt-get %s:\n%s%s" % (" ".join(arguments), result.stdout, result.stderr))

    def run_autopkgtest(self, user, outcome, returncode):
        """debian/tests as Debian's CI runs them, on this machine (the null
        testbed), as `user` (None: as root), without network: the test's
        dependencies are here already."""
        scratch = tempfile.mkdtemp(prefix="tarnelo-autopkgtest-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        output = os.path.join(scratch, "output")
        as_user = ["--user=" + user] if user else []
        result = th.run(["unshare", "--net", "autopkgtest"] + as_user + ["--output-dir", output,
                         package.changes, "--", "null"], check=False, timeout=AUTOPKGTEST_TIMEOUT)
        log = result.stdout + result.stderr
        self.assertEqual(result.returncode, returncode,
                         "autopkgtest as %s (%d):\n%s" % (user or "root", result.returncode, log[-8000:]))
        with open(os.path.join(output, "summary"), encoding="utf-8") as f:
            summary = f.read()
        self.assertRegex(summary, r"(?m)^launcher +%s" % outcome, "autopkgtest summary:\n" + summary)

    def purge_if_left(self):
        if package_status("tarnelo") not in ("", "un"):
            th.run(["dpkg", "--purge", "tarnelo"], check=False, timeout=120)

    def test_install_and_remove_leave_nothing_behind(self):
        if os.geteuid() != 0:
            self.skipTest("apt-get install needs root")
        if package_status("tarnelo") not in ("", "un"):
            self.skipTest("a tarnelo package is on this machine already (%s); it stays untouched"
                          % package_status("tarnelo"))
        paths = [line.split()[-1][1:].rstrip("/") for line in
                 th.run(["dpkg-deb", "-c", package.deb]).stdout.splitlines()]
        paths = [path for path in paths if path]
        folders_before = {path for path in paths if os.path.isdir(path)}

        self.addCleanup(self.purge_if_left)
        self.apt("install", os.path.abspath(package.deb))
        self.assertEqual(package_status("tarnelo"), "ii")
        self.assertTrue(os.access("/usr/bin/tarnelo", os.X_OK))
        self.assertTrue(os.path.isfile("/usr/" + module_path()))
        self.run_autopkgtest("nobody", "PASS", 0)
        # As root the web engine cannot run its sandbox: the test skips itself
        # (autopkgtest's exit code 8: every test skipped) instead of failing.
        self.run_autopkgtest(None, "SKIP", 8)

        self.apt("remove", "tarnelo")
        self.assertNotIn(package_status("tarnelo"), ("rc", "ii"), "dpkg -l tarnelo after apt-get remove")
        left = [path for path in paths if os.path.lexists(path) and path not in folders_before]
        self.assertEqual(left, [], "files and folders of the package left after apt-get remove")


class ReproducibleBuildTest(unittest.TestCase):
    def test_second_build_gives_the_same_debs(self):
        # A whole second build takes minutes: only when asked for.
        if os.environ.get("TARNELO_CHECK_REPRODUCIBLE") != "1":
            self.skipTest("set TARNELO_CHECK_REPRODUCIBLE=1 to build a second time and compare")
        scratch = tempfile.mkdtemp(prefix="tarnelo-reproducible-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        result = th.run(["bash", os.path.join(options.source_dir, "scripts", "check-reproducible.sh"),
                         "--reference", options.package_dir, scratch], check=False, timeout=BUILD_TIMEOUT)
        self.assertEqual(result.returncode, 0, "check-reproducible.sh:\n" + result.stdout + result.stderr)
        print("\n" + result.stdout, end="", flush=True)  # each .deb with its checksum, in the test's log


class InstalledProgramTest(th.TestCase):
    def test_launcher_browser_window_and_esc(self):
        program = installed("bin/tarnelo")
        module = os.path.realpath(installed(module_path()))
        th.paths.tarnelo = program
        self.harness.server.set_routes({GUIDE_HOST + "/*": {"html": PAGE}})

        app = self.harness.start_tarnelo()
        launcher = self.harness.wait_window(LAUNCHER, app, timeout=START_TIMEOUT)
        left, top, width, height = GUIDE_BUTTON
        launcher.activate()
        launcher.click(left + width // 2, top + height // 2)
        self.harness.wait_window(BROWSER, app, timeout=START_TIMEOUT)
        self.assertTrue(self.harness.server.wait_requests(1, 20, lambda r: "Host: " + GUIDE_HOST in r["headers"]),
                        "the browser window asked the server for no page")

        # Told apart by device and inode: the program runs in the network
        # namespace's own mount namespace, whose paths /proc may write from
        # another root (in a chroot, the machine's).
        with open("/proc/%d/maps" % app.pid) as f:
            mapped = [line.split() for line in f if "tarnelo_webengine" in line]
        loaded = {(tuple(int(part, 16) for part in fields[3].split(":")), int(fields[4])) for fields in mapped}
        status = os.stat(module)
        self.assertEqual(loaded, {((os.major(status.st_dev), os.minor(status.st_dev)), status.st_ino)},
                         "web engine module loaded from elsewhere than %s: %s"
                         % (module, sorted({fields[-1] for fields in mapped})))
        th.wait_until(lambda: False, 1)  # let the page paint for the picture
        self.harness.save_screenshot("package_installed")

        launcher.key("Escape")
        code = app.wait(EXIT_TIMEOUT)
        self.assertEqual(code, 0, "exit code after Esc; stderr:\n%s" % app.stderr())


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--package-dir", required=True)
    parser.add_argument("--version", required=True)
    known, rest = parser.parse_known_args()
    options.source_dir, options.package_dir, options.version = known.source_dir, known.package_dir, known.version
    sys.argv = [sys.argv[0]] + rest
    th.main()


if __name__ == "__main__":
    main()
