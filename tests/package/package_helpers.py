"""What the package tests read the built packages with: the expected names and
sizes, the options and paths of this run (filled in by test_package.py), and
small readers of control fields, installed files and dpkg's state."""

import argparse
import gzip
import os
import re
import struct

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
BUILD_TIMEOUT = 900
AUTOPKGTEST_TIMEOUT = 300
APP_ID = "org.tarnelo.Tarnelo"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
# The folders of the source whose code reads the environment.
PROGRAM_SOURCES = ("app", "actions", "browser", "core", "launcher", "platform", "resources", "webengine")

options = argparse.Namespace()
package = argparse.Namespace(deb=None, changes=None, root=None, scratch=None, multiarch=None)



def installed(path):
    return os.path.join(package.root, "usr", path)


def control_field(name):
    return th.run(["dpkg-deb", "-f", package.deb, name]).stdout.strip()


def dependency_names(depends):
    """Package names of a Depends field in their order; alternatives (a | b)
    count each."""
    return [re.match(r"\s*([^\s(]+)", alternative).group(1)
            for item in depends.split(",") for alternative in item.split("|") if alternative.strip()]


def module_path():
    return "lib/%s/tarnelo/tarnelo_webengine.so" % package.multiarch


def gunzipped(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])



def package_status(name):
    """dpkg's two-letter state of a package ("ii", "rc", ...), or "" when dpkg
    knows nothing of it."""
    result = th.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", name], check=False)
    return result.stdout.strip() if result.returncode == 0 else ""

