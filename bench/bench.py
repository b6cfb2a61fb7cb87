#!/usr/bin/env python3
"""What quenix costs a build: the same crate of N error types, once per flavour.

    python3 bench/bench.py [options]

Flavours: handwritten (Display, Error and From impls by hand: the reference),
quenix, expanded (quenix's output written out as source, no proc macro),
derive_more 0.99 and snafu 0.7. Each crate is generated, then tested: every
struct and variant is built, formatted and its source chain walked, and must
give the texts the model says. Then, pass after pass with the flavours in a
rotating order, each is timed (wall, and CPU as user + system of cargo and
everything it ran):

    release-cold  rm -rf target; cargo build --release
    release-incr  touch src/lib.rs; cargo build --release
    debug-cold    rm -rf target; cargo build
    debug-incr    touch src/lib.rs; cargo build
    check-cold    rm -rf target; cargo check
    check-incr    touch src/lib.rs; cargo check

It prints Markdown tables of the medians with their ratios to the hand-written
flavour (the block the README shows), writes the chart to bench/result.svg,
and keeps the raw figures in the work folder (results.json; report.py renders
them again). Only ratios taken in one run mean much on a shared machine.

The peers come from wherever cargo gets crates (crates.io, or the source
replacement of cargo's own configuration), or from a directory of crates
named by --registry-dir or QUENIX_BENCH_REGISTRY, such as the one Debian's
librust-*-dev packages install. A flavour that cannot be had (the peers
unresolvable, no nightly toolchain for `expanded`) is skipped and named.
"""

import argparse
import json
import os
import platform
import re
import shlex
import shutil
import subprocess
import sys
import time
from datetime import datetime, timezone

import expand
import flavours
import report
from model import Model

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUENIX_DIR = os.path.join(ROOT, "quenix")
ALL_FLAVOURS = ("handwritten", "quenix", "expanded", "derive_more", "snafu")
COMMANDS = {"release": ["build", "--release"], "debug": ["build"], "check": ["check"]}
# Settings that would make one flavour's build differ from another's, or from
# a plain build: each build gets cargo's defaults and its own target folder.
CLEARED_ENV = ("RUSTFLAGS", "CARGO_ENCODED_RUSTFLAGS", "RUSTC_WRAPPER", "CARGO_BUILD_RUSTC_WRAPPER",
               "RUSTC_WORKSPACE_WRAPPER", "CARGO_TARGET_DIR", "CARGO_BUILD_TARGET_DIR",
               "CARGO_INCREMENTAL", "CARGO_BUILD_JOBS")


def log(*words):
    print(*words, flush=True)


class Skip(Exception):
    """A flavour that cannot be had here: said, not failed."""


