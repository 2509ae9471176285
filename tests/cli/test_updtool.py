#!/usr/bin/env python3
"""updtool.exe under Wine: what the tool adds to its classes' rules (arguments, status, output),
its archives cross-checked by sres.py, its keys and signatures by openssl, its embedded keys by
the executable's tests' PE reader. Options: --updtool --wine --update --other-update."""
import itertools
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "app"), os.path.join(HERE, "..", "support")]
import sres  # noqa: E402
from test_executable import listing_and_resources  # noqa: E402
from wintest import make_tree, options, signed, tree, win  # noqa: E402

UPDTOOL = WINE = UPDATE = OTHER_UPDATE = OBJDUMP = None
TIMEOUT = 120  # seconds for one start; the first start of Wine may be slow
USAGE_HEAD = "usage: updtool <command> [arguments]"
NULL = subprocess.DEVNULL


def setUpModule():  # an idle console keeps Wine's server up between the tool's runs
    # Wine's server is started first: two programs starting Wine from cold can hang.
    subprocess.run([WINE, "cmd", "/c", "exit"], stdin=NULL, stdout=NULL, timeout=TIMEOUT)
    keeper = subprocess.Popen([WINE, "cmd"], stdin=subprocess.PIPE, stdout=NULL, stderr=NULL)
    unittest.addModuleCleanup(keeper.communicate, timeout=30)


def read_bytes(path):
    return pathlib.Path(path).read_bytes()


def openssl(*args):
    return subprocess.run(["openssl"] + list(args), stdin=NULL, capture_output=True).stdout


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="updtool-test-", dir="/tmp")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def tool(self, *args, rc=0):
        """The run of updtool with args; its status and output show in every message."""
        run = subprocess.run([WINE, UPDTOOL] + list(args), stdin=subprocess.DEVNULL,
                             capture_output=True, encoding="latin-1", timeout=TIMEOUT)
        if rc is not None:
            self.assertEqual(run.returncode, rc, run)
        return run

    def pack(self, folder, target, *options, rc=0):
        return self.tool("pack", win(folder), win(target), *options, rc=rc)

    def check_packed(self, target, expected, run, version=b"1.0.0.0"):
        """The pair at target is exactly sres.py's of expected ({name: bytes}), as run printed."""
        archive_path = os.path.splitext(target)[0] + ".bin"
        data = read_bytes(archive_path)
        self.assertEqual(sorted(sres.read(data)), sorted(expected.items()))  # or FormatError
        crc = zlib.crc32(data)
        self.assertEqual(read_bytes(target), version + b"\r\n%u\r\n" % crc)
        self.assertEqual(run.stdout, "files       %d\nbytes read  %d\narchive     %s (%d bytes)\n"
                         "descriptor  %s\ncrc32       %u (signed %d)\n" % (
                             len(expected), sum(len(d) for d in expected.values()),
                             win(archive_path), len(data), win(target), crc, signed(crc)))
        return data


class PackTest(ToolTest):
    def test_packs_a_folder_and_extracts_it(self):
        src = self.path("my src")  # the space quotes the argument, which doubles a final "\"
        files = {"zero.dat": b"", "sub\\r100001.dat": random.Random(12).randbytes(100001)}
        make_tree(src, files)
        run = self.pack(src, self.path("app.upd"), "--threads", "1")
        data = self.check_packed(self.path("app.upd"), files, run)
        self.tool("pack", win(src) + "\\", win(self.path("slash.upd")), "--threads", "64")
        self.assertEqual(read_bytes(self.path("slash.bin")), data)
        dest = self.path("one", "two", "dest")  # extract makes the folders above it too
        self.assertEqual(self.tool("extract", win(self.path("slash.bin")), win(dest)).stdout, "")
        self.assertEqual(tree(dest), files)

    def test_unusable_targets_and_folders_write_nothing(self):
        # The last row's odd: names equal but for case, outside the code page, a look-alike of
        # another name, in a folder outside the code page: a line each.
        make_tree(self.dir, {"src\\a.txt": b"a", "upper\\UPDATE.EXE": b"MZ", "big\\a.txt": b"a",
                             "odd\\a.txt": b"1", "odd\\A.txt": b"2", "odd\\\u65e5.txt": b"3",
                             "odd\\\u0141\u00f3d\u017a.txt": b"4", "odd\\L\u00f3dz.txt": b"5",
                             "odd\\\u65e5\u672c\\a.txt": b"6"})
        with open(self.path("big", "big.bin"), "wb") as f:
            f.truncate(2 ** 31)  # a hole: takes no room and is never read
        big = "(2147483647 bytes): " + win(self.path("big", "big.bin"))
        os.makedirs(self.path("out"))
        for folder, target, rc, said in (("src", "app.bin", 1, "must name a descriptor"),
                                         ("src", "no\\a.upd", 1, "cannot write"),
                                         ("upper", "x.upd", 4, "No files"),
                                         ("missing", "x.upd", 3, "Invalid folder"),
                                         ("big", "x.upd", 1, big),
                                         ("odd", "x.upd", 1, win(self.path("odd")) + "\\")):
            run = self.pack(self.path(folder), self.path("out", target), rc=rc)
            self.assertIn(said, run.stderr, run)
            self.assertEqual(run.stdout, "", run)
        self.assertEqual(run.stderr.count("own name"), 4, run)
        self.assertEqual(os.listdir(self.path("out")), [])


