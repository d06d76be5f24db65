#!/usr/bin/env python3
"""Draws the endurance run's samples (scripts/endurance.py): memory (PSS) and open descriptors
over compressed hours, the client's process and the engine's processes, with the bare engine
beside them when its CSV is given. Writes one PNG."""
import argparse
import csv

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    with open(path, newline="", encoding="utf-8") as samples:
        return list(csv.DictReader(samples))


def column(rows, name, scale=1.0):
    return [float(r[name]) * scale for r in rows]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("client", help="the client's CSV")
    parser.add_argument("--bare", help="the bare engine's CSV")
    parser.add_argument("--out", required=True, help="the PNG to write")
    parser.add_argument("--title", default="Compressed working day")
    args = parser.parse_args()

    runs = [("client", read(args.client), "-")]
    if args.bare:
        runs.append(("bare engine", read(args.bare), "--"))
    mib = 1 / 1024
    figure, (memory, descriptors) = plt.subplots(2, 1, figsize=(10, 8), sharex=True)
    for label, rows, style in runs:
        hours = column(rows, "hour")
        memory.plot(hours, column(rows, "client_pss_kib", mib), style,
                    label=label + ": UI process")
        memory.plot(hours, column(rows, "web_pss_kib", mib), style,
                    label=label + ": web process")
        memory.plot(hours, column(rows, "network_pss_kib", mib), style,
                    label=label + ": network process")
        descriptors.plot(hours, column(rows, "client_fds"), style,
                         label=label + ": UI process descriptors")
        descriptors.plot(hours, column(rows, "engine_fds"), style,
                         label=label + ": engine processes' descriptors")
        descriptors.plot(hours, column(rows, "client_threads"), style,
                         label=label + ": UI process threads")
    memory.set_ylabel("PSS (MiB)")
    memory.set_title(args.title)
    memory.legend(fontsize="small")
    memory.grid(True, alpha=0.3)
    descriptors.set_ylabel("count")
    descriptors.set_xlabel("compressed hours")
    descriptors.legend(fontsize="small")
    descriptors.grid(True, alpha=0.3)
    figure.tight_layout()
    figure.savefig(args.out, dpi=90)


if __name__ == "__main__":
    main()
