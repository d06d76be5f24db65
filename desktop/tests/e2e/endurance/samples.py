"""What the endurance run measures of a program and the engine processes it started: memory
(resident; proportional; private; anonymous, that is the heap and stacks the process made
itself, which no other process's start or end moves, unlike the private and proportional shares
of the libraries it maps), descriptors and threads, read from /proc; and the least-squares slope
of a measure over the run."""
import os

# The engine's helper processes, by command name (as /proc truncates it to 15 characters).
WEB_PROCESS = "WebKitWebProces"
NETWORK_PROCESS = "WebKitNetworkPr"


def descendants(root):
    """The pids of the processes below `root` (zombies left out)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], list(children.get(root, []))
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def process_figures(pid):
    """{name, rss_kib, pss_kib, private_kib, anon_kib, fds, threads} of one process, or None
    once it has gone."""
    try:
        with open("/proc/%d/comm" % pid, encoding="utf-8") as comm:
            name = comm.read().strip()
        with open("/proc/%d/status" % pid, encoding="ascii") as status:
            fields = dict(line.split(":", 1) for line in status)
        with open("/proc/%d/smaps_rollup" % pid, encoding="ascii") as rollup:
            memory = {line.split(":")[0]: int(line.split()[1]) for line in rollup
                      if line.endswith("kB\n")}
        fds = len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return None
    return {"name": name, "rss_kib": int(fields["VmRSS"].split()[0]), "pss_kib": memory["Pss"],
            "private_kib": memory["Private_Clean"] + memory["Private_Dirty"],
            "anon_kib": memory["Anonymous"], "fds": fds, "threads": int(fields["Threads"])}


MEASURES = ("rss_kib", "pss_kib", "private_kib", "anon_kib", "fds", "threads")


def sample(pid):
    """The program's figures ("client_*"), the sums over its engine processes ("engine_*"), the
    web process's and the network process's memory, how many engine processes run, and the
    oldest web process's pid (a new one starts after a crash)."""
    row = {"client_" + k: v for k, v in (process_figures(pid) or {}).items() if k in MEASURES}
    engine = [dict(f, pid=p) for p, f in ((p, process_figures(p)) for p in descendants(pid)) if f]
    row["engine_processes"] = len(engine)
    for measure in MEASURES:
        row["engine_" + measure] = sum(f[measure] for f in engine)
    for label, name in (("web", WEB_PROCESS), ("network", NETWORK_PROCESS)):
        for measure in ("rss_kib", "pss_kib", "private_kib", "anon_kib"):
            row["%s_%s" % (label, measure)] = sum(f[measure] for f in engine
                                                  if f["name"] == name)
    row["web_pid"] = min((f["pid"] for f in engine if f["name"] == WEB_PROCESS), default=0)
    return row


def slope(xs, ys):
    """The least-squares slope of ys over xs (None for fewer than two distinct xs)."""
    n = len(xs)
    if n < 2:
        return None
    mean_x, mean_y = sum(xs) / n, sum(ys) / n
    spread = sum((x - mean_x) ** 2 for x in xs)
    if spread == 0:
        return None
    return sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread

