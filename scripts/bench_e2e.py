#!/usr/bin/env python3
"""End-to-end benchmarks of the Linux client beside the bare engine, under Xvfb.

One command builds what it needs (the client against a local ERP test server, the bare-engine
program, the navigation probe) in build/bench, then runs, alternating between the client and
the bare engine:

  start-up  exec -> navigation requested (probe), -> first request at the ERP test server,
            -> the page's load event; then the idle memory after load (PSS of the process tree);
  bridge    round trips per second and p50/p99 latency from a local-origin page, through the
            client's call endpoint and message channel, and through the engine's raw transports
            in the bare engine (script message with reply, script message answered by a script,
            custom-scheme fetch), with small, 64 KiB, 1 MiB and 8 MiB payloads.

Results: <out>/bench_e2e.json and <out>/bench_e2e.md (also printed). Not part of the tests.
It reuses the end-to-end tests' harness (display, ERP test server, home folders, client runs)
and their page mechanism (extra page folder compiled into the asset store, report helper).
"""
import argparse
import json
import os
import platform
import queue
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
E2E_DIR = os.path.join(ROOT, "desktop", "tests", "e2e")
E2E_PAGES = os.path.join(E2E_DIR, "pages")
BENCH_PAGES = os.path.join(ROOT, "desktop", "bench", "pages")
# A port of its own, so that the benchmark and the end-to-end tests can run at the same time.
ERP_URL = "http://127.0.0.1:47923/"

BRIDGE_PAGE = "/bench/bridge.html"
LOCAL_ORIGIN = "skiff://localhost"
BARE_ORIGIN = "bare://localhost"

# The ERP page of the start-up runs: reports the wall-clock time of its load event.
STARTUP_SCRIPT = ("window.addEventListener('load', () => "
                  "report('loaded', {epoch_ms: Date.now()}));")


# Build ---------------------------------------------------------------------------------------

def build(build_dir):
    subprocess.run(
        ["cmake", "--preset", "e2e", "-B", build_dir, "-DCORVANTA_ERP_URL=" + ERP_URL,
         "-DCORVANTA_EXTRA_FRONTEND_DIR=%s;%s" % (E2E_PAGES, BENCH_PAGES),
         "-DCORVANTA_TESTS=OFF"],
        cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "corvanta-erp",
                    "bare-engine", "bench_navigation_probe"], cwd=ROOT, check=True)


def cached_value(build_dir, name):
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("%s is not set in %s" % (name, build_dir))


# Processes -----------------------------------------------------------------------------------

def process_tree(root):
    """The pid and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="utf-8") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def pss_by_process(root):
    """{process name: PSS in KiB} over the process tree ("ui" for the root, names made unique)."""
    result = {}
    for pid in process_tree(root):
        try:
            with open("/proc/%d/comm" % pid, encoding="utf-8") as comm:
                name = "ui" if pid == root else comm.read().strip()
            with open("/proc/%d/smaps_rollup" % pid, encoding="utf-8") as rollup:
                pss = next(int(line.split()[1]) for line in rollup if line.startswith("Pss:"))
        except (OSError, StopIteration):
            continue
        key, n = name, 2
        while key in result:
            key, n = "%s#%d" % (name, n), n + 1
        result[key] = pss
    return result


# Runs ----------------------------------------------------------------------------------------

class TimedRequests(list):
    """The ERP test server's request log, with the wall-clock time of each request."""

    def __init__(self):
        super().__init__()
        self.times = []

    def append(self, path):
        self.times.append(time.time())
        super().append(path)

    def first_time(self, path):
        for at, seen in zip(self.times, self):
            if seen == path:
                return at
        return None


class Bench:
    def __init__(self, harness, build_dir, workdir, args):
        self.h = harness
        self.args = args
        self.workdir = workdir
        self.client_program = args.client or os.path.join(build_dir, "desktop", "src",
                                                          "corvanta-erp")
        self.bare_program = os.path.join(build_dir, "desktop", "bench", "bare_engine",
                                         "bare-engine")
        self.probe = os.path.join(build_dir, "desktop", "bench", "libbench_navigation_probe.so")
        self.display = harness.Display(workdir)
        self.server = harness.ErpServer()
        self.runs = 0
        self.loads = []

    def stop(self):
        self.server.stop()
        self.display.stop()

    def fresh_home(self):
        self.runs += 1
        return self.h.Home(os.path.join(self.workdir, "home-%d" % self.runs))

    def start(self, engine, home, bare_address, extra_env=None):
        env = dict(extra_env or {})
        program = self.client_program
        if engine == "bare":
            program = self.bare_program
            env.update(BARE_ENGINE_ADDRESS=bare_address,
                       BARE_ENGINE_SERVE="%s:%s" % (E2E_PAGES, BENCH_PAGES))
        return self.h.Client(self.display, home, program=program, extra_env=env)

    def next_report(self, kinds):
        deadline = time.monotonic() + self.h.PATIENCE
        while time.monotonic() < deadline:
            try:
                report = self.server.reports.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if report.get("kind") in kinds:
                return report
        raise AssertionError("no %s report from the page" % "/".join(kinds))

    def drain_reports(self):
        while not self.server.reports.empty():
            self.server.reports.get_nowait()

    def startup_run(self, engine):
        home = self.fresh_home()
        self.server.requests = TimedRequests()
        self.server.erp_page(STARTUP_SCRIPT)
        self.drain_reports()
        probe_out = os.path.join(home.root, "navigation.txt")
        env = {"LD_PRELOAD": self.probe, "BENCH_NAVIGATION_PROBE_OUT": probe_out}
        self.loads.append(os.getloadavg()[0])
        exec_at = time.time()
        client = self.start(engine, home, ERP_URL, env)
        try:
            loaded = self.next_report(("loaded",))["data"]
            time.sleep(self.args.idle)
            pss = pss_by_process(client.process.pid)
        finally:
            client.stop()
        events = {}
        with open(probe_out, encoding="utf-8") as noted:
            for name, pid, at in (line.split() for line in noted):
                if int(pid) == client.process.pid:
                    events[name] = float(at)
        first_request = self.server.requests.first_time("/")
        return {
            "engine": engine,
            "gtk_init_ms": (events["gtk_init"] - exec_at) * 1000,
            "navigate_ms": (events["navigate"] - exec_at) * 1000,
            "first_request_ms": (first_request - exec_at) * 1000,
            "load_ms": loaded["epoch_ms"] - exec_at * 1000,
            "pss_kib": sum(pss.values()),
            "pss_by_process_kib": pss,
        }

    def bridge_run(self, engine):
        home = self.fresh_home()
        query = {"report": ERP_URL.rstrip("/") + "/report", "budget": str(self.args.budget)}
        if self.args.cases:
            query["cases"] = self.args.cases
        page = BRIDGE_PAGE + "?" + urllib.parse.urlencode(query)
        self.server.erp_page("location.href = %s;" % json.dumps(LOCAL_ORIGIN + page))
        self.drain_reports()
        self.loads.append(os.getloadavg()[0])
        client = self.start(engine, home, BARE_ORIGIN + page)
        results = []
        try:
            while True:
                report = self.next_report(("bridge", "done"))
                if report["kind"] == "done":
                    break
                data = dict(report["data"], engine=engine)
                results.append(data)
                print("  %-6s %-10s %-7s %s" % (
                    engine, data["transport"], data["payload"],
                    data.get("error") or "%9.1f/s p50 %.3f ms p99 %.3f ms" % (
                        data["per_second"], data["p50_ms"], data["p99_ms"])), flush=True)
        finally:
            client.stop()
        return results


def alternating(count):
    """Engine order over `count` pairs: client, bare, bare, client, ... (ABBA)."""
    order = []
    for i in range(count):
        order += ["client", "bare"] if i % 2 == 0 else ["bare", "client"]
    return order


# Summaries -----------------------------------------------------------------------------------

def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def spread(values):
    return {"median": statistics.median(values), "p90": percentile(values, 0.9),
            "min": min(values), "max": max(values), "n": len(values)}


