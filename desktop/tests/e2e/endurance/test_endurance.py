"""The short form of the compressed working day: half an hour of every phase once. Every call
settles exactly once, descriptors and threads come back to their baseline after each phase, the
log stays within its cap, and closing the window ends the program with 0. The memory slope is
checked with a generous bound only; its figures are the long run's, in BENCHMARKS.md."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from workday import LOG_CAP_BYTES, Workday  # noqa: E402
import harness  # noqa: E402

HOURS = 0.5
WARMUP_HOURS = 0.1
# Far above anything the shell should grow by: the long run's slope is below 1 MiB per hour. The
# process's anonymous memory (its heap), which no other process moves.
CLIENT_GROWTH_BOUND_KIB_PER_HOUR = 32 * 1024


class EnduranceTest(harness.EndToEndTest):
    def test_a_compressed_working_day(self):
        # The working day runs a server of its own, which it stops and starts again.
        self.server.stop()
        day = Workday(self.display, self.home, harness.PROGRAM)
        self.clients.append(day.client)
        self.addCleanup(day.server.stop)
        result = day.run(HOURS, self.artifact("endurance.csv"), WARMUP_HOURS)
        status = day.close()
        result["exit_status"] = status
        print("endurance figures: " + json.dumps(result), file=sys.stderr)

        self.assertEqual(status, 0, day.client.error_output())
        calls = result["calls"]
        self.assertGreater(calls["expected"], 0)
        self.assertEqual(calls["settled"], calls["expected"], calls)
        self.assertEqual(calls["right"], calls["expected"], calls)
        self.assertEqual(calls["orphanAnswers"], 0, calls)
        self.assertEqual(calls["wrongKeyAnswered"], 0, calls)
        self.assertEqual(calls["undecodedMessages"], calls["undecodedExpected"], calls)
        self.assertEqual(calls["listenersReached"], calls["listenersExpected"], calls)
        self.assertEqual((result["outages"], result["crashes"]), (1, 1))
        self.assertEqual(result["over_baseline"], [])
        self.assertLessEqual(result["log_bytes_max"], LOG_CAP_BYTES)
        self.assertLess(result["slope_per_hour"]["client_anon_kib"],
                        CLIENT_GROWTH_BOUND_KIB_PER_HOUR)


if __name__ == "__main__":
    unittest.main()
