"""Replies and events belong to the document that asked for them: a page that navigated away
or closed its web view gets nothing more, the page after it receives none of its values, and
its close-requested listener no longer keeps the window open."""
import json
import os
import select
import subprocess
import unittest
import urllib.parse

from harness import ERP_ORIGIN, LOCAL_ORIGIN, PATIENCE, EndToEndTest, uniform, wait_until
from session_bus import SessionBus

FILE_MANAGER = os.environ.get("CORVANTA_E2E_FILE_MANAGER", "")


# The page after the local one: it takes over the local page's callback ids, as a hostile page
# that knew them would, and collects whatever reaches them. Once the test opens the gate it
# makes one call through the message channel, whose answer the shell sends after every reply
# it sent before, and reports what it collected by then.
AFTER_PAGE = """
const internals = window.__SKIFF_INTERNALS__;
const received = [];
for (const id of %s) internals.callbacks.set(id, (value) => received.push({id, value}));
report('arrived', true).then(() => fetch('/gate-after')).then(() => {
  const done = () => report('received', received);
  const callback = internals.transformCallback(done, true);
  const error = internals.transformCallback(done, true);
  internals.postMessage({cmd: 'plugin:app|version', callback, error, payload: {}});
});
"""


class FileManager:
    """A session bus of the test's own with the stand-in file manager on it."""

    def __init__(self, workdir, program=None):
        """Runs `program` (by default the stand-in file manager), which says "ready" once it
        owns its name, on a new bus."""
        self.bus = SessionBus(workdir, "bus")
        self.address = self.bus.address
        self.manager = subprocess.Popen(
            [program or FILE_MANAGER], env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.pending = b""
        if self.next_line() != "ready":
            raise AssertionError("the stand-in did not start")

    def next_line(self):
        """The stand-in's next line; a failure, not an endless wait, when none comes."""
        while b"\n" not in self.pending:
            ready, _, _ = select.select([self.manager.stdout], [], [], PATIENCE)
            if not ready:
                raise AssertionError("the stand-in said nothing for %d s" % PATIENCE)
            chunk = os.read(self.manager.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("the stand-in ended")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode("utf-8")

    def shown(self):
        """The items of the next ShowItems call, once it comes."""
        line = self.next_line()
        if not line.startswith("show "):
            raise AssertionError("expected a ShowItems call, got %r" % line)
        return line[len("show "):].split(" ")

    def answer(self):
        """Answers the oldest ShowItems call not answered yet."""
        self.manager.stdin.write(b"answer\n")
        self.manager.stdin.flush()

    def answer_all(self):
        """Answers the two calls on the worker threads, then the two that waited for them: by
        the time those two come, the first two replies are on their way to the page."""
        self.answer()
        self.answer()
        self.shown()
        self.shown()
        self.answer()
        self.answer()

    def finish(self):
        """Ends the stand-in once it has handled every call already on the bus, and returns the
        lines it wrote meanwhile."""
        self.manager.stdin.close()
        rest = self.pending
        while True:
            ready, _, _ = select.select([self.manager.stdout], [], [], PATIENCE)
            if not ready:
                raise AssertionError("the stand-in file manager did not end")
            chunk = os.read(self.manager.stdout.fileno(), 4096)
            if not chunk:
                break
            rest += chunk
        self.pending = b""
        return rest.decode("utf-8").splitlines()

    def stop(self):
        self.manager.stdin.close()
        self.manager.terminate()
        self.manager.wait(timeout=PATIENCE)
        self.manager.stdout.close()
        self.bus.stop()


class DocumentScopeTest(EndToEndTest):
    def setUp(self):
        super().setUp()
        if not FILE_MANAGER:
            self.fail("CORVANTA_E2E_FILE_MANAGER must be set (run from CTest)")
        self.file_manager = FileManager(self.workdir)
        self.addCleanup(self.file_manager.stop)
        self.item = os.path.join(self.home.root, "report.pdf")
        with open(self.item, "wb") as out:
            out.write(b"%PDF-1.4\n")

    def start_on_local_page(self, leave):
        """The ERP page sends the window to the local test page, which registers a
        close-requested listener and starts four reveal calls (one through the call endpoint,
        then three through the message channel), then leaves when the test opens the gate.
        When the page leaves, its endpoint request fails, and the page repeats that call
        through the channel."""
        channel = self.server.gate("/gate-channel")
        gate = self.server.gate("/gate-leave")
        query = {"report": ERP_ORIGIN + "/report", "item": self.item, "leave": leave,
                 "channel": ERP_ORIGIN + "/gate-channel", "gate": ERP_ORIGIN + "/gate-leave",
                 "next": ERP_ORIGIN + "/after"}
        target = "%s/e2e/document_scope.html?%s" % (LOCAL_ORIGIN, urllib.parse.urlencode(query))
        self.server.erp_page("location.href = %s;" % json.dumps(target))
        client = self.start_client(
            extra_env={"DBUS_SESSION_BUS_ADDRESS": self.file_manager.address})
        # The endpoint's call reaches the shell before the page goes on.
        self.assertEqual(self.file_manager.shown(), ["file://" + self.item])
        channel.set()
        ids = self.server.report("waiting")
        # The shell's two worker threads each wait on one call; the other two wait for them.
        self.assertEqual(self.file_manager.shown(), ["file://" + self.item])
        return client, gate, ids

    def test_a_page_after_the_local_one_receives_none_of_its_replies(self):
        _, leave, ids = self.start_on_local_page("navigate")
        self.server.erp_page(AFTER_PAGE % json.dumps(ids), path="/after")
        after = self.server.gate("/gate-after")
        leave.set()
        self.server.report("arrived")

        self.file_manager.answer_all()
        after.set()
        self.assertEqual(self.server.report("received"), [])

    def assert_closes_once_the_page_has_left(self, leave):
        client, gate, _ = self.start_on_local_page(leave)
        window = client.main_window()
        self.server.erp_page("report('arrived', true);", path="/after")
        gate.set()
        if leave == "navigate":
            self.server.report("arrived")
        else:
            wait_until(lambda: uniform(self.display.pixels(window)), "the window to be empty")
        self.file_manager.answer_all()
        self.assertEqual(client.close(), 0)
        # The four calls ran once each: the page's repeat of its endpoint call did not run.
        self.assertEqual(self.file_manager.finish(), [])

    def test_a_listener_of_a_page_that_navigated_away_keeps_no_window_open(self):
        self.assert_closes_once_the_page_has_left("navigate")

    def test_a_listener_of_a_page_that_closed_its_web_view_keeps_no_window_open(self):
        self.assert_closes_once_the_page_has_left("close")

if __name__ == "__main__":
    unittest.main()
