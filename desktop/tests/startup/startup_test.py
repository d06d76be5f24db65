#!/usr/bin/env python3
"""Runs the built start-up variants and probes, natively or under Wine, and checks how they end."""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

ARGS = None

# How a fatal stop and a stack overflow end the process, as the test's parent sees it. Under
# Wine, Linux receives only the low byte of the Windows status (0xC0000409 -> 9, 0xC00000FD -> 253).
FATAL_STATUS = {"linux": -6, "windows": 0xC0000409 & 0xFF}
OVERFLOW_STATUS = {"linux": -11}


def run(program, *args):
    command = [program, *args]
    if ARGS.platform == "windows":
        command = [ARGS.wine, *command]
    return subprocess.run(command, capture_output=True, text=True, timeout=120,
                          stdin=subprocess.DEVNULL)


def stderr_until(pattern, program, *args):
    """Under Wine: the probe's standard error up to the first match of `pattern` (or its end).
    What Wine does after an unhandled overflow (its debugger) can keep the probe alive, so the
    probe and what it started are ended once the line is there."""
    process = subprocess.Popen([ARGS.wine, program, *args], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               start_new_session=True)
    end_all = lambda: os.killpg(process.pid, signal.SIGKILL)
    watchdog = threading.Timer(120, end_all)
    watchdog.start()
    seen = ""
    try:
        for line in process.stderr:
            seen += line
            if re.search(pattern, seen):
                break
    finally:
        watchdog.cancel()
        if process.poll() is None:
            end_all()
        process.wait()
        process.stderr.close()
    return seen


class FatalStop(unittest.TestCase):
    def check_fatal(self, program, message):
        result = run(program, "ignored", "--arguments")
        self.assertEqual(result.returncode, FATAL_STATUS[ARGS.platform], result.stderr)
        # The report names the context-creation thread (the context is never built on main),
        # the source location, then the message, then a hint line.
        self.assertRegex(result.stderr,
                         r"thread 'app-context-builder' \(\d+\) stopped at [^\n]*context\.cpp:\d+:\d+:\n"
                         + re.escape(message) + r"\nnote: [^\n]+\n")
        self.assertEqual(result.stdout, "")

    def test_an_address_that_does_not_parse_stops_with_the_parsers_error(self):
        self.check_fatal(ARGS.bad_address, "empty host")

    def test_a_version_that_does_not_parse_stops_with_the_parsers_error(self):
        self.check_fatal(ARGS.bad_version,
                         "invalid version 1.0: unexpected end of input after minor version number, expected '.'")


class StackOverflow(unittest.TestCase):
    def test_an_overflow_is_reported_in_one_line_naming_the_thread(self):
        for where, thread in [("main", "main"), ("thread", "deep-worker"),
                              ("worker", "skiff-worker-0")]:
            with self.subTest(thread=thread):
                report = r"\nthread '" + thread + r"' \(\d+\) has overflowed its stack\n"
                # Under Wine an unhandled overflow ends only the faulting thread, or starts Wine's
                # debugger, where Windows ends the process; the status is checked where the
                # system behaves as specified.
                if ARGS.platform == "windows":
                    self.assertRegex(stderr_until(report, ARGS.stack_overflow_probe, where),
                                     report)
                    continue
                result = run(ARGS.stack_overflow_probe, where)
                self.assertEqual(result.returncode, OVERFLOW_STATUS[ARGS.platform], result.stderr)
                self.assertRegex(result.stderr, report)


class OutOfMemory(unittest.TestCase):
    def test_a_failed_allocation_is_reported_in_one_line_with_its_size(self):
        result = run(ARGS.oom_probe)
        self.assertEqual(result.returncode, FATAL_STATUS[ARGS.platform], result.stderr)
        self.assertEqual(result.stderr, "memory allocation of %d bytes failed\n" % ((1 << 60) + 1))

    def test_every_form_of_operator_new_ends_in_the_same_report(self):
        # No form throws past the report or hands back null, the nothrow forms included.
        for form in ("new", "new[]", "aligned", "aligned[]", "nothrow", "nothrow[]",
                     "aligned-nothrow", "aligned-nothrow[]"):
            with self.subTest(form=form):
                result = run(ARGS.oom_probe, form)
                self.assertEqual(result.returncode, FATAL_STATUS[ARGS.platform], result.stderr)
                self.assertEqual(result.stderr,
                                 "memory allocation of %d bytes failed\n" % ((1 << 60) + 2))
                self.assertEqual(result.stdout, "")


class UncaughtException(unittest.TestCase):
    def test_an_exception_nothing_catches_is_the_fatal_stop_on_any_thread(self):
        cases = [("main", "main", "uncaught exception: the probe's own failure"),
                 ("thread", "probe-thread", "uncaught exception: the probe's own failure"),
                 ("worker", "skiff-worker-0",
                  "uncaught exception of a type that carries no message")]
        for where, thread, message in cases:
            with self.subTest(thread=thread):
                result = run(ARGS.uncaught_exception_probe, where)
                self.assertEqual(result.returncode, FATAL_STATUS[ARGS.platform], result.stderr)
                self.assertRegex(result.stderr,
                                 r"^\nthread '" + re.escape(thread) + r"' \(\d+\) stopped at "
                                 r"[^\n]+:\d+:\d+:\n" + re.escape(message) + r"\nnote: [^\n]+\n$")


class BundleType(unittest.TestCase):
    def answer_after_writing(self, code):
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, os.path.basename(ARGS.bundle_type_probe))
            shutil.copy2(ARGS.bundle_type_probe, copy)
            if code is not None:
                subprocess.run([sys.executable, ARGS.set_bundle_type, copy, code], check=True)
            result = run(copy)
            self.assertEqual(result.returncode, 0, result.stderr)
            return result.stdout.strip()

    def test_the_marker_written_into_the_executable_decides_the_answer(self):
        cases = [(None, "nsis"), ("MSI", "msi"), ("DEB", "deb"), ("APP", "appimage"),
                 ("ZZZ", "null"), ("msi", "null")]
        for code, answer in cases:
            with self.subTest(code=code):
                self.assertEqual(self.answer_after_writing(code), answer)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("platform", "bad-address", "bad-version", "bundle-type-probe",
                 "stack-overflow-probe", "oom-probe", "uncaught-exception-probe",
                 "set-bundle-type", "wine"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
