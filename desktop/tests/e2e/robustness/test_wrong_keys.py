"""Wrong keys: a page of the local origin sends hundreds of calls with a wrong invoke key and
large bodies to the call endpoint, none of which it awaits. The shell refuses a body over its
limit at once, keeps at most a bounded number of unanswered calls open per document (completing
the oldest with a reply no page can read), writes a bounded number of wrong-key lines to its
standard error stream, and its memory returns near its level before the burst."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from robustness import next_report, open_robustness_page, resident_kib  # noqa: E402
from harness import EndToEndTest, wait_until  # noqa: E402

# The unanswered calls one document may keep open, and the largest body a call may carry.
KEPT = 64
BODY_LIMIT = 1024 * 1024
HELD = 300
HELD_BYTES = 1000 * 1000
OVERSIZED = 100
OVERSIZED_BYTES = 4 * BODY_LIMIT
# The calls kept open hold their bodies (64 MB); everything else sent must be given back.
MEMORY_MARGIN_KIB = 128 * 1024
# The engine's allocator returns freed memory on a timer of its own, not at once.
MEMORY_PATIENCE = 60
# Five lines a minute, and the test may straddle the start of a second minute.
MAX_WRONG_KEY_LINES = 10


class WrongKeysTest(EndToEndTest):
    def test_wrong_key_calls_with_large_bodies_stay_bounded(self):
        open_robustness_page(self.server, "wrong_keys.html", held=HELD, heldBytes=HELD_BYTES,
                             oversized=OVERSIZED, oversizedBytes=OVERSIZED_BYTES, kept=KEPT)
        client = self.start_client()
        shell = client.process.pid
        next_report(self.server, ("ready",), 60)
        before = resident_kib(shell)

        self.server.serve("/go", "go", "text/plain", {"Access-Control-Allow-Origin": "*"})
        kind, settled = next_report(self.server, ("settled", "failed"), 120)
        at_end = resident_kib(shell)
        settled_memory = [at_end]

        def memory_returned():
            settled_memory.append(resident_kib(shell))
            return settled_memory[-1] <= before + MEMORY_MARGIN_KIB

        try:
            wait_until(memory_returned, "the shell's memory to return", MEMORY_PATIENCE, 0.5)
        finally:
            wrong_key_lines = client.error_output().count("wrong invoke key")
            print("wrong-key figures: " + json.dumps(dict(
                settled or {}, memory_before_kib=before, memory_at_end_kib=at_end,
                memory_after_kib=settled_memory[-1], wrong_key_lines=wrong_key_lines)),
                file=sys.stderr)

        self.assertEqual(kind, "settled", settled)
        self.assertEqual(settled["oversizedRefused"], OVERSIZED, settled)
        # The oldest held calls were completed past the bound, with nothing the page could read.
        self.assertTrue(settled["done"], settled)
        self.assertEqual(settled["heldSettled"], HELD - KEPT, settled)
        self.assertEqual(settled["heldReadable"], 0, settled)
        self.assertGreater(wrong_key_lines, 0)
        self.assertLessEqual(wrong_key_lines, MAX_WRONG_KEY_LINES)
        self.assertTrue(client.is_running())
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main()
