"""The WebView2 host's page path, put together from the test server and headless Chromium.

Chromium sends every request, loopback hosts included, through the test server as its HTTP
proxy, so pages use their real addresses: the local origin, the call endpoint and the remote
test site (or reaches the shell's hosts straight on the loopback, for the local network access
checks: see browser_network_arguments). The host's document-start scripts are registered in
every frame at document start; `window.chrome.webview.postMessage` hands the message and the
URL of the top-level document that posted it to the server's message channel, and the server's
reply scripts run in the top-level document, as WebView2's WebMessageReceived and ExecuteScript
do.
"""
import base64
import json
import os
import queue
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import zlib

from devtools import PATIENCE, Browser, ProtocolError

SERVER = os.environ.get("CORVANTA_PAGE_PATH_SERVER", "")
ARTIFACTS = os.environ.get("CORVANTA_E2E_ARTIFACTS", "artifacts")
CHROMIUM = "/usr/bin/chromium"
HERE = os.path.dirname(os.path.abspath(__file__))
REMOTE_HOST = "erp.corvanta.test"
REMOTE_ORIGIN = "http://" + REMOTE_HOST
LOCAL_HOST = "skiff.localhost"
LOCAL_ORIGIN = "http://" + LOCAL_HOST
ENDPOINT_HOST = "ipc.localhost"
ENDPOINT = "http://%s/" % ENDPOINT_HOST
VIEWPORT = (1440, 900)

# What the runtime provides before any script of the page: window.chrome.webview.postMessage,
# which serialises the message to JSON and hands it to the host.
BINDING = "__webview2PostMessage"
WEBVIEW_OBJECT = """(function () {
  const post = window.%s;
  window.chrome = window.chrome || {};
  Object.defineProperty(window.chrome, 'webview', {
    value: Object.freeze({postMessage: (message) => post(JSON.stringify(message))})});
})();""" % BINDING


class Records:
    """Lines of the server (or of a stream) in arrival order, for waiting and checking."""

    def __init__(self):
        self.lines = []
        self.changed = threading.Condition()

    def add(self, line):
        with self.changed:
            self.lines.append(line)
            self.changed.notify_all()

    def mark(self):
        with self.changed:
            return len(self.lines)

    def since(self, mark):
        with self.changed:
            return list(self.lines[mark:])

    def wait(self, condition, mark=0, what="a record"):
        with self.changed:
            found = self.changed.wait_for(
                lambda: next((l for l in self.lines[mark:] if condition(l)), None), PATIENCE)
            if found is None:
                raise AssertionError("gave up waiting for " + what)
            return found


class DirectRelay:
    """A loopback port for the requests the browser sends straight to a host: each is handed to
    the test server as a proxy's request (its target made absolute with its Host header), and
    the server's answers are carried back as they are. Bodies come with a Content-Length."""

    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._relay, args=(client,), daemon=True).start()

    def _relay(self, client):
        server = socket.create_connection(("127.0.0.1", self.server_port))
        threading.Thread(target=self._answers, args=(server, client), daemon=True).start()
        requests = client.makefile("rb")
        try:
            while request_line := requests.readline():
                head = []
                while (line := requests.readline()) not in (b"\r\n", b""):
                    head.append(line)
                fields = {name.strip().lower(): value.strip() for name, _, value
                          in (line.partition(b":") for line in head)}
                method, target, version = request_line.split(b" ", 2)
                server.sendall(b" ".join([method, b"http://" + fields[b"host"] + target, version])
                               + b"".join(head) + b"\r\n"
                               + requests.read(int(fields.get(b"content-length", 0))))
            server.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    @staticmethod
    def _answers(server, client):
        try:
            while data := server.recv(65536):
                client.sendall(data)
        except OSError:
            pass
        finally:
            client.close()

    def close(self):
        self.listener.close()


