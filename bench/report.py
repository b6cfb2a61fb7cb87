"""What a benchmark run found: medians, ratios, Markdown tables, an SVG chart.

    python3 bench/report.py RESULTS.json [--svg FILE] [--update-readme FILE]

renders a saved run again (bench.py writes RESULTS.json into its work folder,
and the graph case's into graph/ there) without measuring anything.

A ratio is taken within one pass over the flavours: each measurement against
the hand-written flavour's measurement of the same step in the same pass,
and the median of those ratios is reported. Passes rotate the order of the
flavours, so slow drifts of a shared machine fall on all of them alike. The
graph case pairs the same way: a flavour beside serde against the base built
in the same pass and setting, a flavour alone against the do-nothing chain.
"""

import argparse
import json
import statistics
import sys
from xml.sax.saxutils import escape

REFERENCE = "handwritten"
STEPS = ["release-cold", "release-incr", "debug-cold", "debug-incr", "check-cold", "check-incr"]
METRICS = {"wall": "wall seconds", "cpu": "CPU seconds (user and system)"}
README_BEGIN = ("<!-- bench:begin: written by bench/bench.py --update-readme; "
                "edit the prose outside -->")
README_END = "<!-- bench:end -->"
GRAPH_BEGIN = ("<!-- bench-graph:begin: written by bench/bench.py --update-readme; "
               "edit the prose outside -->")
GRAPH_END = "<!-- bench-graph:end -->"
NOTHING = "nothing"  # the graph case's reference alone
CHART_PATH = "bench/result.svg"  # the chart as the README links it, from the repository root


def label(flavour, meta):
    peers = meta.get("peers", {})
    if flavour == REFERENCE:
        return "hand-written impls"
    if flavour == "expanded":
        return "expanded (quenix's output as source)"
    if flavour == NOTHING:
        return "do-nothing chain"
    if flavour in peers:
        return "%s %s" % (flavour, peers[flavour])
    return flavour


def summarize(results):
    """{(flavour, step): {"wall": median, "wall_ratio": median, "cpu": ..., "cpu_ratio": ...}}."""
    ok = [r for r in results["rows"] if r["ok"]]
    ref = {(r["step"], r["run"]): r for r in ok if r["flavour"] == REFERENCE}
    cells = {}
    for flavour in results["flavours"]:
        for step in STEPS:
            rows = [r for r in ok if r["flavour"] == flavour and r["step"] == step]
            if not rows:
                continue
            cell = {}
            for metric in METRICS:
                cell[metric] = statistics.median(r[metric] for r in rows)
                ratios = [r[metric] / ref[(step, r["run"])][metric] for r in rows
                          if (step, r["run"]) in ref and ref[(step, r["run"])][metric] > 0]
                cell[metric + "_ratio"] = statistics.median(ratios) if ratios else None
            cells[(flavour, step)] = cell
    return cells


def steps_of(results):
    return [s for s in STEPS if any(r["step"] == s for r in results["rows"])]


def cell_text(cell, metric, reference):
    if cell is None:
        return "-"
    if reference or cell[metric + "_ratio"] is None:
        return "%.2f" % cell[metric]
    return "%.2f (%.2f×)" % (cell[metric], cell[metric + "_ratio"])


def table(results, cells, metric):
    steps = steps_of(results)
    out = ["| | " + " | ".join(steps) + " |", "|---|" + "---|" * len(steps)]
    for flavour in results["flavours"]:
        row = [cell_text(cells.get((flavour, s)), metric, flavour == REFERENCE) for s in steps]
        out.append("| %s | %s |" % (label(flavour, results["meta"]), " | ".join(row)))
    return out


def runs_text(meta):
    return "the median of %d runs" % meta["runs"] if meta["runs"] > 1 else "one run"


def jobs_text(meta):
    return "%s jobs" % meta["jobs"] if meta.get("jobs") else "cargo's default jobs"


def compilers_of(meta):
    """rustc, and the C++ compiler of quenix's core where it is known."""
    return [meta["rustc"]] + (["%s for quenix's core" % meta["cxx"]] if meta.get("cxx") else [])


def not_measured(meta):
    return ["Not measured: %s." % note for note in meta.get("skipped", [])]


def caption(meta):
    """One paragraph: what was built, how, on which machine, with which compilers, when."""
    parts = ["%s; %s of each step, in one run of `%s` on %s." % (
        meta["model"], runs_text(meta), meta["command"], meta["date"])]
    parts.append("Machine: %s cores (%s), %s GiB, %s." % (
        meta["cores"], meta["cpu"], meta["memory_gib"], jobs_text(meta)))
    compilers = compilers_of(meta)
    if meta.get("nightly"):
        compilers.append("the expansion printed by %s" % meta["nightly"])
    parts.append("Compilers: %s." % "; ".join(compilers))
    if meta.get("peers"):
        parts.append("Peers: %s, from %s." % (
            ", ".join("%s %s" % kv for kv in sorted(meta["peers"].items())), meta["peer_source"]))
    return " ".join(parts + not_measured(meta))


def markdown(results):
    """The README's block: chart, caption, and the wall and CPU tables."""
    cells = summarize(results)
    meta = results["meta"]
    out = ["![Build times per flavour, cold and incremental, wall and CPU, with the ratio to "
           "hand-written impls](%s)" % CHART_PATH, "", caption(meta), ""]
    for metric, words in METRICS.items():
        out += ["Median %s, and the ratio to the hand-written impls:" % words, ""]
        out += table(results, cells, metric) + [""]
    failed = sorted({"%s %s" % (r["flavour"], r["step"]) for r in results["rows"] if not r["ok"]})
    if failed:
        out += ["Failed builds, left out of the medians: %s." % ", ".join(failed), ""]
    return "\n".join(out).rstrip("\n") + "\n"


def update_readme(path, block, begin_mark=README_BEGIN, end_mark=README_END):
    with open(path) as fh:
        text = fh.read()
    begin, end = text.find(begin_mark), text.find(end_mark)
    if begin < 0 or end < begin:
        raise ValueError("%s has no %s … %s block" % (path, begin_mark, end_mark))
    text = text[:begin + len(begin_mark)] + "\n" + block + text[end:]
    with open(path, "w") as fh:
        fh.write(text)


# ---------------------------------------------------------------------------
# The chart: four panels (cold and incremental builds, wall and CPU seconds),
# in each a group of bars per cargo command, one bar per flavour.
# ---------------------------------------------------------------------------

COLOURS = {"handwritten": "#8c8c8c", "quenix": "#d95f02", "expanded": "#f2a65a",
           "derive_more": "#1b9e77", "snafu": "#7570b3"}
OTHER_COLOURS = ["#e7298a", "#66a61e", "#a6761d"]
WIDTH, PANEL_W, MARGIN, STEP_LABEL_W, VALUE_LABEL_W = 980, 470, 14, 62, 118
BAR_H, BAR_GAP, GROUP_GAP, PANEL_HEAD = 14, 3, 12, 26


def colour(flavour, flavours):
    if flavour in COLOURS:
        return COLOURS[flavour]
    others = [f for f in flavours if f not in COLOURS]
    return OTHER_COLOURS[others.index(flavour) % len(OTHER_COLOURS)]


def svg(results):
    cells = summarize(results)
    meta = results["meta"]
    flavours = results["flavours"]
    commands = [c for c in ("release", "debug", "check")
                if any(s.startswith(c + "-") for s in steps_of(results))]
    group_h = len(flavours) * (BAR_H + BAR_GAP) - BAR_GAP
    panel_h = PANEL_HEAD + len(commands) * (group_h + GROUP_GAP)
    top = 86
    height = top + 2 * panel_h + 2 * GROUP_GAP + 36
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="Helvetica, Arial, sans-serif" font-size="12">'
           % (WIDTH, height, WIDTH, height),
           '<rect width="100%" height="100%" fill="#ffffff"/>',
           text(MARGIN, 24, "Compile time, %s" % meta["model"], size=16, weight="bold"),
           text(MARGIN, 44, "median seconds of %d run%s; on each bar the ratio to the hand-written "
                "impls; shorter is cheaper" % (meta["runs"], "s" if meta["runs"] > 1 else ""),
                fill="#444444")]
    x = MARGIN
    for flavour in flavours:  # legend
        out.append('<rect x="%d" y="56" width="12" height="12" fill="%s"/>'
                   % (x, colour(flavour, flavours)))
        name = label(flavour, meta)
        out.append(text(x + 16, 66, name))
        x += 16 + 7 * len(name) + 18
    for row, kind in enumerate(("cold", "incr")):
        for col, metric in enumerate(METRICS):
            px = MARGIN + col * (PANEL_W + 12)
            py = top + row * (panel_h + 2 * GROUP_GAP)
            out += panel(px, py, kind, metric, commands, flavours, cells)
    foot = "%s cores (%s); %s; %s" % (meta["cores"], meta["cpu"], meta["rustc"], meta["date"])
    out.append(text(MARGIN, height - 12, foot, size=11, fill="#666666"))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def panel(px, py, kind, metric, commands, flavours, cells):
    title = "%s, %s" % ("cold build (empty target folder)" if kind == "cold"
                        else "incremental build (touch src/lib.rs)", METRICS[metric].split(" (")[0])
    out = [text(px, py + 14, title, size=13, weight="bold")]
    values = [cells[(f, "%s-%s" % (c, kind))][metric] for f in flavours for c in commands
              if (f, "%s-%s" % (c, kind)) in cells]
    scale = (PANEL_W - STEP_LABEL_W - VALUE_LABEL_W) / max(values) if values else 0
    y = py + PANEL_HEAD
    for command in commands:
        step = "%s-%s" % (command, kind)
        middle = y + 2 + len(flavours) * (BAR_H + BAR_GAP) / 2
        out.append(text(px, middle, command, fill="#333333"))
        for flavour in flavours:
            cell = cells.get((flavour, step))
            bx = px + STEP_LABEL_W
            if cell is None:
                out.append(text(bx + 4, y + BAR_H - 3, "not measured", size=11, fill="#999999"))
            else:
                w = max(1.0, cell[metric] * scale)
                out.append('<rect x="%d" y="%d" width="%.1f" height="%d" fill="%s">'
                           '<title>%s %s: %.2f s</title></rect>'
                           % (bx, y, w, BAR_H, colour(flavour, flavours),
                              escape(flavour), step, cell[metric]))
                ratio = cell[metric + "_ratio"]
                words = escape("%.2f s" % cell[metric])
                if flavour != REFERENCE and ratio is not None:
                    words += '  <tspan font-weight="bold">%.2f×</tspan>' % ratio
                out.append('<text x="%.1f" y="%d" font-size="11">%s</text>'
                           % (bx + w + 4, y + BAR_H - 3, words))
            y += BAR_H + BAR_GAP
        y += GROUP_GAP - BAR_GAP
    return out


def text(x, y, words, size=12, weight=None, fill="#000000"):
    extra = ' font-weight="%s"' % weight if weight else ""
    return '<text x="%.1f" y="%.1f" font-size="%d" fill="%s"%s>%s</text>' % (
        x, y, size, fill, extra, escape(words))


# ---------------------------------------------------------------------------
# The graph case: one type beside serde's derive, and alone
# ---------------------------------------------------------------------------

def graph_summary(results):
    """{(case, flavour, cores): {"cpu": s, "wall": s, "cpu_ratio": r, "wall_ratio": r}}.

    Beside serde, a flavour's seconds are the median of its differences from
    the base built in the same pass and setting (the base's are its own). Alone,
    they are the flavour's own, with the median ratio to the do-nothing chain's.
    """
    ok = [r for r in results["rows"] if r["ok"]]
    by = {(r["case"], r["flavour"], r["cores"], r["run"]): r for r in ok}
    cells = {}
    for case, flavour, cores in {(r["case"], r["flavour"], r["cores"]) for r in ok}:
        rows = [r for r in ok if (r["case"], r["flavour"], r["cores"]) == (case, flavour, cores)]
        base = [by.get(("serde", "base", cores, r["run"])) for r in rows]
        nothing = [by.get(("alone", NOTHING, cores, r["run"])) for r in rows]
        cell = {}
        for metric in METRICS:
            if case == "serde" and flavour != "base":
                values = [r[metric] - b[metric] for r, b in zip(rows, base) if b]
            else:
                values = [r[metric] for r in rows]
            ratios = [r[metric] / n[metric] for r, n in zip(rows, nothing)
                      if case == "alone" and flavour != NOTHING and n and n[metric] > 0]
            if values:
                cell[metric] = statistics.median(values)
                cell[metric + "_ratio"] = statistics.median(ratios) if ratios else None
        if cell:
            cells[(case, flavour, cores)] = cell
    return cells


