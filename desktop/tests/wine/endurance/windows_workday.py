"""A working day of the Windows program, compressed: the real program under Wine with the
stand-in WebView2 runtime, which plays the day's script (day_script.py) minute by minute, with
the client's figures sampled after every compressed minute: from inside Wine by client_probe
(handles, GDI and USER objects where Wine reports them, windows, threads, committed private
memory) and from Linux (the Wine process's anonymous memory, descriptors and threads).

At the end every call is checked: each answered exactly once with its right value, none with a
wrong key answered while its page lived, every listener reached once.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(HERE))))
sys.path[:0] = [HERE, os.path.join(ROOT, "desktop", "tests", "support"),
                os.path.join(ROOT, "desktop", "tests", "e2e", "endurance")]

import day_script  # noqa: E402
from samples import process_figures, slope  # noqa: E402
import sessions  # noqa: E402
from standin_program import (PATIENCE, find_main_window, header, log_file,  # noqa: E402
                             log_size, program_environment)
from wine_session import windows_path  # noqa: E402

# The first minute also waits for Wine to make the prefix, on a test's first run.
FIRST_PATIENCE = 600
# How long handles, threads and windows may take to come back to their baseline after a minute.
SETTLE_PATIENCE = 20
# The host shows the connection page when a page's process ends more than 3 times within a
# minute of wall time; the compressed day ends one far more often than a real one, so a minute
# with a process end waits until the last minute of wall time holds fewer than 3 ends.
PROCESS_ENDS_PER_WALL_MINUTE = 3
# A reply or event script: the document it is for, the callback and the value; any other script
# the shell runs is a console line (the channel's decoder refused a message).
CALLBACK = re.compile(r'^window\.__SKIFF_INTERNALS__\.documentId === "([^"]*)" && '
                      r'window\.__SKIFF_INTERNALS__\.runCallback\((\d+), (.*)\)$', re.S)
BASELINE_MEASURES = ("handles", "events", "threads", "windows")
# The threading runtime (winpthreads, under std::mutex) gives a lock an event the first time two
# threads meet on it, and the lock keeps it for its life: that many events, one per lock, may
# stay above the baseline; any other handle must come back to it.
LOCK_EVENTS = 8


class Record:
    """The stand-in's record file, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""
        self.entries = []
        self.responses = {}   # name -> [response entries]
        self.callbacks = {}   # (document, callback id) -> [values]
        self.console = 0      # scripts that are no callback (console lines)
        self.checkpoints = set()

    def read(self):
        if not os.path.exists(self.path):
            return
        with open(self.path, encoding="utf-8") as lines:
            lines.seek(self.offset)
            text = self.partial + lines.read()
            self.offset = lines.tell()
        *complete, self.partial = text.split("\n")
        for line in complete:
            if line.strip():
                self._add(json.loads(line))

    def _add(self, entry):
        self.entries.append(entry)
        if entry.get("event") == "checkpoint":
            self.checkpoints.add(entry["name"])
        elif entry.get("event") == "response":
            self.responses.setdefault(entry["name"], []).append(entry)
        elif entry.get("call") == "ExecuteScript":
            matched = CALLBACK.match(entry["script"])
            if matched:
                key = (matched.group(1), int(matched.group(2)))
                self.callbacks.setdefault(key, []).append(json.loads(matched.group(3)))
            else:
                self.console += 1

    def answered(self, call):
        transport = call["transport"]
        if transport in ("endpoint", "resource"):
            return call["name"] in self.responses
        if transport in ("channel", "event"):
            return (call["document"], call["callback"]) in self.callbacks
        return True


def wait_until(condition, what, patience=PATIENCE):
    return sessions.wait_until(condition, what, patience=patience, interval=0.02)


class Probe:
    """client_probe.exe under Wine, asked one line at a time."""

    def __init__(self, wine_run, probe, env):
        self.process = subprocess.Popen([wine_run, probe, "corvanta-erp.exe"], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=PATIENCE)
        self.process.stdout.close()