def browser_network_arguments(server_port, relays, local_network_checks):
    """How Chromium reaches the test server: as its proxy for every request; or, with relays,
    the remote site through the proxy and the shell's hosts straight at the relays, with the
    remote site and the local origin taken for public sites and the call endpoint on the
    loopback, as a page of any origin would see it where the runtime takes the pages it answers
    for public. Chromium's local network access checks, on or off, then apply to every page's
    call."""
    if not relays:
        return ["--proxy-server=http://127.0.0.1:%d" % server_port,
                "--proxy-bypass-list=<-loopback>"]
    pages, endpoint = relays
    # The proxy script is not asked for loopback names, which go straight to their address.
    script = "function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:%d'; }" % server_port
    return [
        "--proxy-pac-url=data:application/x-ns-proxy-autoconfig;base64,"
        + base64.b64encode(script.encode()).decode(),
        "--host-resolver-rules=MAP %s 127.0.0.1:%d, MAP %s 127.0.0.1:%d"
        % (LOCAL_HOST, pages.port, ENDPOINT_HOST, endpoint.port),
        "--ip-address-space-overrides=127.0.0.1:%d=public,127.0.0.1:%d=public"
        % (server_port, pages.port),
        ("--enable-features=" if local_network_checks else "--disable-features=")
        + "LocalNetworkAccessChecks"]


class WebviewHost:
    def __init__(self, endpoint_on_loopback=False, local_network_checks=True):
        """With `endpoint_on_loopback`, the call endpoint is on the loopback to the pages, and
        Chromium's local network access checks are on or off (see browser_network_arguments)."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        self.workdir = tempfile.mkdtemp(prefix="page-path-")
        self.records = Records()
        self.diagnostics = Records()
        self.channel = Records()
        self.stdin_lock = threading.Lock()
        self.syncs = 0
        self.view = None
        self.server = subprocess.Popen(
            [SERVER, REMOTE_HOST, os.path.join(HERE, "remote")], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        hello = json.loads(self.server.stdout.readline())
        self.relays = ((DirectRelay(hello["port"]), DirectRelay(hello["port"]))
                       if endpoint_on_loopback else ())
        self.document_start_scripts = hello["document_start_scripts"]
        threading.Thread(target=self._read_server, daemon=True).start()
        self.diagnostics_reader = threading.Thread(
            target=self._read_lines, args=(self.server.stderr, self.diagnostics), daemon=True)
        self.diagnostics_reader.start()
        self.chromium = subprocess.Popen([
            CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
            "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--user-data-dir=" + os.path.join(self.workdir, "profile"),
            "--remote-debugging-port=0", "--window-size=%d,%d" % VIEWPORT,
            *browser_network_arguments(hello["port"], self.relays, local_network_checks),
            "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in self.chromium.stderr:
            if line.startswith("DevTools listening on "):
                self.browser = Browser(line.split(" ", 3)[3].strip())
                break
        else:
            raise AssertionError("Chromium did not start its DevTools server")
        threading.Thread(target=self._read_lines, args=(self.chromium.stderr, Records()),
                         daemon=True).start()
        self.browser.listeners.append(self._on_event)

    def close(self):
        self.chromium.terminate()
        self.chromium.wait()
        for relay in self.relays:
            relay.close()
        self.server.stdin.close()
        self.server.wait()
        self.diagnostics_reader.join()
        shutil.rmtree(self.workdir, ignore_errors=True)

    @staticmethod
    def _read_lines(stream, records):
        for line in stream:
            records.add(line.rstrip("\n"))

    def _read_server(self):
        for line in self.server.stdout:
            record = json.loads(line)
            view = self.view
            if "evaluate" in record and view:
                # ExecuteScript: the top-level document of the web view, its main world; a
                # script for a web view that is gone goes nowhere.
                try:
                    view.call("Runtime.evaluate", {"expression": record["evaluate"]})
                except ProtocolError:
                    pass
            self.records.add(record)

    def _on_event(self, event):
        """Browser events on its reader thread: frames, contexts and the channel's messages."""
        view = self.view
        if not view:
            return
        method, params, session = event["method"], event["params"], event.get("sessionId")
        if method == "Target.attachedToTarget" and params["targetInfo"]["type"] == "iframe":
            # A child frame in a process of its own gets the same scripts before it runs.
            threading.Thread(target=view.prepare_child, args=(params,), daemon=True).start()
        elif session != view.session:
            if method == "Runtime.bindingCalled":
                self.channel.add({"dropped": params["payload"]})
        elif method == "Page.frameNavigated":
            frame = params["frame"]
            view.frame_urls[frame["id"]] = frame["url"] + frame.get("urlFragment", "")
        elif method == "Runtime.executionContextCreated":
            context = params["context"]
            view.context_frames[context["id"]] = context.get("auxData", {}).get("frameId")
        elif method == "Runtime.bindingCalled" and params["name"] == BINDING:
            frame = view.context_frames.get(params["executionContextId"])
            # WebMessageReceived of the web view carries top-level documents' messages only.
            if frame != view.target:
                self.channel.add({"dropped": params["payload"]})
                return
            message = {"source": view.frame_urls[frame], "message": params["payload"]}
            self.channel.add(message)
            self._tell_server(message)

    def _tell_server(self, line):
        with self.stdin_lock:
            self.server.stdin.write(json.dumps(line) + "\n")
            self.server.stdin.flush()

    def sync(self):
        """Returns once every record the server made so far has arrived here."""
        with self.stdin_lock:
            self.syncs += 1
            number = self.syncs
        self._tell_server({"sync": number})
        self.records.wait(lambda r: r.get("synced") == number, what="the server")

    def open_view(self):
        self.view = Webview(self)
        return self.view