class ListAndExtractTest(ToolTest):
    def test_lists_sizes_and_names_each_on_one_line(self):
        files = [("a\r\n5\tforged.txt", b"x"), ("lt<3C>\x7f.txt", b"yy"), ("empty.dat", b""),
                 ("bin\\tool.dll", random.Random(21).randbytes(100001))]
        shown = ["a<0D><0A>5<09>forged.txt", "lt<3C>3C><7F>.txt", "empty.dat", "bin\\tool.dll"]
        for compressed in (True, False):
            make_tree(self.dir, {"a.bin": sres.write(files, compressed)})
            listed = self.tool("list", win(self.path("a.bin"))).stdout.splitlines()
            self.assertEqual(listed, ["%d\t%s" % (len(d), n) for (_, d), n in zip(files, shown)])
        run = self.tool("extract", win(self.path("a.bin")), win(self.path("dest")), rc=1)
        dest = win(self.path("dest")) + "\\"
        self.assertEqual(run.stdout.splitlines(), [dest + name for name in shown[:2]])
        self.assertIn("2 of 4 entries could not be written", run.stderr)

    def test_what_is_no_whole_archive(self):
        # Cut short, missing, and a breach that only the block headers show, which list reads
        # alone (the kinds of breach: the archive's and the block reader's tests).
        broken = sres.stream(blocks=[sres.block(b"a", packed=bytes(sres.MAX_PACKED + 1))])
        cases = [(sres.write([("a.txt", b"alpha")])[:-1], 5), (None, 1),
                 (sres.archive([sres.entry("ok", sres.stream(b"ok")), sres.entry("x", broken)]), 5)]
        for i, (data, rc) in enumerate(cases):
            if data is not None:
                make_tree(self.dir, {"%d.bin" % i: data})
            self.tool("list", win(self.path("%d.bin" % i)), rc=rc)
        self.tool("extract", win(self.path("0.bin")), win(self.path("dest")), rc=5)
        self.assertFalse(os.path.exists(self.path("dest")))


