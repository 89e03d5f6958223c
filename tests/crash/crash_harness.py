#!/usr/bin/python3
"""Kills, full disks and read-only folders against every store of the real `mivel`.

    crash_harness.py MIVEL kill [--kills N] [--seed S]
    crash_harness.py MIVEL full
    crash_harness.py MIVEL readonly

`mivel --selftest-stores` writes every store through its own code and prints one line per write
the store acknowledged ("ack <store> <seq>"); at each start it first says what each store holds
("have <store> <seq>..."). The harness keeps every acknowledged write and, at every later start,
checks that each store opened, that nothing it held was damaged or set aside, that no hidden
temporary file of a killed write is left once the stores opened, that every
acknowledged record it keeps is there, and that each SQLite database passes
`PRAGMA integrity_check` (Python's sqlite3, on a copy taken while no writer runs).

kill: SIGKILL at a random moment of each run (also while the stores are being opened), then
start again; a table of kills survived per store at the end.

full: the data and settings folders on a small tmpfs (in a user and mount namespace of its own,
`unshare -rm`); the disk is filled while the writer runs, then space is given back. Without
namespaces the writer's RLIMIT_FSIZE is lowered instead (SIGXFSZ ignored, so writes fail with
EFBIG). Every acknowledged write must survive, the writer must keep running, and every store
must acknowledge writes again once space is back.

readonly: the same tmpfs remounted read-only and then read-write again (needs namespaces).
"""

import argparse
import ctypes
import os
import queue
import random
import resource
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

STORES = ["settings", "facts", "undo", "activity", "chats", "money", "bills", "memory",
          "understanding", "mailids", "mailfiles"]
DATABASES = ["memory.sqlite", "understanding.sqlite", "mail-ids.sqlite"]
PR_SET_PDEATHSIG = 1


class Failure(Exception):
    pass


