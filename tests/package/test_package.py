#!/usr/bin/env python3
"""The Debian package as a user gets it: built by cpack from this build tree,
unpacked into a scratch root with dpkg-deb -x. Its control fields name the
runtime packages the program needs, the menu entry is valid and points at
the installed program and icon, and the installed program opens its
launcher, loads its installed web engine module when the browser window
opens, shows the page and ends with exit code 0 on Esc."""

import argparse
import configparser
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import tarnelo_harness as th

LAUNCHER = "^Tarnelo$"
BROWSER = "^如果点亮图标失败，多尝试几次即可！$"
# 按钮1 of the launcher (client rectangle) and the host of its page.
GUIDE_BUTTON = (8, 169, 104, 25)
GUIDE_HOST = "imgcache.qq.com"
PAGE = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>page</title></head>"
        "<body style='background:#fff;font:20px sans-serif'><p>Tarnelo, installed from its package</p>"
        "</body></html>")
START_TIMEOUT = 60
EXIT_TIMEOUT = 5

options = argparse.Namespace()
package = argparse.Namespace(deb=None, root=None, scratch=None)


def setUpModule():
    """Builds the package once for every test and unpacks it."""
    package.scratch = tempfile.mkdtemp(prefix="tarnelo-package-")
    out = os.path.join(package.scratch, "out")
    built = subprocess.run([options.cpack, "-G", "DEB", "-B", out], cwd=options.build_dir,
                           capture_output=True, text=True, timeout=300)
    if built.returncode != 0:
        raise RuntimeError("cpack failed (%d):\n%s%s" % (built.returncode, built.stdout, built.stderr))
    debs = glob.glob(os.path.join(out, "*.deb"))
    if len(debs) != 1:
        raise RuntimeError("cpack made %s, not one .deb:\n%s" % (debs, built.stdout))
    package.deb = debs[0]
    package.root = os.path.join(package.scratch, "root")
    th.run(["dpkg-deb", "-x", package.deb, package.root])


def tearDownModule():
    if package.scratch:
        shutil.rmtree(package.scratch, ignore_errors=True)


def installed(path):
    return os.path.join(package.root, "usr", path)


def control_field(name):
    return th.run(["dpkg-deb", "-f", package.deb, name]).stdout.strip()


def dependency_names(depends):
    """Package names of a Depends field; alternatives (a | b) count each."""
    return {re.match(r"\s*([^\s(]+)", alternative).group(1)
            for item in depends.split(",") for alternative in item.split("|") if alternative.strip()}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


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
        # that Qt loads at run time, which it cannot see.
        rows = ["libqt6widgets6", "libqt6webenginecore6", "libqt6webenginewidgets6", "libcurl4",
                "libjpeg62-turbo", "libxcb1", "qt6-qpa-plugins", "libqt6webenginecore6-bin"]
        for name in rows:
            with self.subTest(name):
                self.assertIn(name, names, "Depends: %s" % depends)

    def test_installed_files(self):
        rows = {
            "program": ("bin/tarnelo", None),
            "web engine module": ("lib/tarnelo/tarnelo_webengine.so", None),
            "menu entry": ("share/applications/tarnelo.desktop", None),
            "icon 16": ("share/icons/hicolor/16x16/apps/tarnelo.png", (16, 16)),
            "icon 32": ("share/icons/hicolor/32x32/apps/tarnelo.png", (32, 32)),
            "icon 128": ("share/icons/hicolor/128x128/apps/tarnelo.png", (128, 128)),
        }
        for row, (path, size) in rows.items():
            with self.subTest(row):
                self.assertTrue(os.path.isfile(installed(path)), "%s is not in the package" % path)
                if size:
                    self.assertEqual(png_size(installed(path)), size)
        self.assertTrue(os.access(installed("bin/tarnelo"), os.X_OK), "the program is not executable")

    def test_menu_entry(self):
        path = installed("share/applications/tarnelo.desktop")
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
        self.assertIn("Network", entry.get("Categories", "").split(";"))
        program = entry.get("Exec", "").split()[0]
        self.assertTrue(os.path.isfile(installed("bin/" + program)),
                        "Exec=%s names no installed program" % program)
        icon = entry.get("Icon", "")
        icons = glob.glob(installed("share/icons/hicolor/*/apps/%s.png" % icon))
        self.assertEqual(len(icons), 3, "Icon=%s: the theme holds %s" % (icon, icons))


class InstalledProgramTest(th.TestCase):
    def test_launcher_browser_window_and_esc(self):
        program = installed("bin/tarnelo")
        module = os.path.realpath(installed("lib/tarnelo/tarnelo_webengine.so"))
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

        with open("/proc/%d/maps" % app.pid) as f:
            loaded = {line.split()[-1] for line in f if "tarnelo_webengine" in line}
        self.assertEqual(loaded, {module}, "web engine module loaded from elsewhere")
        th.wait_until(lambda: False, 1)  # let the page paint for the picture
        self.harness.save_screenshot("package_installed")

        launcher.key("Escape")
        code = app.wait(EXIT_TIMEOUT)
        self.assertEqual(code, 0, "exit code after Esc; stderr:\n%s" % app.stderr())


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--version", required=True)
    known, rest = parser.parse_known_args()
    options.build_dir, options.cpack, options.version = known.build_dir, known.cpack, known.version
    sys.argv = [sys.argv[0]] + rest
    th.main()


if __name__ == "__main__":
    main()
