"""Tests of the benchmark's own logic: `python3 -m unittest discover -s bench`.

The flavours' behaviour is tested by building them (bench.py --verify-only);
these cover what no build shows: that the crates stay the ones published
figures were taken on, how ratios are paired, the expansion's rewriting, and
the chart and README block.
"""

import hashlib
import os
import tempfile
import unittest
import xml.dom.minidom

import expand
import flavours
import graph
import report
from model import Model


class CrateTest(unittest.TestCase):
    def test_the_crates_stay_those_the_figures_were_taken_on(self):
        # A change here changes every figure: rerun the benchmark, update the
        # README with it, and these digests with it.
        model = Model(400)
        self.assertEqual(model.describe(), "400 error types: 168 structs, 232 enums with 1949 "
                                           "variants, 19 generic")
        digests = {f: hashlib.sha256(flavours.lib_text(model, f).encode()).hexdigest()[:16]
                   for f in flavours.FLAVOURS}
        self.assertEqual(digests, {"handwritten": "625a5b5a35f96011", "quenix": "fba1a273025f77d0",
                                   "snafu": "42f0c5c0249d5f73", "derive_more": "855996765b53e09f"})

    def test_the_graph_case_crates(self):
        with tempfile.TemporaryDirectory() as tmp:
            nothing = graph.write_nothing_chain(tmp)
            alone = graph.write_alone(tmp, "nothing", None, nothing)
            with open(os.path.join(alone, "Cargo.toml")) as fh:
                self.assertIn('nothing = { path = "../nothing-chain/nothing" }', fh.read())
            graph.add_serde(alone)
            with open(os.path.join(alone, "Cargo.toml")) as fh:
                toml = fh.read()
            with open(os.path.join(alone, "src", "lib.rs")) as fh:
                lib = fh.read()
        self.assertIn("[dependencies]\n" + graph.SERDE_REQUIREMENT + "\nnothing = ", toml)
        self.assertTrue(lib.endswith(graph.SERDE_ITEM))
        # the do-nothing chain's crate compiles the very impls the hand-written one does
        nothing, hand = (flavours.lib_text(graph.model(), f).splitlines()
                         for f in ("nothing", "handwritten"))
        self.assertEqual(len(nothing), len(hand))
        changed = {(a.strip(), b.strip()) for a, b in zip(nothing, hand)
                   if a != b and not a.startswith("//!")}
        self.assertEqual(changed, {("#[derive(Debug, nothing::Error)]", "#[derive(Debug)]")})

    def test_the_quenix_crate_depends_on_the_repository_as_on_a_registry_crate(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "q")
            flavours.write_crate(Model(3), "quenix", out, os.path.join(tmp, "repo", "quenix"))
            with open(os.path.join(out, "Cargo.toml")) as fh:
                toml = fh.read()
        self.assertIn('quenix = { path = "../repo/quenix" }', toml)
        # built as from a registry, as the peers are: not incrementally
        self.assertIn('[profile.dev.package."*"]\nincremental = false\n'
                      '[profile.dev.build-override]\nincremental = false\n', toml)


PRINTED = '''#![feature(prelude_import)]
extern crate std;
#[prelude_import]
use std::prelude::rust_2021::*;
pub mod m0000 {
    use quenix::Error;
    pub enum E {

        #[error("a ] and #[from] in a message")]
        A(
            #[from]
            std::fmt::Error),
    }
    #[automatically_derived]
    impl ::core::fmt::Debug for E {
        fn fmt(&self, f: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match self { E::A(x) => f.write_str("}") }
        }
    }
    impl ::core::fmt::Display for E {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            __formatter.write_str("a ] and #[from] in a message")
        }
    }
}
'''


class ExpandTest(unittest.TestCase):
    def test_the_printed_expansion_loses_the_derive_and_keeps_its_output(self):
        text, types = expand.strip_expansion(PRINTED)
        self.assertEqual(types, 1)
        for gone in ("prelude_import", "extern crate std", "use quenix::Error",
                     "#[error(", "            #[from]", "impl ::core::fmt::Debug"):
            self.assertNotIn(gone, text)
        self.assertIn("    #[derive(Debug)]\n    pub enum E {", text)
        self.assertIn("std::fmt::Error),", text)
        # literals are not read as attributes or brackets
        self.assertIn('write_str("a ] and #[from] in a message")', text)
        self.assertTrue(text.rstrip().endswith("}\n}"))

    def test_a_type_without_a_printed_debug_impl_is_an_error(self):
        printed = PRINTED.replace("#[automatically_derived]\n    impl ::core::fmt::Debug",
                                  "impl Foo")
        with self.assertRaises(expand.ExpandError):
            expand.strip_expansion(printed)