def parse_args(argv):
    ap = argparse.ArgumentParser(
        prog="bench.py", description=__doc__.split("\n\n")[0],
        epilog="The default run is the one the README shows: python3 bench/bench.py",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", type=int, default=400, help="error types in the crate (default 400)")
    ap.add_argument("--runs", type=int, default=3, help="passes over the flavours (default 3)")
    ap.add_argument("--steps", default="release debug check",
                    help='cargo commands to time, of "release debug check" (default: all)')
    ap.add_argument("--flavours", default=" ".join(ALL_FLAVOURS),
                    help="flavours to build (default: all; handwritten is always built)")
    ap.add_argument("--registry-dir", default=os.environ.get("QUENIX_BENCH_REGISTRY"),
                    help="a directory of crates to take the peers from, e.g. "
                         "/usr/share/cargo/registry (default: $QUENIX_BENCH_REGISTRY, else "
                         "cargo's own sources)")
    ap.add_argument("--offline", action="store_true",
                    help="give cargo --offline: peers only from what is on the machine")
    ap.add_argument("--nightly", default=os.environ.get("QUENIX_BENCH_NIGHTLY", "cargo +nightly"),
                    help='the cargo that prints the expansion (default: $QUENIX_BENCH_NIGHTLY, '
                         'else "cargo +nightly")')
    ap.add_argument("--jobs", type=int, help="cargo --jobs (default: cargo's, one per core)")
    ap.add_argument("--work", help="scratch folder (default: target/bench/nN in the repository)")
    ap.add_argument("--verify-only", action="store_true",
                    help="generate and test every flavour, time nothing (the test suite's step)")
    ap.add_argument("--svg", default=os.path.join(ROOT, "bench", "result.svg"),
                    help="where the chart goes (default: bench/result.svg)")
    ap.add_argument("--update-readme", action="store_true",
                    help="rewrite the result block of the repository's README.md")
    args = ap.parse_args(argv)
    args.steps = args.steps.split()
    for step in args.steps:
        if step not in COMMANDS:
            ap.error("unknown step %r (known: release debug check)" % step)
    wanted = args.flavours.replace(",", " ").split()
    for f in wanted:
        if f not in ALL_FLAVOURS:
            ap.error("unknown flavour %r (known: %s)" % (f, " ".join(ALL_FLAVOURS)))
    args.flavours = [f for f in ALL_FLAVOURS if f == "handwritten" or f in wanted]
    if args.n < 1 or args.runs < 1:
        ap.error("-n and --runs must be at least 1")
    args.work = os.path.abspath(args.work or os.path.join(
        ROOT, "target", "bench", ("verify-n%d" if args.verify_only else "n%d") % args.n))
    return args


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        self.model = Model(args.n)
        self.env = {k: v for k, v in os.environ.items() if k not in CLEARED_ENV}
        self.env.update(CARGO_TERM_COLOR="never", CARGO_TERM_PROGRESS_WHEN="never")
        # --offline for every cargo command; --jobs for those that compile
        self.offline = ["--offline"] if args.offline else []
        self.cargo_flags = self.offline + (["--jobs", str(args.jobs)] if args.jobs else [])
        self.skipped = []  # (flavour, why)
        self.nightly = None
        self.peer_versions = {}

    def crate(self, flavour):
        return os.path.join(self.work, flavour)

    def cargo(self, crate, *words, flags=None, target_dir=None, timeout=None):
        env = dict(self.env, RUST_BACKTRACE="0")  # a failed test's message, not its stack
        if target_dir:
            env["CARGO_TARGET_DIR"] = target_dir
        flags = self.cargo_flags if flags is None else flags
        return subprocess.run(["cargo", *words, *flags], cwd=crate, env=env,
                              capture_output=True, text=True, timeout=timeout)

    # -- generate and verify ---------------------------------------------------------
    def prepare(self):
        os.makedirs(self.work, exist_ok=True)
        config = os.path.join(self.work, ".cargo", "config.toml")
        if self.args.registry_dir:
            registry = os.path.abspath(self.args.registry_dir)
            if not os.path.isdir(registry):
                sys.exit("bench.py: --registry-dir %s: no such directory" % registry)
            flavours.write(config, '[source.crates-io]\nreplace-with = "local-crates"\n\n'
                                   '[source.local-crates]\ndirectory = "%s"\n' % registry)
        elif os.path.exists(config):
            os.remove(config)
        log("model: %s" % self.model.describe())
        ready = []
        for flavour in self.args.flavours:
            try:
                self.generate(flavour)
            except Skip as why:
                self.skipped.append((flavour, str(why)))
                log("%s: skipped: %s" % (flavour, why))
                continue
            self.verify(flavour)
            ready.append(flavour)
        return ready

    def generate(self, flavour):
        out = self.crate(flavour)
        if os.path.exists(out):
            shutil.rmtree(out)
        if flavour == "expanded":
            self.nightly = expand.nightly_version(self.args.nightly, self.env)
            if not self.nightly:
                raise Skip("no nightly toolchain to print the expansion (%s); "
                           "rustup toolchain install nightly" % self.args.nightly)
            source = os.path.join(self.work, "expanded-source")
            flavours.write_crate(self.model, "quenix", source, QUENIX_DIR)
            try:
                n = expand.write_expanded(source, QUENIX_DIR, out, self.args.nightly,
                                          os.path.join(self.work, "target-nightly"), self.env,
                                          self.cargo_flags)
            except expand.ExpandError as e:
                sys.exit("bench.py: expanded: %s" % e)
            log("expanded: %d derives written out by %s" % (n, self.nightly))
            return
        flavours.write_crate(self.model, flavour, out, QUENIX_DIR)
        if flavour in flavours.PEERS:
            self.resolve_peer(flavour)

    def resolve_peer(self, flavour):
        where = self.args.registry_dir or "cargo's sources"
        try:
            r = self.cargo(self.crate(flavour), "generate-lockfile", flags=self.offline,
                           timeout=300)
        except subprocess.TimeoutExpired:
            raise Skip("resolving it from %s took over 300 s" % where)
        if r.returncode != 0:
            errors = [line for line in r.stderr.splitlines() if line.startswith("error")]
            raise Skip("%s (from %s; --registry-dir names a directory of crates)"
                       % (errors[0] if errors else r.stderr.strip()[-200:], where))
        with open(os.path.join(self.crate(flavour), "Cargo.lock")) as fh:
            m = re.search(r'name = "%s"\nversion = "([^"]+)"' % flavour, fh.read())
        self.peer_versions[flavour] = m.group(1) if m else "?"

    def verify(self, flavour):
        """Build the crate's test and run it; a failure ends the benchmark."""
        started = time.monotonic()
        r = self.cargo(self.crate(flavour), "test", "--test", "chain", "-q",
                       target_dir=os.path.join(self.work, "target-verify"))
        if r.returncode != 0:
            lines = (r.stdout + r.stderr).rstrip().splitlines()
            # the first failure in full (a compile error or a test's), then the end
            first = next((k for k, line in enumerate(lines)
                          if line.startswith(("error", "---- "))), 0)
            shown = lines[first:first + 30] + ["…"] + lines[-5:]
            sys.exit("bench.py: %s: the crate's test failed (%s):\n%s" % (
                flavour, self.crate(flavour), "\n".join("    | " + line for line in shown)))
        passed = sum(int(m) for m in re.findall(r"test result: ok\. (\d+) passed", r.stdout))
        log("%s: verified: %d tests passed (%.1f s)"
            % (flavour, passed, time.monotonic() - started))

    # -- measure ---------------------------------------------------------------------
    def measure(self, flavour, step, run, command):
        crate = self.crate(flavour)
        logfile = os.path.join(self.work, "logs", "%s.%s.%d.log" % (flavour, step, run))
        os.makedirs(os.path.dirname(logfile), exist_ok=True)
        with open(logfile, "w") as out:
            started = time.perf_counter()
            # named, so that a target folder set in cargo's configuration is not shared
            env = dict(self.env, CARGO_TARGET_DIR=os.path.join(crate, "target"))
            proc = subprocess.Popen(["cargo", *command, *self.cargo_flags], cwd=crate, env=env,
                                    stdout=out, stderr=subprocess.STDOUT)
            # the rusage of cargo and of everything it waited for: rustc, build scripts, c++
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - started
        proc.returncode = os.waitstatus_to_exitcode(status)
        row = {"flavour": flavour, "step": step, "run": run, "wall": round(wall, 3),
               "cpu": round(usage.ru_utime + usage.ru_stime, 3), "maxrss_kb": usage.ru_maxrss,
               "ok": proc.returncode == 0}
        log("  %-12s %-13s %6.2f s wall %7.2f s CPU%s" % (
            flavour, step, row["wall"], row["cpu"],
            "" if row["ok"] else "  FAILED, see " + logfile))
        return row

    def passes(self, ready):
        rows = []
        for run in range(1, self.args.runs + 1):
            k = (run - 1) % len(ready)
            order = ready[k:] + ready[:k]
            log("pass %d of %d: %s" % (run, self.args.runs, " ".join(order)))
            for flavour in order:
                crate = self.crate(flavour)
                for command in self.args.steps:
                    shutil.rmtree(os.path.join(crate, "target"), ignore_errors=True)
                    rows.append(self.measure(flavour, command + "-cold", run, COMMANDS[command]))
                    os.utime(os.path.join(crate, "src", "lib.rs"))
                    rows.append(self.measure(flavour, command + "-incr", run, COMMANDS[command]))
        for flavour in ready:
            shutil.rmtree(os.path.join(self.crate(flavour), "target"), ignore_errors=True)
        return rows

    # -- the run's facts ---------------------------------------------------------------
    def meta(self, argv):
        def first_line(cmd):
            try:
                r = subprocess.run(cmd, capture_output=True, text=True, env=self.env, timeout=60)
                return r.stdout.strip().splitlines()[0] if r.returncode == 0 else None
            except (OSError, IndexError, subprocess.TimeoutExpired):
                return None

        cpu = platform.processor() or platform.machine()
        try:
            with open("/proc/cpuinfo") as fh:
                m = re.search(r"^model name\s*:\s*(.+)$", fh.read(), re.M)
                cpu = m.group(1).strip() if m else cpu
            with open("/proc/meminfo") as fh:
                memory = round(int(re.search(r"MemTotal:\s*(\d+)", fh.read()).group(1)) / 2**20)
        except (OSError, AttributeError):
            memory = "?"
        cxx = os.environ.get("CXX") or next(
            (c for c in ("c++", "g++", "clang++") if shutil.which(c)), None)
        return {
            "date": datetime.now(timezone.utc).strftime("%Y-%m-%d"),
            "command": " ".join(["python3 bench/bench.py"] + [shlex.quote(a) for a in argv]),
            "n": self.args.n, "model": self.model.describe(), "runs": self.args.runs,
            "steps": self.args.steps, "jobs": self.args.jobs,
            "cores": len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity")
            else os.cpu_count(),
            "cpu": cpu, "memory_gib": memory,
            "rustc": first_line(["rustc", "-V"]), "cargo": first_line(["cargo", "-V"]),
            "cxx": first_line(shlex.split(cxx) + ["--version"]) if cxx else None,
            "nightly": self.nightly,
            "peers": self.peer_versions,
            "peer_source": self.args.registry_dir or "cargo's sources",
            "skipped": ["%s (%s)" % s for s in self.skipped],
        }


def main(argv):
    args = parse_args(argv)
    bench = Bench(args)
    ready = bench.prepare()
    skipped = [f for f, _ in bench.skipped]
    log("verified: %s (N = %d)%s" % (" ".join(ready), args.n,
                                     "; skipped: " + " ".join(skipped) if skipped else ""))
    if args.verify_only:
        return 0
    log("measuring %s (N = %d, %d runs, steps: %s)" % (
        " ".join(ready), args.n, args.runs, " ".join(args.steps)))
    rows = bench.passes(ready)
    results = {"meta": bench.meta(argv), "flavours": ready, "rows": rows}
    with open(os.path.join(args.work, "results.json"), "w") as fh:
        json.dump(results, fh, indent=1)
    block = report.write_outputs(results, args.svg,
                                 os.path.join(ROOT, "README.md") if args.update_readme else None)
    with open(os.path.join(args.work, "summary.md"), "w") as fh:
        fh.write(block)
    print("\n" + block, flush=True)
    log("raw figures: %s; chart: %s%s" % (
        os.path.join(args.work, "results.json"), args.svg,
        "; README.md updated" if args.update_readme else ""))
    return 1 if any(not r["ok"] for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