class Webview:
    """One tab standing in for the main window's web view."""

    def __init__(self, host):
        self.host = host
        self.browser = host.browser
        self.frame_urls = {}
        self.context_frames = {}
        self.children = Records()
        self.gone = False
        self.target = self.browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.browser.call(
            "Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        self.prepare(self.session, False)

    def prepare(self, session, waiting):
        """The host's set-up before the first navigation (or before a child frame runs)."""
        call = lambda method, params=None: self.browser.call(method, params, session)
        call("Page.enable")
        call("Runtime.addBinding", {"name": BINDING})
        call("Runtime.enable")
        for script in [WEBVIEW_OBJECT] + self.host.document_start_scripts:
            call("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        call("Target.setAutoAttach",
             {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True})
        if waiting:
            call("Runtime.runIfWaitingForDebugger")

    def prepare_child(self, attached):
        self.prepare(attached["sessionId"], True)
        self.children.add(attached["sessionId"])

    def child_session(self, url):
        """The session of the loaded child frame (in a process of its own) showing `url`."""
        return self.children.wait(
            lambda child: self.evaluate_in(child, "location.href") == url, what=url)

    def call(self, method, params=None):
        return self.browser.call(method, params, self.session)

    def navigate(self, url):
        self.call("Page.navigate", {"url": url})
        self.browser.wait_event(self.session, "Page.loadEventFired")

    def evaluate(self, expression):
        """The value of an expression in the top-level document, promises awaited."""
        return self.evaluate_in(self.session, expression)

    def evaluate_in(self, session, expression):
        result = self.browser.call("Runtime.evaluate", {
            "expression": expression, "awaitPromise": True, "returnByValue": True}, session)
        if "exceptionDetails" in result:
            raise AssertionError(json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def click(self, selector):
        """A real primary-button click in the middle of the element."""
        x, y = self.evaluate(
            "(() => { const r = document.querySelector(%s).getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def screenshot(self, name):
        """Saves the page as a PNG artifact and returns its top-left pixel (RGB)."""
        png = base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])
        with open(os.path.join(ARTIFACTS, name), "wb") as out:
            out.write(png)
        return first_pixel(png)

    def wait_gone(self):
        """Returns once the page has closed and its session has ended."""
        self.browser.wait_event(None, "Target.detachedFromTarget",
                                lambda params: params.get("sessionId") == self.session)
        self.gone = True

    def close(self):
        self.host.view = None
        if not self.gone:
            self.browser.call("Target.closeTarget", {"targetId": self.target})


def first_pixel(png):
    """The first pixel of an 8-bit RGB or RGBA PNG (the first scanline needs no other row)."""
    at, data, header = 8, b"", None
    while at < len(png):
        (length,) = struct.unpack(">I", png[at:at + 4])
        kind, body = png[at + 4:at + 8], png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    if header[8] != 8 or header[9] not in (2, 6):
        raise AssertionError("unexpected PNG format")
    row = zlib.decompress(data)
    # Every filter type predicts the first pixel of the first row from zeros: it is stored as is.
    return tuple(row[1:4])
