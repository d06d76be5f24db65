"""Shared pieces of the load and fault tests: opening a robustness page of the local origin
with parameters, the shell's and the engine's processes, and their memory."""
import json
import os
import queue
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from harness import ERP_ORIGIN, LOCAL_ORIGIN, engine_processes  # noqa: E402,F401


def open_robustness_page(server, page, **parameters):
    """Makes the ERP page navigate to /robustness/<page> with the report address and parameters."""
    query = dict(parameters, report=ERP_ORIGIN + "/report")
    target = "%s/robustness/%s?%s" % (LOCAL_ORIGIN, page, urllib.parse.urlencode(query))
    server.erp_page("location.href = %s;" % json.dumps(target))


def resident_kib(pid):
    """The process's resident memory (VmRSS) in KiB."""
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for process %d" % pid)



def next_report(server, kinds, patience):
    """The next report whose kind is one of `kinds`, as (kind, data)."""
    deadline = time.monotonic() + patience
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError("no %s report from the page" % " or ".join(kinds))
        try:
            report = server.reports.get(timeout=left)
        except queue.Empty:
            continue
        if report.get("kind") in kinds:
            return report.get("kind"), report.get("data")