STARTUP_METRICS = ("gtk_init_ms", "navigate_ms", "first_request_ms", "load_ms", "pss_kib")


def summarize_startup(runs):
    summary = {}
    for engine in ("client", "bare"):
        mine = [r for r in runs if r["engine"] == engine]
        summary[engine] = {metric: spread([r[metric] for r in mine])
                           for metric in STARTUP_METRICS}
        processes = {}
        for run in mine:
            for name, pss in run["pss_by_process_kib"].items():
                processes.setdefault(name, []).append(pss)
        summary[engine]["pss_by_process_kib"] = {
            name: statistics.median(values) for name, values in processes.items()}
    summary["ratio"] = {
        metric: summary["client"][metric]["median"] / summary["bare"][metric]["median"]
        for metric in STARTUP_METRICS}
    # Each client run against the bare run next to it: load that drifts during the benchmark
    # weighs on both sides of a pair alike.
    clients = [r for r in runs if r["engine"] == "client"]
    bares = [r for r in runs if r["engine"] == "bare"]
    summary["pairwise"] = {
        metric: spread([c[metric] / b[metric] for c, b in zip(clients, bares)])
        for metric in STARTUP_METRICS}
    extra = {metric: summary["client"][metric]["median"] - summary["bare"][metric]["median"]
             for metric in ("gtk_init_ms", "navigate_ms")}
    summary["shell_work_ms"] = {"before_gtk": extra["gtk_init_ms"],
                                "before_navigation": extra["navigate_ms"]}
    return summary


def summarize_bridge(results):
    cases = {}
    for r in results:
        if "error" in r:
            continue
        cases.setdefault((r["engine"], r["transport"], r["payload"]), []).append(r)
    summary = []
    for (engine, transport, payload), runs in cases.items():
        per_second = statistics.median(r["per_second"] for r in runs)
        summary.append({
            "engine": engine, "transport": transport, "payload": payload,
            "bytes": runs[0]["bytes"], "runs": len(runs),
            "per_second": per_second,
            "p50_ms": statistics.median(r["p50_ms"] for r in runs),
            "p99_ms": statistics.median(r["p99_ms"] for r in runs),
            "mib_per_second": per_second * runs[0]["bytes"] / (1 << 20),
        })
    return summary


def bridge_ratios(summary):
    rate = {(s["transport"], s["payload"]): s["per_second"] for s in summary}
    ratios = {}
    for name, mine, bound in (
            ("endpoint/raw_reply small", ("endpoint", "small"), ("raw_reply", "small")),
            ("endpoint/raw_scheme small", ("endpoint", "small"), ("raw_scheme", "small")),
            ("channel/raw_reply small", ("channel", "small"), ("raw_reply", "small")),
            ("channel/raw_eval small", ("channel", "small"), ("raw_eval", "small")),
            ("endpoint/raw_scheme json1m", ("endpoint", "json1m"), ("raw_scheme", "json1m")),
            ("endpoint/raw_scheme bin1m", ("endpoint", "bin1m"), ("raw_scheme", "bin1m"))):
        if mine in rate and bound in rate:
            ratios[name] = rate[mine] / rate[bound]
    return ratios


def growth(summary):
    """Per transport and payload kind: ms per call at 64 KiB, 1 MiB, 8 MiB, and 8 MiB / 1 MiB."""
    by = {(s["engine"], s["transport"], s["payload"]): s for s in summary}
    rows = []
    for (engine, transport, payload), s in sorted(by.items()):
        if not payload.endswith("1m"):
            continue
        kind = payload[:-2]
        sizes = [by.get((engine, transport, kind + size)) for size in ("64k", "1m", "8m")]
        if None in sizes:
            continue
        ms = [1000 / x["per_second"] for x in sizes]
        rows.append({"engine": engine, "transport": transport, "kind": kind,
                     "ms_64k": ms[0], "ms_1m": ms[1], "ms_8m": ms[2], "ratio_8m_1m": ms[2] / ms[1]})
    return rows


# Report --------------------------------------------------------------------------------------