def results(rows, flavours_=("handwritten", "quenix")):
    meta = {"model": "2 error types", "runs": 2, "command": "python3 bench/bench.py",
            "date": "2026-01-01", "cores": 4, "cpu": "CPU", "memory_gib": 8, "jobs": None,
            "rustc": "rustc 1.95.0", "cxx": "g++ 12", "nightly": None, "peers": {},
            "peer_source": "cargo's sources", "skipped": ["snafu (unresolvable)"]}
    return {"meta": meta, "flavours": list(flavours_), "rows": [
        {"flavour": f, "step": s, "run": r, "wall": w, "cpu": c, "maxrss_kb": 0, "ok": ok}
        for f, s, r, w, c, ok in rows]}


class ReportTest(unittest.TestCase):
    # In pass 2 the machine is twice as slow for both flavours: the ratio holds
    # at 2 while the median seconds move.
    ROWS = [("handwritten", "check-cold", 1, 1.0, 2.0, True),
            ("quenix", "check-cold", 1, 2.0, 6.0, True),
            ("handwritten", "check-cold", 2, 4.0, 8.0, True),
            ("quenix", "check-cold", 2, 8.0, 24.0, True),
            ("quenix", "check-incr", 1, 9.0, 9.0, False)]

    def test_ratios_pair_measurements_of_one_pass(self):
        cell = report.summarize(results(self.ROWS))[("quenix", "check-cold")]
        self.assertEqual((cell["wall"], cell["wall_ratio"]), (5.0, 2.0))
        self.assertEqual((cell["cpu"], cell["cpu_ratio"]), (15.0, 3.0))

    def test_tables_show_ratios_failures_and_what_was_skipped(self):
        block = report.markdown(results(self.ROWS))
        self.assertIn("| | check-cold | check-incr |", block)
        self.assertIn("| hand-written impls | 2.50 | - |", block)
        self.assertIn("| quenix | 5.00 (2.00×) | - |", block)
        self.assertIn("| quenix | 15.00 (3.00×) | - |", block)
        self.assertIn("Failed builds, left out of the medians: quenix check-incr.", block)
        self.assertIn("Not measured: snafu (unresolvable).", block)
        self.assertIn("](bench/result.svg)", block)

    def test_the_chart_has_a_bar_per_figure_with_its_ratio(self):
        chart = report.svg(results(self.ROWS))
        dom = xml.dom.minidom.parseString(chart)
        bars = [r for r in dom.getElementsByTagName("rect") if r.getElementsByTagName("title")]
        self.assertEqual(len(bars), 4)  # 2 flavours x check-cold x wall and CPU
        self.assertIn(">2.00×<", chart)
        self.assertIn(">3.00×<", chart)
        self.assertEqual(chart.count("not measured"), 4)  # check-incr, wall and CPU

    def test_the_readme_blocks_are_replaced_and_the_prose_kept(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "README.md")
            with open(path, "w") as fh:
                fh.write("before\n%s\nold figures\n%s\nafter\n" % (report.README_BEGIN,
                                                                   report.README_END))
                fh.write("%s\nold graph\n%s\n" % (report.GRAPH_BEGIN, report.GRAPH_END))
            report.update_readme(path, "new figures\n")
            report.update_readme(path, "new figures\n")
            report.update_readme(path, "new graph\n", report.GRAPH_BEGIN, report.GRAPH_END)
            with open(path) as fh:
                self.assertEqual(fh.read(), "before\n%s\nnew figures\n%s\nafter\n%s\nnew graph\n%s\n"
                                 % (report.README_BEGIN, report.README_END, report.GRAPH_BEGIN,
                                    report.GRAPH_END))
            with open(path, "w") as fh:
                fh.write("no block\n")
            with self.assertRaises(ValueError):
                report.update_readme(path, "x\n")