class Home:
    """A fresh home for the writer: its config, data and runtime folders under `root`."""

    def __init__(self, root):
        self.root = root
        self.runtime = os.path.join(root, "run")
        self.config = os.path.join(root, "config")
        for sub in ("home", "config", "data", "cache", "run"):
            os.makedirs(os.path.join(root, sub), mode=0o700, exist_ok=True)
        os.chmod(self.runtime, 0o700)

    @property
    def data(self):
        return os.path.join(self.runtime, "mivan-test-run")

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("MIVEL_TEST_HOST", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env.update({
            "HOME": os.path.join(self.root, "home"),
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "QT_QPA_PLATFORM": "offscreen",
            "LC_ALL": "C.UTF-8",
            "TZ": "UTC",
        })
        return env


class Writer:
    """One run of `mivel --selftest-stores`, its lines read on a thread."""

    def __init__(self, mivel, home, check_only=False, ignore_xfsz=False):
        args = [mivel, "--selftest-stores-check" if check_only else "--selftest-stores"]

        def prepare():
            # The writer goes with the harness, whatever ends it.
            ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
            if ignore_xfsz:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        self.started = time.monotonic()
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     env=home.env(), preexec_fn=prepare)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("utf-8", "replace").rstrip("\n"))
        self.lines.put(None)

    def next_line(self, timeout):
        try:
            return self.lines.get(timeout=max(0.0, timeout))
        except queue.Empty:
            return ""  # nothing yet

    def kill(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        self.reader.join()

    def alive(self):
        return self.proc.poll() is None


class Ledger:
    """Every write the stores acknowledged, and what each start found."""

    def __init__(self):
        self.acked = {s: set() for s in STORES}
        self.keeps = {}
        self.checks = 0
        self.survived = {s: 0 for s in STORES}
        self.failures = []
        self.litter = set()
        self.notes = []

    def take(self, line, counts=None):
        parts = line.split(" ", 3)
        if parts[0] == "ack" and len(parts) >= 3:
            self.acked[parts[1]].add(int(parts[2]))
            if counts is not None:
                counts.setdefault(parts[1], {"ack": 0, "fail": 0})["ack"] += 1
        elif parts[0] == "fail" and len(parts) >= 3 and counts is not None:
            counts.setdefault(parts[1], {"ack": 0, "fail": 0})["fail"] += 1
            counts.setdefault("why", {})[parts[1]] = parts[3] if len(parts) > 3 else ""

    def check(self, report, label, may_refuse=False, may_keep_litter=False):
        """Checks one start's report against every acknowledged write; False when a store failed.
        With `may_refuse`, a store may say it can't be opened just now (a full disk), as long as
        it says why; what it holds is checked at the next start that opens it."""
        self.checks += 1
        stores, have, bad, aside, litter = {}, {}, {}, [], []
        for line in report:
            parts = line.split(" ")
            if parts[0] == "store":
                stores[parts[1]] = " ".join(parts[2:])
            elif parts[0] == "keeps":
                self.keeps[parts[1]] = int(parts[2])
            elif parts[0] == "have":
                have[parts[1]] = {int(x) for x in parts[2:]}
            elif parts[0] == "bad":
                bad.setdefault(parts[1], []).append(" ".join(parts[2:]))
            elif parts[0] == "aside":
                aside.append(parts[1])
            elif parts[0] == "litter":
                litter.append(parts[1])
        ok = True
        for store in STORES:
            problems = []
            state = stores.get(store, "not reported")
            if may_refuse and state.startswith("failed ") and len(state) > len("failed "):
                self.notes.append("%s: %s %s" % (label, store, state))
                self.survived[store] += 1
                continue
            if state != "ok":
                problems.append("didn't open: %s" % stores.get(store, "not reported"))
            damaged = bad.get(store, [])
            problems += ["damaged record %s" % b for b in damaged[:3]]
            if len(damaged) > 3:
                problems.append("%d more damaged records" % (len(damaged) - 3))
            held = have.get(store, set())
            acked = self.acked[store]
            newest = max(held | acked, default=0)
            keeps = self.keeps.get(store, 0)
            lost = sorted(s for s in acked if s not in held and (keeps == 0 or s > newest - keeps))
            if lost:
                problems.append("lost %d acknowledged writes (%s)" % (len(lost), " ".join(map(str, lost[:10]))))
            if problems:
                ok = False
                self.failures.append("%s: %s: %s" % (label, store, "; ".join(problems)))
            else:
                self.survived[store] += 1
        for path in aside:
            ok = False
            self.failures.append("%s: a store file was set aside: %s" % (label, path))
        # A write killed midway leaves its hidden temporary file; the store sweeps it as it opens.
        for path in litter:
            if may_keep_litter:
                continue  # a read-only folder keeps them; the next writable start must sweep them
            ok = False
            self.litter.add(path)
            self.failures.append("%s: a killed write's temporary file was still there after the stores opened: %s"
                                 % (label, path))
        return ok


def integrity(home, label, ledger):
    """PRAGMA integrity_check on a copy of each database with its journal files."""
    with tempfile.TemporaryDirectory() as copy:
        for name in DATABASES:
            base = os.path.join(home.data, name)
            if not os.path.exists(base):
                continue
            for suffix in ("", "-wal", "-journal"):
                if os.path.exists(base + suffix):
                    shutil.copyfile(base + suffix, os.path.join(copy, name + suffix))
            db = sqlite3.connect(os.path.join(copy, name))
            try:
                result = [row[0] for row in db.execute("PRAGMA integrity_check")]
            except sqlite3.DatabaseError as error:
                result = [str(error)]
            finally:
                db.close()
            if result != ["ok"]:
                ledger.failures.append("%s: %s integrity_check: %s" % (label, name, "; ".join(result[:5])))


def read_report(writer, timeout=60):
    """The lines before "ready"; None when the run ended (or was killed) first."""
    report = []
    deadline = time.monotonic() + timeout
    while True:
        line = writer.next_line(deadline - time.monotonic())
        if line is None:
            return None
        if line == "ready":
            return report
        if line == "" and time.monotonic() >= deadline:
            raise Failure("the stores didn't open within %d s" % timeout)
        if line:
            report.append(line)


def final_check(mivel, home, ledger, label="final check"):
    checker = Writer(mivel, home, check_only=True)
    report = read_report(checker)
    checker.kill()
    if report is None:
        raise Failure("the check run ended before it was ready")
    ledger.check(report, label)
    integrity(home, label, ledger)


def run_kills(mivel, kills, seed, root):
    rng = random.Random(seed)
    home = Home(root)
    ledger = Ledger()
    early = 0
    for n in range(kills):
        writer = Writer(mivel, home)
        # A random moment of the run: now and then while the stores are still being opened.
        if rng.random() < 0.15:
            at = writer.started + rng.uniform(0.0, 0.3)
        else:
            at = None
        report, ready = [], False
        # Otherwise a moment among the writes: a few milliseconds after a random number of them
        # (so that a slow disk still sees writes in every run), and at most 1 s after the stores opened.
        acks_before_kill = rng.randrange(0, 250)
        acks = 0

        def take(line):
            nonlocal ready, at, acks
            if ready:
                ledger.take(line)
                acks += 1
                if acks == acks_before_kill and at is not None:
                    at = min(at, time.monotonic() + rng.uniform(0.0, 0.015))
            elif line == "ready":
                ready = True
                ledger.check(report, "start %d" % (n + 1))
                if at is None:
                    at = time.monotonic() + (rng.uniform(0.0, 0.015) if acks_before_kill == 0 else 1.0)
            else:
                report.append(line)

        while True:
            now = time.monotonic()
            if at is not None and now >= at:
                break
            line = writer.next_line(at - now if at is not None else 1.0)
            if line is None:
                raise Failure("run %d: the writer ended by itself (status %s)" % (n + 1, writer.proc.poll()))
            if line:
                take(line)
            elif not ready and now - writer.started > 60:
                raise Failure("run %d: the stores didn't open within 60 s" % (n + 1))
        writer.kill()
        # Lines already in the pipe were printed, so acknowledged, before the kill.
        while True:
            line = writer.next_line(0)
            if not line:
                break
            take(line)
        if not ready:
            early += 1
        integrity(home, "after kill %d" % (n + 1), ledger)
    final_check(mivel, home, ledger)
    total = sum(len(a) for a in ledger.acked.values())
    print("kills: %d (%d while the stores were opening), seed %d, acknowledged writes: %d"
          % (kills, early, seed, total))
    print("%-14s %8s %10s" % ("store", "survived", "acked"))
    for store in STORES:
        print("%-14s %4d/%-4d %9d" % (store, ledger.survived[store], ledger.checks, len(ledger.acked[store])))
    print("temporary files of killed writes still there after a start: %d" % len(ledger.litter))
    return ledger


# ---- full disk and read-only folder ----

def in_namespace():
    return os.environ.get("MIVEL_CRASH_NAMESPACE") == "1"


def namespaces_work():
    if os.environ.get("MIVEL_CRASH_NO_NAMESPACE") == "1":  # the fallback's own check
        return False
    try:
        return subprocess.run(["unshare", "-rm", "true"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def mount(*args):
    subprocess.run(["mount", *args], check=True)


class Ballast:
    """Fills the filesystem of `folder` and keeps it full until stopped."""

    def __init__(self, folder):
        self.folder = folder
        self.files = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._fill, daemon=True)
        self.thread.start()

    def _fill(self):
        chunk = b"\0" * 65536
        while not self.stopping.is_set():
            path = os.path.join(self.folder, "ballast-%d" % len(self.files))
            self.files.append(path)
            try:
                with open(path, "wb", buffering=0) as f:
                    while not self.stopping.is_set():
                        f.write(chunk)
            except OSError:
                pass
            # The writer frees space as it renames over old files; take it again soon.
            for size in (4096, 512):
                try:
                    with open(path + "-small", "ab", buffering=0) as f:
                        while True:
                            f.write(b"\0" * size)
                except OSError:
                    pass
            self.stopping.wait(0.001)

    def remove(self):
        self.stopping.set()
        self.thread.join()
        for path in self.files:
            for p in (path, path + "-small"):
                if os.path.exists(p):
                    os.unlink(p)


def drain(writer, ledger, counts, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        line = writer.next_line(end - time.monotonic())
        if line is None:
            raise Failure("the writer ended (status %s) while its disk was full or read-only"
                          % writer.proc.poll())
        if line:
            ledger.take(line, counts)


def until_every_store(writer, ledger, what, timeout, label):
    """Runs until every store has `what` ("ack" or "fail") at least once, or `timeout` passes;
    the counts and the stores that had none."""
    counts = {}
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        line = writer.next_line(min(0.2, end - time.monotonic()))
        if line is None:
            raise Failure("%s: the writer ended (status %s)" % (label, writer.proc.poll()))
        if line:
            ledger.take(line, counts)
        if all(counts.get(s, {}).get(what, 0) > 0 for s in STORES):
            break
    missing = [s for s in STORES if counts.get(s, {}).get(what, 0) == 0]
    return counts, missing


def print_counts(title, counts):
    print(title)
    for s in STORES:
        c = counts.get(s, {"ack": 0, "fail": 0})
        print("  %-14s refused %5d, saved %5d  %s" % (s, c["fail"], c["ack"], counts.get("why", {}).get(s, "")[:100]))


def start_checked(mivel, home, ledger, label, ignore_xfsz=False, may_refuse=False, may_keep_litter=False):
    writer = Writer(mivel, home, ignore_xfsz=ignore_xfsz)
    report = read_report(writer)
    if report is None:
        raise Failure("%s: the writer ended before it was ready (status %s)" % (label, writer.proc.poll()))
    ledger.check(report, label, may_refuse, may_keep_litter)
    return writer


def recovered(writer, ledger, label):
    """Every store saves again."""
    counts, never_again = until_every_store(writer, ledger, "ack", 30, label)
    for s in never_again:
        c = counts.get(s, {})
        ledger.failures.append("%s: %s didn't save again once the folder could be written (%d refused: %s)"
                               % (label, s, c.get("fail", 0), counts.get("why", {}).get(s, "")[:150]))
    drain(writer, ledger, {}, 0.5)


def run_full(mivel, root):
    """The writer on a filesystem that fills up: killed while it is full, started again on the
    full disk, and given space back while it runs."""
    home = Home(root)
    ledger = Ledger()
    limited = not in_namespace()
    if limited:
        print("full: RLIMIT_FSIZE lowered on the writer (SIGXFSZ ignored: writes fail with EFBIG)")
    else:
        mount_tmpfs(home)
        print("full: a 48 MiB tmpfs in a user and mount namespace")

    def fill(writer):
        if limited:
            resource.prlimit(writer.proc.pid, resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))
            return None
        return Ballast(home.runtime)

    writer = start_checked(mivel, home, ledger, "start", ignore_xfsz=limited)
    drain(writer, ledger, {}, 1.0)
    ballast = fill(writer)
    # A store may still save now and then into space another one's failed write gave back: what
    # it acknowledges must be there later like everything else.
    counts, never_refused = until_every_store(writer, ledger, "fail", 5, "full")
    drain(writer, ledger, counts, 1.0)
    for s in never_refused:
        if counts.get(s, {}).get("ack", 0) == 0:
            ledger.failures.append("full: %s neither saved nor said its writes failed" % s)
    print_counts("while full:", counts)
    # Killed on the full disk: every store keeps its last good copy.
    writer.kill()
    integrity(home, "killed while full", ledger)

    writer = start_checked(mivel, home, ledger, "started on the full disk", ignore_xfsz=limited, may_refuse=True)
    if limited:
        fill(writer)
    drain(writer, ledger, {}, 1.0)
    if limited:
        resource.prlimit(writer.proc.pid, resource.RLIMIT_FSIZE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    else:
        ballast.remove()
    recovered(writer, ledger, "space back")
    writer.kill()
    final_check(mivel, home, ledger)
    return ledger


def run_readonly(mivel, root):
    """The data and settings folders turn read-only between two runs and writable again."""
    home = Home(root)
    ledger = Ledger()
    mount_tmpfs(home)
    print("readonly: a 48 MiB tmpfs in a user and mount namespace, remounted read-only between runs")
    writer = start_checked(mivel, home, ledger, "start")
    drain(writer, ledger, {}, 1.0)
    writer.kill()

    # A filesystem with files open for writing can't be remounted read-only, so the folder turns
    # read-only while no writer runs, and the next one starts on it.
    mount("-o", "remount,ro", home.runtime)
    # The first run was killed at a random moment, maybe mid-save: a read-only folder can't be
    # swept of that save's temporary file, so only the writable start after it answers for it.
    writer = start_checked(mivel, home, ledger, "read-only start", may_keep_litter=True)
    counts, never_refused = until_every_store(writer, ledger, "fail", 10, "read-only")
    drain(writer, ledger, counts, 1.0)
    print_counts("while read-only:", counts)
    for s in STORES:
        saved = counts.get(s, {}).get("ack", 0)
        if saved:
            ledger.failures.append("read-only: %s acknowledged %d writes it can't have saved" % (s, saved))
    for s in never_refused:
        ledger.failures.append("read-only: %s never said its writes failed" % s)
    writer.kill()
    integrity(home, "read-only", ledger)

    mount("-o", "remount,rw", home.runtime)
    writer = start_checked(mivel, home, ledger, "writable again")
    recovered(writer, ledger, "writable again")
    writer.kill()
    final_check(mivel, home, ledger)
    return ledger


def mount_tmpfs(home):
    """The runtime folder (the data folder's parent) and the settings folder on one tmpfs."""
    mount("-t", "tmpfs", "-o", "size=48m,mode=0700", "tmpfs", home.runtime)
    os.makedirs(os.path.join(home.runtime, "config"), mode=0o700)
    mount("--bind", os.path.join(home.runtime, "config"), home.config)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mivel")
    parser.add_argument("mode", choices=["kill", "full", "readonly"])
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--root", help=argparse.SUPPRESS)  # the folder made outside the namespace
    args = parser.parse_args()
    mivel = os.path.abspath(args.mivel)

    if args.mode in ("full", "readonly") and not in_namespace():
        if namespaces_work():
            # The folder is made and removed out here: the namespace's mounts go with it.
            root = tempfile.mkdtemp(prefix="mivel-crash-")
            try:
                env = dict(os.environ, MIVEL_CRASH_NAMESPACE="1")
                return subprocess.run(["unshare", "-rm", sys.executable, *sys.argv, "--root", root],
                                      env=env).returncode
            finally:
                shutil.rmtree(root, ignore_errors=True)
        if args.mode == "readonly":
            print("readonly: needs a user and mount namespace (unshare -rm), which this system refuses")
            return 1

    root = args.root or tempfile.mkdtemp(prefix="mivel-crash-")
    try:
        if args.mode == "kill":
            seed = args.seed if args.seed is not None else random.randrange(1 << 30)
            ledger = run_kills(mivel, args.kills, seed, root)
        else:
            ledger = run_full(mivel, root) if args.mode == "full" else run_readonly(mivel, root)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        if not args.root:
            shutil.rmtree(root, ignore_errors=True)
    for note in ledger.notes:
        print("note: " + note)
    for failure in ledger.failures[:40]:
        print("FAILED: " + failure)
    if len(ledger.failures) > 40:
        print("... and %d more" % (len(ledger.failures) - 40))
    return 1 if ledger.failures else 0


if __name__ == "__main__":
    sys.exit(main())