class SignatureTest(ToolTest):
    def openssl_verifies(self, public, path):
        return openssl("dgst", "-sha256", "-verify", public, "-signature", path + ".sig",
                       path).strip() == b"Verified OK"

    def keygen(self, name):
        private, public = self.path(name + ".pem"), self.path(name + ".pub")
        self.tool("keygen", win(private), win(public))
        return private, public

    def test_keygen_writes_what_openssl_writes_and_never_overwrites(self):
        private, public = self.keygen("new")
        # openssl derives the same public key, and writes the private key byte for byte again.
        lf = lambda path: read_bytes(path).replace(b"\r\n", b"\n")  # noqa: E731
        self.assertEqual(lf(public), openssl("pkey", "-in", private, "-pubout"))
        self.assertEqual(lf(private), openssl("pkey", "-in", private))
        before = read_bytes(private), read_bytes(public)
        for args, existing in (((private, self.path("b.pub")), private),
                               ((self.path("b.pem"), public), public)):
            run = self.tool("keygen", *map(win, args), rc=1)
            self.assertIn(win(existing), run.stderr, run)
            self.assertEqual(sorted(os.listdir(self.dir)), ["new.pem", "new.pub"])
        self.assertEqual((read_bytes(private), read_bytes(public)), before)

    def test_signatures_verify_with_openssl_both_ways_and_nothing_else_verifies(self):
        (private, public), (other, other_public) = self.keygen("k"), self.keygen("o")
        make_tree(self.path("src"), {"a.txt": b"a", "b.dat": random.Random(5).randbytes(300000)})
        target, archive = self.path("app.upd"), self.path("app.bin")
        run = self.pack(self.path("src"), target, "--sign", win(private))
        self.assertEqual(run.stdout.splitlines()[-1],
                         "signatures  %s.sig %s.sig" % (win(archive), win(target)))
        for path in (archive, target):  # our signatures, openssl verifies
            self.assertTrue(self.openssl_verifies(public, path), path)
        key = ("--key", win(public))
        self.assertTrue(self.tool("verify", win(target), *key).stdout.rstrip().endswith("signed"))
        run = self.tool("sign", win(archive), win(other))
        self.assertEqual(run.stdout, win(archive) + ".sig\n")
        self.assertTrue(self.openssl_verifies(other_public, archive))
        by_other = read_bytes(archive + ".sig")
        openssl("dgst", "-sha256", "-sign", private, "-out", archive + ".sig", archive)
        self.tool("verify", win(target), *key)  # openssl's signature, we verify
        good = {path: read_bytes(path) for path in (archive, target, archive + ".sig",
                                                    target + ".sig")}
        for what, changes, named in (  # what changes, and the signature file named
                ("descriptor signature missing", {target + ".sig": b""}, target),
                ("73 bytes", {target + ".sig": good[target + ".sig"] + bytes(73)}, target),
                ("signed by another key", {archive + ".sig": by_other}, archive)):
            make_tree(self.dir, {os.path.basename(p): d for p, d in dict(good, **changes).items()})
            if not changes.get(target + ".sig", True):  # empty: no file at all
                os.remove(target + ".sig")
            run = self.tool("verify", win(target), *key, rc=6)
            self.assertIn(win(named) + ".sig", run.stderr, what)
        self.pack(self.path("src"), target)  # a new pair leaves no old signature beside it
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["app.bin", "app.upd", "k.pem", "k.pub", "o.pem", "o.pub", "src"])

    def test_malformed_keys_fail_before_anything_is_written(self):
        # A row per command and per way a key fails; the kinds of bad key: the keys' own tests.
        make_tree(self.dir, {"src\\a.txt": b"a", "Update.exe": read_bytes(UPDATE), "empty.pem": b"",
                             "garbage.pem": b"-----BEGIN PRIVATE KEY-----\nnot base64\n"})
        self.keygen("k")
        before = set(os.listdir(self.dir)), read_bytes(self.path("Update.exe"))
        for words, named in (("pack src app.upd --sign garbage.pem", "garbage.pem"),
                             ("sign src\\a.txt missing.pem", "missing.pem"),
                             ("verify app.upd --key k.pem", "k.pem"),
                             ("embed-key Update.exe empty.pem", "empty.pem"),
                             ("embed-key k.pem k.pub", "k.pem")):  # no program
            command, *rest = words.split()
            run = self.tool(command, *[w if w[0] == "-" else win(self.path(w)) for w in rest],
                            rc=1)
            self.assertIn(win(self.path(named)), run.stderr, run)
        self.assertEqual((set(os.listdir(self.dir)), read_bytes(self.path("Update.exe"))), before)
        self.assertEqual(os.listdir(self.path("src")), ["a.txt"])

    def test_embed_key_in_both_builds_of_update_exe(self):
        keys = [self.keygen("first")[1], self.keygen("second")[1]]  # the second replaces it
        for build, exe in enumerate((UPDATE, OTHER_UPDATE)):
            with self.subTest(exe):
                if not os.path.exists(exe):
                    self.skipTest("no %s: make build makes both builds" % exe)
                copy = self.path(str(build), "Update.exe")
                make_tree(self.dir, {"%d\\Update.exe" % build: read_bytes(exe)})
                original = listing_and_resources(exe, OBJDUMP)[1]
                for public in keys:
                    self.tool("embed-key", win(copy), win(public))
                    resources = listing_and_resources(copy, OBJDUMP)[1]
                    self.assertEqual(resources.pop(("BINARY", 152)), read_bytes(public))
                    self.assertEqual(resources, original)
                self.assertEqual(os.listdir(os.path.dirname(copy)), ["Update.exe"])


