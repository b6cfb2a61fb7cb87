#!/usr/bin/env python3
"""What quenix costs a build, in two cases.

    python3 bench/bench.py [options]

The crate case: the same crate of N error types, once per flavour.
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

The graph case: one error type (the model's first), per flavour, in cold
`cargo build`s: beside a base crate that already builds serde's derive, as
the difference from the base built in the same pass, and alone, against a
do-nothing chain of quenix's shape (graph.py). Each pass builds them all on
the whole machine and again pinned to two cores with --jobs 2 (--cores).
Its block and raw figures are graph/summary.md and graph/results.json.

The peers come from wherever cargo gets crates (crates.io, or the source
replacement of cargo's own configuration), or from a directory of crates
named by --registry-dir or QUENIX_BENCH_REGISTRY, such as the one Debian's
librust-*-dev packages install; so does serde. A flavour that cannot be had
(the peers unresolvable, no nightly toolchain for `expanded`) is skipped and
named, and so is the graph case's serde half without serde.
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
import graph
import report
from model import Model

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUENIX_DIR = os.path.join(ROOT, "quenix")
ALL_FLAVOURS = ("handwritten", "quenix", "expanded", "derive_more", "snafu", "nothing")
CRATE_FLAVOURS = ALL_FLAVOURS[:-1]  # the do-nothing chain is the graph case's alone
CASES = ("crate", "graph")
DEFAULT_RUNS = {"crate": 3, "graph": 5}
GRAPH_ORDER = ("handwritten", "nothing", "quenix", "expanded", "derive_more", "snafu")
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
    ap.add_argument("--cases", default=" ".join(CASES),
                    help='the cases to run, of "crate graph" (default: both)')
    ap.add_argument("-n", type=int, default=400,
                    help="error types in the crate case's crate (default 400)")
    ap.add_argument("--runs", type=int,
                    help="passes over the flavours (default: 3 in the crate case, 5 in the graph "
                         "case)")
    ap.add_argument("--steps", default="release debug check",
                    help='the crate case\'s cargo commands to time, of "release debug check" '
                         '(default: all)')
    ap.add_argument("--cores", default="all 2",
                    help='the graph case\'s settings: "all" is the whole machine with cargo\'s '
                         'jobs (or --jobs), a number K pins the builds to K cores with --jobs K '
                         '(default: "all 2")')
    ap.add_argument("--flavours", default=" ".join(ALL_FLAVOURS),
                    help="flavours to build (default: all; handwritten is always built, nothing "
                         "only in the graph case)")
    ap.add_argument("--registry-dir", default=os.environ.get("QUENIX_BENCH_REGISTRY"),
                    help="a directory of crates to take the peers and serde from, e.g. "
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
                    help="where the crate case's chart goes (default: bench/result.svg)")
    ap.add_argument("--update-readme", action="store_true",
                    help="rewrite the result blocks of the repository's README.md")
    args = ap.parse_args(argv)
    args.cases = args.cases.replace(",", " ").split()
    for case in args.cases:
        if case not in CASES:
            ap.error("unknown case %r (known: %s)" % (case, " ".join(CASES)))
    args.steps = args.steps.split()
    for step in args.steps:
        if step not in COMMANDS:
            ap.error("unknown step %r (known: release debug check)" % step)
    wanted = args.flavours.replace(",", " ").split()
    for f in wanted:
        if f not in ALL_FLAVOURS:
            ap.error("unknown flavour %r (known: %s)" % (f, " ".join(ALL_FLAVOURS)))
    args.flavours = [f for f in ALL_FLAVOURS if f == "handwritten" or f in wanted]
    args.cores = [None if c == "all" else c for c in args.cores.replace(",", " ").split()]
    for c in args.cores:
        if c is not None and (not c.isdigit() or int(c) < 1):
            ap.error("--cores takes \"all\" and numbers of cores, not %r" % c)
    args.cores = [c if c is None else int(c) for c in args.cores]
    if args.n < 1 or (args.runs is not None and args.runs < 1) or not args.cores:
        ap.error("-n and --runs must be at least 1, and --cores name a setting")
    args.runs_crate = args.runs or DEFAULT_RUNS["crate"]
    args.runs_graph = args.runs or DEFAULT_RUNS["graph"]
    args.work = os.path.abspath(args.work or os.path.join(
        ROOT, "target", "bench", ("verify-n%d" if args.verify_only else "n%d") % args.n))
    return args


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        self.graph_work = os.path.join(args.work, "graph")
        self.model = Model(args.n)
        self.env = {k: v for k, v in os.environ.items() if k not in CLEARED_ENV}
        self.env.update(CARGO_TERM_COLOR="never", CARGO_TERM_PROGRESS_WHEN="never")
        # --offline for every cargo command; --jobs for those that compile
        self.offline = ["--offline"] if args.offline else []
        self.jobs = ["--jobs", str(args.jobs)] if args.jobs else []
        self.cargo_flags = self.offline + self.jobs
        self.skipped = []  # (flavour, why) of the crate case
        self.graph_skipped = []  # (what, why) of the graph case
        self.nightly = None
        self.peer_versions = {}
        self.graph_versions = {}  # serde's and syn's, as the base resolved them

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
    def write_registry_config(self):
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

    def prepare(self):
        """The crate case's crates, generated and tested: the flavours that are ready."""
        log("model: %s" % self.model.describe())
        ready = []
        for flavour in self.args.flavours:
            if flavour not in CRATE_FLAVOURS:
                continue
            try:
                self.generate(flavour)
            except Skip as why:
                self.skipped.append((flavour, str(why)))
                log("%s: skipped: %s" % (flavour, why))
                continue
            self.verify(self.crate(flavour), flavour)
            ready.append(flavour)
        return ready

    def generate(self, flavour):
        out = self.crate(flavour)
        if os.path.exists(out):
            shutil.rmtree(out)
        if flavour == "expanded":
            n = self.expand(self.model, os.path.join(self.work, "expanded-source"), out)
            log("expanded: %d derives written out by %s" % (n, self.nightly))
            return
        flavours.write_crate(self.model, flavour, out, QUENIX_DIR)
        if flavour in flavours.PEERS:
            self.peer_versions[flavour] = self.resolve(out, [flavour])[flavour]

    def expand(self, model, source, out):
        """Write the `expanded` crate of `model` to `out`; Skip without a nightly toolchain."""
        self.nightly = self.nightly or expand.nightly_version(self.args.nightly, self.env)
        if not self.nightly:
            raise Skip("no nightly toolchain to print the expansion (%s); "
                       "rustup toolchain install nightly" % self.args.nightly)
        flavours.write_crate(model, "quenix", source, QUENIX_DIR)
        try:
            return expand.write_expanded(source, QUENIX_DIR, out, self.args.nightly,
                                         os.path.join(self.work, "target-nightly"), self.env,
                                         self.cargo_flags)
        except expand.ExpandError as e:
            sys.exit("bench.py: expanded: %s" % e)

    def resolve(self, crate, names):
        """Write the crate's Cargo.lock; {name: version} of the named packages.

        Raises Skip when cargo cannot resolve the crate's dependencies.
        """
        where = self.args.registry_dir or "cargo's sources"
        try:
            r = self.cargo(crate, "generate-lockfile", flags=self.offline, timeout=300)
        except subprocess.TimeoutExpired:
            raise Skip("resolving it from %s took over 300 s" % where)
        if r.returncode != 0:
            errors = [line for line in r.stderr.splitlines() if line.startswith("error")]
            raise Skip("%s (from %s; --registry-dir names a directory of crates)"
                       % (errors[0] if errors else r.stderr.strip()[-200:], where))
        with open(os.path.join(crate, "Cargo.lock")) as fh:
            lock = fh.read()
        return {name: ", ".join(re.findall(r'name = "%s"\nversion = "([^"]+)"' % name, lock))
                or "?" for name in names}

    def verify(self, crate, what, test=True):
        """Build the crate and run its test (or only build it); a failure ends the benchmark."""
        started = time.monotonic()
        words = ["test", "--test", "chain", "-q"] if test else ["build", "-q"]
        r = self.cargo(crate, *words, target_dir=os.path.join(self.work, "target-verify"))
        if r.returncode != 0:
            lines = (r.stdout + r.stderr).rstrip().splitlines()
            # the first failure in full (a compile error or a test's), then the end
            first = next((k for k, line in enumerate(lines)
                          if line.startswith(("error", "---- "))), 0)
            shown = lines[first:first + 30] + ["…"] + lines[-5:]
            sys.exit("bench.py: %s: the crate's %s failed (%s):\n%s" % (
                what, "test" if test else "build", crate,
                "\n".join("    | " + line for line in shown)))
        passed = sum(int(m) for m in re.findall(r"test result: ok\. (\d+) passed", r.stdout))
        log("%s: %s (%.1f s)" % (what, "verified: %d tests passed" % passed if test else "built",
                                 time.monotonic() - started))

    def prepare_graph(self):
        """The graph case's crates, generated and tested: [(case, flavour)] of those ready."""
        work = self.graph_work
        if os.path.exists(work):
            shutil.rmtree(work)
        one = graph.model()
        log("graph case: %s, beside serde's derive and alone" % graph.describe())
        nothing = graph.write_nothing_chain(work)
        base = graph.write_base(work)
        try:
            self.graph_versions = self.resolve(base, ["serde", "syn"])
            self.verify(base, "graph base (serde)", test=False)
            ready = [("serde", "base")]
        except Skip as why:
            self.graph_skipped.append(("the crates beside serde", str(why)))
            log("graph: the crates beside serde: skipped: %s" % why)
            ready = []
        for flavour in self.args.flavours:
            alone = graph.crate_dir(work, "alone", flavour)
            try:
                if flavour == "expanded":
                    self.expand(one, os.path.join(work, "expanded-source"), alone)
                else:
                    graph.write_alone(work, flavour, QUENIX_DIR, nothing)
                if flavour in flavours.PEERS:
                    self.peer_versions.update(self.resolve(alone, [flavour]))
            except Skip as why:
                self.graph_skipped.append((flavour, str(why)))
                log("graph: %s: skipped: %s" % (flavour, why))
                continue
            self.verify(alone, "graph %s alone" % flavour)
            ready.append(("alone", flavour))
            if ready[0] != ("serde", "base"):
                continue
            twin = graph.crate_dir(work, "serde", flavour)
            shutil.copytree(alone, twin, ignore=shutil.ignore_patterns("target", "Cargo.lock"))
            graph.add_serde(twin)
            self.resolve(twin, [])
            self.verify(twin, "graph %s beside serde" % flavour)
            ready.append(("serde", flavour))
        return ready

    # -- measure ---------------------------------------------------------------------
    def measure(self, crate, row, command, logfile, jobs=None, cpus=None):
        """Run cargo `command` in `crate`; `row` with the build's figures added.

        `jobs` replaces --jobs; `cpus`, a set of CPUs, pins cargo and all it runs to them.
        """
        os.makedirs(os.path.dirname(logfile), exist_ok=True)
        flags = self.offline + (["--jobs", str(jobs)] if jobs else self.jobs)
        with open(logfile, "w") as out:
            started = time.perf_counter()
            # named, so that a target folder set in cargo's configuration is not shared
            env = dict(self.env, CARGO_TARGET_DIR=os.path.join(crate, "target"))
            proc = subprocess.Popen(["cargo", *command, *flags], cwd=crate, env=env,
                                    stdout=out, stderr=subprocess.STDOUT,
                                    preexec_fn=(lambda: os.sched_setaffinity(0, cpus))
                                    if cpus else None)
            # the rusage of cargo and of everything it waited for: rustc, build scripts, c++
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - started
        proc.returncode = os.waitstatus_to_exitcode(status)
        row = dict(row, wall=round(wall, 3), cpu=round(usage.ru_utime + usage.ru_stime, 3),
                   maxrss_kb=usage.ru_maxrss, ok=proc.returncode == 0)
        log("  %-26s %6.2f s wall %7.2f s CPU%s" % (
            " ".join(str(v or "all") if k == "cores" else str(v) for k, v in row.items()
                     if k in ("case", "flavour", "step", "cores")),
            row["wall"], row["cpu"], "" if row["ok"] else "  FAILED, see " + logfile))
        return row

    def passes(self, ready):
        rows = []
        for run in range(1, self.args.runs_crate + 1):
            k = (run - 1) % len(ready)
            order = ready[k:] + ready[:k]
            log("pass %d of %d: %s" % (run, self.args.runs_crate, " ".join(order)))
            for flavour in order:
                crate = self.crate(flavour)
                for command in self.args.steps:
                    for kind in ("cold", "incr"):
                        if kind == "cold":
                            shutil.rmtree(os.path.join(crate, "target"), ignore_errors=True)
                        else:
                            os.utime(os.path.join(crate, "src", "lib.rs"))
                        step = "%s-%s" % (command, kind)
                        rows.append(self.measure(
                            crate, {"flavour": flavour, "step": step, "run": run},
                            COMMANDS[command], os.path.join(
                                self.work, "logs", "%s.%s.%d.log" % (flavour, step, run))))
        for flavour in ready:
            shutil.rmtree(os.path.join(self.crate(flavour), "target"), ignore_errors=True)
        return rows

    def core_settings(self):
        """[(cores, jobs, cpus)] of the graph case: None cores is the whole machine."""
        have = sorted(os.sched_getaffinity(0))
        settings = []
        for cores in self.args.cores:
            if cores is None:
                settings.append((None, None, None))
            elif cores > len(have):
                self.graph_skipped.append(("%d cores" % cores, "this process has %d" % len(have)))
            else:
                settings.append((cores, cores, set(have[:cores])))
        return settings

    def graph_passes(self, ready, settings):
        rows = []
        for run in range(1, self.args.runs_graph + 1):
            k = (run - 1) % len(ready)
            order = ready[k:] + ready[:k]
            log("graph pass %d of %d" % (run, self.args.runs_graph))
            for cores, jobs, cpus in settings:
                for case, flavour in order:
                    crate = graph.crate_dir(self.graph_work, case, flavour)
                    shutil.rmtree(os.path.join(crate, "target"), ignore_errors=True)
                    rows.append(self.measure(
                        crate, {"case": case, "flavour": flavour, "cores": cores, "run": run},
                        COMMANDS["debug"], os.path.join(self.graph_work, "logs", "%s-%s.%s.%d.log"
                                                        % (case, flavour, cores or "all", run)),
                        jobs=jobs, cpus=cpus))
        for case, flavour in ready:
            shutil.rmtree(os.path.join(graph.crate_dir(self.graph_work, case, flavour), "target"),
                          ignore_errors=True)
        return rows

    # -- the run's facts ---------------------------------------------------------------
    def meta(self, argv, case, settings=()):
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
        meta = {
            "date": datetime.now(timezone.utc).strftime("%Y-%m-%d"),
            "command": " ".join(["python3 bench/bench.py"] + [shlex.quote(a) for a in argv]),
            "jobs": self.args.jobs,
            "cores": len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity")
            else os.cpu_count(),
            "cpu": cpu, "memory_gib": memory,
            "rustc": first_line(["rustc", "-V"]), "cargo": first_line(["cargo", "-V"]),
            "cxx": first_line(shlex.split(cxx) + ["--version"]) if cxx else None,
            "nightly": self.nightly,
            "peers": self.peer_versions,
            "peer_source": self.args.registry_dir or "cargo's sources",
        }
        if case == "crate":
            meta.update(n=self.args.n, model=self.model.describe(), runs=self.args.runs_crate,
                        steps=self.args.steps, skipped=["%s (%s)" % s for s in self.skipped])
        else:
            meta.update(case="graph", model=graph.describe(), runs=self.args.runs_graph,
                        settings=[{"cores": c, "cpus": sorted(cpus) if cpus else None}
                                  for c, _, cpus in settings],
                        serde=self.graph_versions,
                        skipped=["%s (%s)" % s for s in self.graph_skipped])
        return meta