def graph_results(rows, flavours_=("handwritten", "nothing", "quenix")):
    meta = {"case": "graph", "model": "an enum of 11 variants", "runs": 2,
            "command": "python3 bench/bench.py --cases graph", "date": "2026-01-01", "cores": 8,
            "cpu": "CPU", "memory_gib": 8, "jobs": None, "rustc": "rustc 1.95.0", "cxx": None,
            "peers": {}, "peer_source": "/registry", "serde": {"serde": "1.0.152", "syn": "1.0.107"},
            "settings": [{"cores": None, "cpus": None}, {"cores": 2, "cpus": [0, 1]}],
            "skipped": ["snafu (unresolvable)"]}
    return {"meta": meta, "flavours": list(flavours_), "rows": [
        {"case": case, "flavour": f, "cores": c, "run": r, "wall": w, "cpu": cpu, "ok": ok}
        for case, f, c, r, w, cpu, ok in rows]}


class GraphReportTest(unittest.TestCase):
    # Pass 2 is slower on the whole machine: the differences from the base of
    # the same pass and setting, and the ratios to the do-nothing chain of the
    # same pass, are what count.
    ROWS = [("serde", "base", None, 1, 3.0, 10.0, True),
            ("serde", "quenix", None, 1, 3.5, 12.0, True),
            ("serde", "base", None, 2, 6.0, 20.0, True),
            ("serde", "quenix", None, 2, 6.5, 23.0, True),
            ("serde", "quenix", None, 3, 1.0, 1.0, True),  # no base in pass 3: unpaired
            ("serde", "base", 2, 1, 5.0, 9.0, True),
            ("serde", "quenix", 2, 1, 5.0, 9.0, False),  # failed: left out
            ("alone", "nothing", None, 1, 0.2, 0.5, True),
            ("alone", "quenix", None, 1, 1.0, 2.0, True),
            ("alone", "nothing", None, 2, 0.4, 1.0, True),
            ("alone", "quenix", None, 2, 1.6, 3.0, True)]

    def test_marginals_pair_with_the_base_and_ratios_with_the_do_nothing_chain(self):
        cells = report.graph_summary(graph_results(self.ROWS))
        beside = cells[("serde", "quenix", None)]
        self.assertEqual((beside["cpu"], beside["wall"], beside["cpu_ratio"]), (2.5, 0.5, None))
        self.assertEqual(cells[("serde", "base", None)]["cpu"], 15.0)
        self.assertNotIn(("serde", "quenix", 2), cells)
        alone = cells[("alone", "quenix", None)]
        self.assertEqual((alone["cpu"], alone["cpu_ratio"]), (2.5, 3.5))
        self.assertEqual((alone["wall"], alone["wall_ratio"]), (1.3, 4.5))
        self.assertIsNone(cells[("alone", "nothing", None)]["cpu_ratio"])

    def test_the_block_has_a_column_per_setting_and_says_what_is_missing(self):
        block = report.graph_markdown(graph_results(self.ROWS))
        self.assertIn("| | CPU, 8 cores | wall, 8 cores | CPU, 2 cores | wall, 2 cores |", block)
        self.assertIn("| the base: serde's derive | 15.00 | 4.50 | 9.00 | 5.00 |", block)
        self.assertIn("| quenix | +2.50 | +0.50 | - | - |", block)
        self.assertIn("| quenix | 2.50 (3.50×) | 1.30 (4.50×) | - | - |", block)
        self.assertIn("| do-nothing chain | 0.75 | 0.30 | - | - |", block)
        self.assertIn("pinned to 2 cores (CPUs 0, 1, `--jobs 2`)", block)
        self.assertIn("serde 1.0.152 with its derive (syn 1.0.107)", block)
        self.assertIn("Not measured: snafu (unresolvable).", block)
        self.assertIn("Failed builds, left out of the medians: quenix serde (2 cores).", block)
        # without serde, the table beside it is left out
        alone_only = report.graph_markdown(graph_results(
            [r for r in self.ROWS if r[0] == "alone"]))
        self.assertNotIn("Beside serde", alone_only)
        self.assertIn("| quenix | 2.50 (3.50×)", alone_only)


if __name__ == "__main__":
    unittest.main()