class WindowsWorkday:
    def __init__(self, program, standin, probe, wine_run, workdir):
        self.program_path = program
        self.standin = standin
        self.probe_path = probe
        self.wine_run = wine_run
        self.workdir = workdir
        self.record = Record(os.path.join(workdir, "record.jsonl"))
        self.process_end_times = []

    def run(self, hours, samples_csv, warmup_hours):
        """Runs `hours` compressed hours; writes a row per minute to `samples_csv` and returns
        the summary."""
        day, phases = day_script.build(hours)
        script_path = os.path.join(self.workdir, "script.json")
        with open(script_path, "w", encoding="utf-8") as out:
            json.dump(day.stand_in_script(), out)
        display = sessions.Display(self.workdir)
        env = program_environment(display.env, self.record.path,
                                  SKIFF_STANDIN_SCRIPT=windows_path(script_path),
                                  standin=self.standin)
        log_start = log_size()
        program = subprocess.Popen([self.wine_run, self.program_path], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        probe = None
        started = time.monotonic()
        try:
            probe = Probe(self.wine_run, self.probe_path, env)
            rows, baseline, over_baseline = self._minutes(day, phases, probe, program,
                                                          samples_csv, warmup_hours, started)
            window = wait_until(lambda: find_main_window(env), "the program's window")
            subprocess.run(["wmctrl", "-ic", hex(window)], env=env, check=True)
            exit_status = program.wait(timeout=PATIENCE)
        finally:
            if probe:
                probe.stop()
            if program.poll() is None:
                program.kill()
            stderr = program.communicate()[1]
            display.stop()
        self.record.read()
        with open(log_file(), "rb") as log:
            log.seek(log_start)
            log_bytes = len(log.read())
        result = summary(rows, warmup_hours, baseline, over_baseline)
        result.update(calls=check_calls(day, self.record), exit_status=exit_status,
                      failures=day.failures, process_ends=len(day.process_ends),
                      host_navigations=sum(day.host_visits.values()),
                      documents=day.documents, log_bytes=log_bytes,
                      wrong_key_lines=stderr.count("wrong invoke key"))
        return result

    def _minutes(self, day, phases, probe, program, samples_csv, warmup_hours, started):
        rows, baseline, over_baseline = [], None, []
        with open(samples_csv, "w", encoding="utf-8") as out:
            for checkpoint in day.checkpoints:
                self._await(day, checkpoint["name"], program)
                minute = checkpoint["minute"]
                if not checkpoint["sample"]:
                    self._go_on(probe)
                    continue
                phase = phases[minute - 1]
                row = self._figures(probe, program)
                if baseline is not None:
                    row = self._settle(probe, program, row, baseline, over_baseline, minute,
                                       phase)
                row = dict(hour=round(minute / day_script.MINUTES_PER_HOUR, 4), minute=minute,
                           phase=phase, wall_s=round(time.monotonic() - started, 2), **row)
                if baseline is None and minute >= warmup_hours * day_script.MINUTES_PER_HOUR:
                    baseline = {k: row[k] for k in BASELINE_MEASURES}
                if not rows:
                    out.write(",".join(row) + "\n")
                out.write(",".join(str(v) for v in row.values()) + "\n")
                out.flush()
                rows.append(row)
                if minute < len(phases) and phases[minute] in day_script.PROCESS_ENDS:
                    self._space_process_end()
                self._go_on(probe)
        return rows, baseline, over_baseline

    @staticmethod
    def _go_on(probe):
        if probe.ask("go") != "ok":
            raise AssertionError("the stand-in's page was not there to go on")

    def _await(self, day, checkpoint, program):
        """Waits for the page to reach `checkpoint` and for every answer due by then."""
        calls = [c for c in day.expected if c["checkpoint"] == checkpoint]
        wrong_keys = [c["name"] for c in day.wrong_keys if c["checkpoint"] == checkpoint]

        def done():
            if program.poll() is not None:
                raise AssertionError("the program ended with status %d" % program.returncode)
            self.record.read()
            return (checkpoint in self.record.checkpoints
                    and all(self.record.answered(c) for c in calls)
                    and all(n in self.record.responses for n in wrong_keys))
        first = checkpoint == day.checkpoints[0]["name"]
        wait_until(done, "the checkpoint " + checkpoint, FIRST_PATIENCE if first else PATIENCE)

    def _space_process_end(self):
        now = time.monotonic()
        recent = [t for t in self.process_end_times if now - t < 61]
        if len(recent) >= PROCESS_ENDS_PER_WALL_MINUTE:
            time.sleep(61 - (now - recent[-PROCESS_ENDS_PER_WALL_MINUTE]))
        self.process_end_times.append(time.monotonic())

    def _figures(self, probe, program):
        windows = probe.ask("sample")
        if "error" in windows:
            raise AssertionError("the probe: " + windows["error"])
        linux = process_figures(program.pid) or {}
        return {"handles": windows["handles_listed"], "events": windows["events_listed"],
                "gdi_objects": windows["gdi_objects"],
                "user_objects": windows["user_objects"], "windows": windows["windows"],
                "threads": windows["threads"],
                "private_kib": windows["private_bytes"] // 1024,
                "private_usage_kib": max(windows["private_usage"], 0) // 1024,
                "working_set_kib": windows["working_set"] // 1024,
                "linux_anon_kib": linux.get("anon_kib", 0),
                "linux_rss_kib": linux.get("rss_kib", 0),
                "linux_fds": linux.get("fds", 0), "linux_threads": linux.get("threads", 0)}

    def _settle(self, probe, program, row, baseline, over_baseline, minute, phase):
        """The figures once handles, threads and windows are back at their baseline, or as they
        stand after SETTLE_PATIENCE seconds (then noted in `over_baseline`)."""
        deadline = time.monotonic() + SETTLE_PATIENCE
        while over(row, baseline):
            if time.monotonic() > deadline:
                over_baseline.append({"minute": minute, "phase": phase,
                                      **{k: row[k] for k in baseline}})
                break
            row = self._figures(probe, program)
        return row


def over(row, baseline):
    """Whether the row holds more than the baseline: threads, windows or handles other than
    events over it, or more events than the locks' own may account for."""
    return (any(row[k] > baseline[k] for k in ("threads", "windows"))
            or row["handles"] - row["events"] > baseline["handles"] - baseline["events"]
            or row["events"] - baseline["events"] > LOCK_EVENTS)


def summary(rows, warmup_hours, baseline, over_baseline):
    """Slopes per compressed hour (least squares over the samples after the warm-up), the spread
    of the counts, and the minutes that did not come back to the baseline."""
    after = [r for r in rows if r["hour"] > warmup_hours] or rows
    hours = [r["hour"] for r in after]
    slopes = {}
    for measure in ("private_kib", "linux_anon_kib", "working_set_kib", "handles", "threads",
                    "windows", "linux_fds", "linux_threads"):
        value = slope(hours, [r[measure] for r in after])
        slopes[measure] = None if value is None else round(value, 1)
    spread = {m: {"min": min(r[m] for r in after), "max": max(r[m] for r in after)}
              for m in ("handles", "threads", "windows", "gdi_objects", "user_objects",
                        "private_usage_kib", "linux_fds", "linux_threads")}
    return {"minutes": len(rows), "hours": rows[-1]["hour"], "wall_s": rows[-1]["wall_s"],
            "warmup_hours": warmup_hours, "slope_per_hour": slopes,
            "spread_after_warmup": spread, "baseline": baseline, "over_baseline": over_baseline,
            "first": rows[0], "last": rows[-1]}


def check_calls(day, record):
    """Each call of the day against the record: faults by kind (empty lists when all is well)."""
    faults = {"unanswered": [], "answered_twice": [], "wrong_answer": [], "wrong_key_answered": []}
    right = 0
    for call in day.expected:
        transport = call["transport"]
        if transport == "console":
            continue
        if transport in ("endpoint", "resource"):
            answers = record.responses.get(call["name"], [])
        else:
            answers = record.callbacks.get((call["document"], call["callback"]), [])
        if not answers:
            faults["unanswered"].append(call["name"])
            continue
        if len(answers) > 1:
            faults["answered_twice"].append(call["name"])
        if answer_is_right(call, answers[0]):
            right += 1
        else:
            faults["wrong_answer"].append({"call": call["name"], "answer": answers[0]})
    for name in (c["name"] for c in day.wrong_keys):
        answers = record.responses.get(name, [])
        # Completed by the shell once the page had gone, with an answer no page can read.
        if len(answers) != 1 or answers[0]["status"] != 503 or header(
                answers[0]["headers"], "Skiff-Reply-Status") is not None:
            faults["wrong_key_answered"].append({"call": name, "answers": answers})
    console_expected = sum(1 for c in day.expected if c["transport"] == "console")
    return {"expected": sum(1 for c in day.expected if c["transport"] != "console"),
            "right": right, "wrong_keys": len(day.wrong_keys),
            "console_scripts": record.console, "console_expected": console_expected,
            "unexpected": [e for e in record.entries if "unexpected" in e
                           or e.get("event") == "deferral_released"],
            **faults}


def answer_is_right(call, answer):
    transport = call["transport"]
    if transport == "resource":
        if answer["status"] != call["status"]:
            return False
        return "state_retry" not in call or json.loads(answer["body"]).get(
            "retry") == call["state_retry"]
    if transport == "endpoint":
        if "body" in call:
            return answer["status"] == call["status"] and answer["body"] == call["body"]
        status = header(answer["headers"], "Skiff-Reply-Status")
        return (status == ("ok" if call["ok"] else "error")
                and json.loads(answer["body"]) == call["value"])
    if transport == "event":
        return True
    return answer == call["value"]


def run(hours, warmup_hours, samples_csv, program, standin, probe, wine_run):
    with tempfile.TemporaryDirectory(prefix="corvanta-wine-endurance-") as workdir:
        return WindowsWorkday(program, standin, probe, wine_run, workdir).run(
            hours, samples_csv, warmup_hours)
