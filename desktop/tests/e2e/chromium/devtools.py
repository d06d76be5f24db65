"""A small client of Chromium's DevTools protocol over its WebSocket (standard library only).

One connection to the browser; pages are reached through flattened sessions. Events are kept
per session in arrival order; a test waits for the one it needs.
"""
import base64
import json
import os
import queue
import socket
import struct
import threading
import urllib.parse

PATIENCE = 60


class ProtocolError(Exception):
    pass


class WebSocket:
    """The client side of RFC 6455 for text messages: masked frames out, fragments joined in."""

    def __init__(self, url):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=PATIENCE)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((
            f"GET {parts.path} HTTP/1.1\r\nHost: {parts.netloc}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        ).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ProtocolError("the browser closed the WebSocket handshake")
            head += chunk
        if not head.startswith(b"HTTP/1.1 101"):
            raise ProtocolError("WebSocket refused: " + head.decode(errors="replace"))
        self.sock.settimeout(None)
        self.send_lock = threading.Lock()

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        with self.send_lock:
            self.sock.sendall(header + mask + masked)

    def _exactly(self, count):
        data = bytearray()
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return bytes(data)

    def receive(self):
        """The next text message; EOFError once the browser is gone."""
        message = bytearray()
        while True:
            first, second = self._exactly(2)
            length = second & 0x7F
            if length == 126:
                (length,) = struct.unpack(">H", self._exactly(2))
            elif length == 127:
                (length,) = struct.unpack(">Q", self._exactly(8))
            payload = self._exactly(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise EOFError
            if opcode in (0x9, 0xA):
                continue
            message += payload
            if first & 0x80:
                return message.decode()


class Browser:
    """The browser-level connection: commands, and events sorted by session."""

    def __init__(self, url):
        self.ws = WebSocket(url)
        self.next_id = 0
        self.id_lock = threading.Lock()
        self.pending = {}
        self.events = {}
        self.listeners = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                message = json.loads(self.ws.receive())
                if "id" in message:
                    self.pending.pop(message["id"]).put(message)
                    continue
                for listener in list(self.listeners):
                    listener(message)
                self._events(message.get("sessionId")).put(message)
        except (EOFError, OSError):
            for waiting in self.pending.values():
                waiting.put({"error": {"message": "the browser went away"}})

    def _events(self, session):
        return self.events.setdefault(session, queue.Queue())

    def call(self, method, params=None, session=None):
        with self.id_lock:
            self.next_id += 1
            number = self.next_id
        answer = queue.Queue()
        self.pending[number] = answer
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        reply = answer.get(timeout=PATIENCE)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error']}")
        return reply["result"]

    def wait_event(self, session, method, where=lambda params: True):
        """The next event of that name in the session that satisfies `where`."""
        events = self._events(session)
        while True:
            event = events.get(timeout=PATIENCE)
            if event["method"] == method and where(event["params"]):
                return event["params"]
