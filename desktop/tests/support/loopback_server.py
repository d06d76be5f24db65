"""An HTTP server on the loopback, in a thread of its own, for the tests that need a peer to
download from: each GET is noted in `requests` (by `record`, the path unless told otherwise),
then answered by `respond`, which is given the request's handler."""
import http.server
import threading


class LoopbackServer:
    def __init__(self, respond, record=lambda request: request.path, port=0):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(record(self))
                respond(self)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.base = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def send(request, body, status=200, headers=()):
    """Answers `request` with `body` (bytes) and its length."""
    request.send_response(status)
    for name, value in headers:
        request.send_header(name, value)
    request.send_header("Content-Length", str(len(body)))
    request.end_headers()
    request.wfile.write(body)