def machine():
    with open("/proc/cpuinfo", encoding="utf-8") as info:
        model = next((l.split(":", 1)[1].strip() for l in info if l.startswith("model name")), "?")
    with open("/proc/meminfo", encoding="utf-8") as info:
        memory = next(int(l.split()[1]) for l in info if l.startswith("MemTotal"))
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"],
                            capture_output=True, text=True).stdout.strip()
    distro = "?"
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release", encoding="utf-8") as release:
            for line in release:
                if line.startswith("PRETTY_NAME="):
                    distro = line.split("=", 1)[1].strip().strip('"')
    return {"cpu": model, "cpus": os.cpu_count(), "memory_gib": round(memory / 1048576, 1),
            "kernel": platform.release(), "os": distro, "webkitgtk": webkit}


def markdown(results):
    out = []
    m = results["machine"]
    out.append("Machine: %s, %d CPUs, %.1f GiB, %s, kernel %s, WebKitGTK %s; Xvfb, software "
               "rendering." % (m["cpu"], m["cpus"], m["memory_gib"], m["os"], m["kernel"],
                               m["webkitgtk"]))
    load = results["load"]
    out.append("Load average (1 min) while measuring: median %.2f, max %.2f (start %.2f, end %.2f)."
               % (load["median"], load["max"], load["start"], load["end"]))
    if "startup" in results:
        s = results["startup"]["summary"]
        out.append("")
        out.append("Start-up and idle memory (median of %d runs each, min-max in brackets):"
                   % s["client"]["load_ms"]["n"])
        out.append("")
        out.append("| Measure | Client | Bare engine | Client / bare | Pairwise client / bare, "
                   "median (p90) |")
        out.append("|---|---|---|---|---|")
        for metric, label, scale, unit in (
                ("gtk_init_ms", "exec -> GTK initialised", 1, "ms"),
                ("navigate_ms", "exec -> navigation requested", 1, "ms"),
                ("first_request_ms", "exec -> first request at the ERP server", 1, "ms"),
                ("load_ms", "exec -> load event", 1, "ms"),
                ("pss_kib", "idle memory after load (PSS, process tree)", 1 / 1024, "MiB")):
            c, b = s["client"][metric], s["bare"][metric]
            pair = s["pairwise"][metric]
            out.append("| %s | %.1f %s (%.1f-%.1f, p90 %.1f) | %.1f %s (%.1f-%.1f, p90 %.1f) | "
                       "%.3f | %.3f (%.3f) |" % (
                           label, c["median"] * scale, unit, c["min"] * scale, c["max"] * scale,
                           c["p90"] * scale, b["median"] * scale, unit, b["min"] * scale,
                           b["max"] * scale, b["p90"] * scale, s["ratio"][metric],
                           pair["median"], pair["p90"]))
        out.append("")
        out.append("The client's extra time (client minus bare, medians): before GTK starts "
                   "%.1f ms; before the first navigation %.1f ms." % (
                       s["shell_work_ms"]["before_gtk"], s["shell_work_ms"]["before_navigation"]))
        out.append("")
        out.append("PSS by process (median, MiB): client %s; bare engine %s." % tuple(
            ", ".join("%s %.1f" % (n, v / 1024) for n, v in sorted(s[e]["pss_by_process_kib"].items()))
            for e in ("client", "bare")))
    if "bridge" in results:
        b = results["bridge"]
        out.append("")
        out.append("Bridge round trips, one call in flight (median of %d runs; latency p50/p99 "
                   "over batches of consecutive calls):" % max(s["runs"] for s in b["summary"]))
        out.append("")
        out.append("| Engine | Transport | Payload | Calls/s | p50 ms | p99 ms | MiB/s |")
        out.append("|---|---|---|---|---|---|---|")
        order = ["small", "json64k", "json1m", "json8m", "bin64k", "bin1m", "bin8m"]
        for s in sorted(b["summary"], key=lambda s: (s["engine"] != "client", s["transport"],
                                                      order.index(s["payload"]))):
            out.append("| %s | %s | %s | %.1f | %.3f | %.3f | %.1f |" % (
                s["engine"], s["transport"], s["payload"], s["per_second"], s["p50_ms"],
                s["p99_ms"], s["mib_per_second"]))
        if b["ratios"]:
            out.append("")
            out.append("| Ratio (calls/s) | Value |")
            out.append("|---|---|")
            for name, value in b["ratios"].items():
                out.append("| %s | %.3f |" % (name, value))
        if b["growth"]:
            out.append("")
            out.append("| Engine | Transport | Kind | ms per call 64 KiB | 1 MiB | 8 MiB | 8 MiB / 1 MiB |")
            out.append("|---|---|---|---|---|---|---|")
            for g in b["growth"]:
                out.append("| %s | %s | %s | %.2f | %.2f | %.2f | %.2f |" % (
                    g["engine"], g["transport"], g["kind"], g["ms_64k"], g["ms_1m"], g["ms_8m"],
                    g["ratio_8m_1m"]))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--out", help="folder of the results (default: <build-dir>/results)")
    parser.add_argument("--skip-build", action="store_true")
    parser.add_argument("--client", help="another build of the client to measure (one built for "
                        "the same ERP address, e.g. of an older commit)")
    parser.add_argument("--only", choices=("startup", "bridge"))
    parser.add_argument("--startup-pairs", type=int, default=10,
                        help="start-up runs per engine, alternating (default 10)")
    parser.add_argument("--bridge-pairs", type=int, default=3,
                        help="bridge runs per engine, alternating (default 3)")
    parser.add_argument("--budget", type=int, default=2000,
                        help="milliseconds of measured calls per bridge case (default 2000)")
    parser.add_argument("--cases", help="bridge cases, e.g. endpoint:small,raw_reply:small")
    parser.add_argument("--idle", type=float, default=3.0,
                        help="seconds between the load event and the memory reading (default 3)")
    args = parser.parse_args()
    out = args.out or os.path.join(args.build_dir, "results")

    if not args.skip_build:
        build(args.build_dir)
    erp_url = cached_value(args.build_dir, "CORVANTA_ERP_URL")
    if erp_url != ERP_URL:
        raise SystemExit("%s was built for %s, not %s" % (args.build_dir, erp_url, ERP_URL))

    os.environ["CORVANTA_E2E_PROGRAM"] = os.path.join(args.build_dir, "desktop", "src",
                                                      "corvanta-erp")
    os.environ["CORVANTA_E2E_ERP_URL"] = ERP_URL
    sys.path.insert(0, E2E_DIR)
    import harness  # pylint: disable=import-outside-toplevel

    results = {"machine": machine()}
    start_load = os.getloadavg()[0]
    with tempfile.TemporaryDirectory(prefix="corvanta-bench-") as workdir:
        bench = Bench(harness, args.build_dir, workdir, args)
        try:
            if args.only in (None, "startup"):
                runs = []
                for engine in alternating(args.startup_pairs):
                    run = bench.startup_run(engine)
                    print("  %-6s GTK %6.1f ms  navigate %6.1f ms  first request %6.1f ms  "
                          "load %6.1f ms  PSS %6.1f MiB" % (
                              engine, run["gtk_init_ms"], run["navigate_ms"],
                              run["first_request_ms"], run["load_ms"], run["pss_kib"] / 1024),
                          flush=True)
                    runs.append(run)
                results["startup"] = {"runs": runs, "summary": summarize_startup(runs)}
            if args.only in (None, "bridge"):
                collected = []
                for engine in alternating(args.bridge_pairs):
                    collected += bench.bridge_run(engine)
                summary = summarize_bridge(collected)
                results["bridge"] = {"runs": collected, "summary": summary,
                                     "ratios": bridge_ratios(summary), "growth": growth(summary)}
        finally:
            bench.stop()
    results["load"] = {"start": start_load, "end": os.getloadavg()[0],
                       "median": statistics.median(bench.loads), "max": max(bench.loads)}

    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "bench_e2e.json"), "w", encoding="utf-8") as f:
        json.dump(results, f, indent=2)
    text = markdown(results)
    with open(os.path.join(out, "bench_e2e.md"), "w", encoding="utf-8") as f:
        f.write(text)
    print()
    print(text)


if __name__ == "__main__":
    main()
