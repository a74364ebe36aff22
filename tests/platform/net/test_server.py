#!/usr/bin/python3
"""A small HTTP(S) server for the URL connection tests, on 127.0.0.1 and a free port.

Prints "PORT <n>" on standard output once it listens. With --cert and --key it speaks TLS.
Paths:
  /hello             200 "hello world"
  /bytes?n=N         200 with N bytes
  /gzip, /deflate    the body "compressed hello " * 100, content-encoded
  /notfound          404 "missing"
  /redirect?to=U&code=C   C (default 302) with Location U
  /never             reads the request and never answers (until the client goes away)
  /set-cookie?c=V... one Set-Cookie field per c parameter
  /echo              200, the request's method, headers and body as JSON
  /trailer           200 "hello", chunked, with a trailer field
  /auth              401 with WWW-Authenticate: Basic realm="test"
  /held              200 "held reply", sent only once /release was requested (or after 30 s)
  /release           200 "released"; lets every held reply go
"""
import argparse
import gzip
import json
import select
import ssl
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


RELEASED = threading.Event()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        data = self.body()
        path = url.path
        if path == "/hello":
            self.reply(200, b"hello world", [("Content-Type", "text/plain; charset=utf-8")])
        elif path == "/bytes":
            n = min(int(query.get("n", ["0"])[0]), 64 * 1024 * 1024)
            self.reply(200, b"x" * n, [("Content-Type", "application/octet-stream")])
        elif path in ("/gzip", "/deflate"):
            plain = b"compressed hello " * 100
            packed = gzip.compress(plain) if path == "/gzip" else zlib.compress(plain)
            self.reply(200, packed, [("Content-Type", "text/plain"),
                                     ("Content-Encoding", path[1:]),
                                     ("X-Accept-Encoding", self.headers.get("Accept-Encoding", ""))])
        elif path == "/notfound":
            self.reply(404, b"missing", [("Content-Type", "text/plain")])
        elif path == "/redirect":
            code = int(query.get("code", ["302"])[0])
            self.reply(code, b"moved", [("Location", query["to"][0])])
        elif path == "/never":
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                ready, _, _ = select.select([self.connection], [], [], 0.2)
                if ready:
                    try:
                        if not self.connection.recv(1, 0):
                            break
                    except OSError:
                        break
            self.close_connection = True
        elif path == "/drip":
            # A slow peer: announces n bytes and sends one every `every` seconds (at most 60 s).
            n = min(int(query.get("n", ["100"])[0]), 1000)
            every = float(query.get("every", ["0.5"])[0])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            deadline = time.monotonic() + 60
            try:
                for _ in range(n):
                    if time.monotonic() > deadline:
                        break
                    self.wfile.write(b"d")
                    self.wfile.flush()
                    time.sleep(every)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/set-cookie":
            self.reply(200, b"ok", [("Set-Cookie", c) for c in query.get("c", [])])
        elif path == "/echo":
            out = {"method": self.command, "path": self.path,
                   "headers": {k: v for k, v in self.headers.items()},
                   "body": data.decode("latin-1")}
            self.reply(200, json.dumps(out).encode(), [("Content-Type", "application/json")])
        elif path == "/trailer":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Trailer", "X-Checksum")
            self.end_headers()
            self.wfile.write(b"5\r\nhello\r\n0\r\nX-Checksum: abc\r\n\r\n")
        elif path == "/folded":
            # Obsolete line folding: a field continued on the next line, and a continuation line
            # of blanks only.
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Folded: a\r\n b\r\nX-Blank: c\r\n \t\r\n"
                             b"Content-Length: 2\r\n\r\nok")
            self.close_connection = True
        elif path == "/held":
            RELEASED.wait(30)
            self.reply(200, b"held reply", [("Content-Type", "text/plain")])
        elif path == "/release":
            RELEASED.set()
            self.reply(200, b"released", [("Content-Type", "text/plain")])
        elif path == "/auth":
            self.reply(401, b"who are you", [("WWW-Authenticate", 'Basic realm="test"')])
        else:
            self.reply(404, b"no such path")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    tls = None  # the TLS context, when the server speaks TLS

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread: a client that connects and stalls
        # (or a load the engine starts and drops) must not hold the accepting loop for the others.
        if not self.tls:
            super().finish_request(request, client_address)
            return
        try:
            secured = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            super().finish_request(secured, client_address)
        finally:
            secured.close()

    def handle_error(self, request, client_address):
        # Clients that go away early (cancelled loads, time-outs, refused certificates) are expected.
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.tls = context
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