def write_results(args, results, folder, svg=None):
    """results.json and summary.md into `folder`; the block printed, and into the README."""
    with open(os.path.join(folder, "results.json"), "w") as fh:
        json.dump(results, fh, indent=1)
    block = report.write_outputs(results, svg,
                                 os.path.join(ROOT, "README.md") if args.update_readme else None)
    with open(os.path.join(folder, "summary.md"), "w") as fh:
        fh.write(block)
    print("\n" + block, flush=True)
    log("raw figures: %s%s%s" % (os.path.join(folder, "results.json"),
                                 "; chart: " + svg if svg else "",
                                 "; README.md updated" if args.update_readme else ""))


def main(argv):
    args = parse_args(argv)
    bench = Bench(args)
    bench.write_registry_config()
    ready, graph_ready = [], []
    if "crate" in args.cases:
        ready = bench.prepare()
        skipped = [f for f, _ in bench.skipped]
        log("verified: %s (N = %d)%s" % (" ".join(ready), args.n,
                                         "; skipped: " + " ".join(skipped) if skipped else ""))
    if "graph" in args.cases:
        graph_ready = bench.prepare_graph()
        skipped = [what for what, _ in bench.graph_skipped]
        log("graph case verified: %d crates%s" % (
            len(graph_ready), "; skipped: " + ", ".join(skipped) if skipped else ""))
    if args.verify_only:
        return 0
    failed = False
    if ready:
        log("measuring %s (N = %d, %d runs, steps: %s)" % (
            " ".join(ready), args.n, args.runs_crate, " ".join(args.steps)))
        rows = bench.passes(ready)
        write_results(args, {"meta": bench.meta(argv, "crate"), "flavours": ready, "rows": rows},
                      args.work, svg=args.svg)
        failed = any(not r["ok"] for r in rows)
    if graph_ready:
        settings = bench.core_settings()
        log("measuring the graph case (%d runs, cores: %s)" % (
            args.runs_graph, " ".join(str(c or "all") for c, _, _ in settings)))
        rows = bench.graph_passes(graph_ready, settings)
        flavours_measured = [f for f in GRAPH_ORDER if ("alone", f) in graph_ready]
        write_results(args, {"meta": bench.meta(argv, "graph", settings),
                             "flavours": flavours_measured, "rows": rows}, bench.graph_work)
        failed = failed or any(not r["ok"] for r in rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