def graph_caption(meta):
    parts = ["One error type (%s, the crate case's first) in a cold `cargo build`; %s, in one "
             "run of `%s` on %s." % (meta["model"], runs_text(meta), meta["command"],
                                     meta["date"])]
    pinned = ["%d cores (CPUs %s, `--jobs %d`)" % (s["cores"], ", ".join(map(str, s["cpus"])),
                                                    s["cores"])
              for s in meta["settings"] if s["cores"]]
    parts.append("Machine: %s cores (%s), %s GiB; every crate built on all cores with %s%s." % (
        meta["cores"], meta["cpu"], meta["memory_gib"], jobs_text(meta),
        "".join(" and pinned to " + p for p in pinned)))
    parts.append("Compilers: %s." % "; ".join(compilers_of(meta)))
    crates = []
    if meta.get("serde"):
        crates.append("serde %s with its derive (syn %s)" % (meta["serde"].get("serde", "?"),
                                                             meta["serde"].get("syn", "?")))
    crates += ["%s %s" % kv for kv in sorted(meta.get("peers", {}).items())]
    if crates:
        parts.append("Crates: %s, from %s." % (", ".join(crates), meta["peer_source"]))
    return " ".join(parts + not_measured(meta))


def graph_markdown(results):
    """The README's graph block: the caption, the table beside serde and the table alone."""
    cells = graph_summary(results)
    meta = results["meta"]
    settings = [s["cores"] for s in meta["settings"]]
    head = []
    for cores in settings:
        where = "%s cores" % (cores or meta["cores"])
        head += ["CPU, %s" % where, "wall, %s" % where]
    head_rows = ["| | " + " | ".join(head) + " |", "|---|" + "---|" * len(head)]

    def row(name, cell_of, text_of):
        values = []
        for cores in settings:
            cell = cell_of(cores)
            values += [text_of(cell, m) if cell and m in cell else "-" for m in ("cpu", "wall")]
        return "| %s | %s |" % (name, " | ".join(values))

    out = [graph_caption(meta), ""]
    if any(k[0] == "serde" for k in cells):
        out += ["Beside serde's derive: a cold build of a crate with one struct deriving "
                "`serde::Serialize` (the base), and what the error type adds to it, the median of "
                "the differences within a pass (seconds):", ""] + head_rows
        out.append(row("the base: serde's derive", lambda c: cells.get(("serde", "base", c)),
                       lambda cell, m: "%.2f" % cell[m]))
        for flavour in results["flavours"]:
            out.append(row(label(flavour, meta), lambda c: cells.get(("serde", flavour, c)),
                           lambda cell, m: "%+.2f" % cell[m]))
        out.append("")
    out += ["Alone: the one-type crate's cold build (seconds), and the ratio to the do-nothing "
            "chain's: an empty proc-macro crate with an empty build script, under an empty "
            "runtime crate with an empty build script, over the hand-written impls:", ""]
    out += head_rows
    for flavour in results["flavours"]:
        out.append(row(label(flavour, meta), lambda c: cells.get(("alone", flavour, c)),
                       lambda cell, m: "%.2f" % cell[m] if cell[m + "_ratio"] is None
                       else "%.2f (%.2f×)" % (cell[m], cell[m + "_ratio"])))
    failed = sorted({"%s %s (%s cores)" % (r["flavour"], r["case"], r["cores"] or "all")
                     for r in results["rows"] if not r["ok"]})
    if failed:
        out += ["", "Failed builds, left out of the medians: %s." % ", ".join(failed)]
    return "\n".join(out).rstrip("\n") + "\n"


def write_outputs(results, svg_path=None, readme=None):
    """Write the chart (of the crate case) and the README block; return the Markdown block."""
    if results["meta"].get("case") == "graph":
        block = graph_markdown(results)
        if readme:
            update_readme(readme, block, GRAPH_BEGIN, GRAPH_END)
        return block
    block = markdown(results)
    if svg_path:
        with open(svg_path, "w") as fh:
            fh.write(svg(results))
    if readme:
        update_readme(readme, block)
    return block


def main(argv):
    ap = argparse.ArgumentParser(description="Render a saved benchmark run again.")
    ap.add_argument("results", help="results.json from a run's work folder")
    ap.add_argument("--svg", help="write the chart here")
    ap.add_argument("--update-readme", metavar="README", help="rewrite the block in this README")
    args = ap.parse_args(argv)
    with open(args.results) as fh:
        results = json.load(fh)
    print(write_outputs(results, args.svg, args.update_readme), end="")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