class VerifyCrcUsageTest(ToolTest):
    def test_verify(self):
        # The version as given, and the CRC-32 in both forms: one archive whose CRC-32 is at or
        # above 2^31, then one of at most nine digits, so that a leading zero fits in ten.
        target = self.path("app.upd")
        for wanted, version in ((lambda crc: crc >= 1 << 31, ""),
                                (lambda crc: crc < 10 ** 9, " 3.0 beta ")):
            files = next(f for f in ({"c.txt": b"%d" % salt} for salt in itertools.count())
                         if wanted(zlib.crc32(sres.write(list(f.items())))))
            make_tree(self.path("src"), files)
            run = self.pack(self.path("src"), target, "--version", version)
            self.check_packed(target, files, run, version.encode())
        self.assertTrue(self.tool("verify", win(target)).stdout.startswith("ok"))
        archive, text = read_bytes(self.path("app.bin")), read_bytes(target)
        # A row per way the tool's own reading refuses a descriptor (line ends: SFile's tests).
        crc, v = b"%u" % zlib.crc32(archive), b" 3.0 beta \r\n"
        spoilt = {"empty": b"", "one line": v, "third line": v + crc + b"\r\nmore\r\n",
                  "trailing space": v + crc + b" \r\n", "leading zero": v + b"0" + crc + b"\r\n",
                  "too big": v + b"4294967296\r\n", "lf only": b" 3.0 beta \n" + crc + b"\n",
                  "eleven digits": v + crc.rjust(11, b"0") + b"\r\n"}
        for name, descriptor in spoilt.items():
            make_tree(self.dir, {"app.upd": descriptor})
            run = self.tool("verify", win(target), rc=None)
            self.assertEqual(run.returncode, 1, "%s: %s" % (name, run))
        make_tree(self.dir, {"app.upd": text, "app.bin": archive[:-1] + b"\x7f"})  # a byte changed
        self.tool("verify", win(target), rc=1)
        os.remove(self.path("app.bin"))
        self.tool("verify", win(target), rc=1)

    def test_crc(self):
        make_tree(self.dir, {"check.txt": b"123456789", "empty.txt": b""})
        for name, printed, rc in (("check.txt", "3421780262 -873187034\n", 0),
                                  ("empty.txt", "0 0\n", 0), ("missing.txt", "", 1)):
            self.assertEqual(self.tool("crc", win(self.path(name)), rc=rc).stdout, printed)

    def test_wrong_usage_and_help(self):
        # A count of arguments too few or too many once: one wrong in the table of commands
        # would fail their right uses too. An option not taken, though, only shows here.
        for words in ("", "frobnicate", "crc", "crc a b", "pack d t --threads 0",
                      "pack d t --threads 65", "pack d t --threads two", "pack d t --version",
                      "pack d t --sign", "pack d t --key k.pub", "list x --threads 2",
                      "extract a b --threads 2", "verify a.upd --sign k.pem", "keygen k K"):
            run = self.tool(*words.split(), rc=2)
            self.assertIn(USAGE_HEAD, run.stderr, run)
            self.assertEqual(run.stdout, "", run)
        run = self.tool("--help")
        self.assertTrue(run.stdout.startswith(USAGE_HEAD), run)
        self.assertIn("  embed-key ", run.stdout)  # the last command


if __name__ == "__main__":
    OPTIONS, argv = options("--updtool", "--wine", "--update", "--other-update", "--objdump")
    UPDTOOL, WINE, OBJDUMP = OPTIONS.updtool, OPTIONS.wine, OPTIONS.objdump
    UPDATE, OTHER_UPDATE = OPTIONS.update, OPTIONS.other_update
    unittest.main(argv=argv)
