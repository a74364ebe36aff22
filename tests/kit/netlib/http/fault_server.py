#!/usr/bin/env python3
"""A loopback HTTP/1.1 peer for the HTTP client's tests, written byte by byte so that it can
misbehave on purpose: keep-alive headers of any shape, dropped connections, stalls, HTTP/1.0
replies, a lying Content-Length and an endless header. It binds 127.0.0.1 on a port of the
system's choosing and prints "PORT <n>" first. Every reply body that is not fixed names the
server-side connection ("conn=<n>") so that tests can see which requests shared a socket.
GET /stats answers the counters as "key=value" lines. It ends by itself after 120 seconds."""

import socket
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
counters = {"connections": 0}


def count(key):
    with lock:
        counters[key] = counters.get(key, 0) + 1
        return counters[key]


def read_request(conn, buf):
    """Returns (method, target, version, headers, body, rest) or None when the peer closed."""
    while b"\r\n\r\n" not in buf:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        buf += chunk
    head, _, rest = buf.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method, target, version = lines[0].split(" ", 2)
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return method, target, version, headers, rest


def read_body(conn, headers, rest):
    length = int(headers.get("content-length", "0"))
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return rest[:length], rest[length:]


def reply(conn, status, body=b"", headers=(), version="HTTP/1.1"):
    out = f"{version} {status}\r\n".encode()
    names = {h[0].lower() for h in headers}
    for name, value in headers:
        out += f"{name}: {value}\r\n".encode()
    if "content-length" not in names:
        out += f"Content-Length: {len(body)}\r\n".encode()
    out += b"\r\n" + body
    conn.sendall(out)


def handle(conn):
    cid = count("connections")
    served = 0
    buf = b""
    conn.settimeout(30)
    try:
        while True:
            req = read_request(conn, buf)
            if req is None:
                return
            method, target, version, headers, rest = req
            path, _, query = target.partition("?")
            params = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
            served += 1
            count("path:" + path)
            if path == "/stall-body":
                # Reads the head, never the body, never answers: the client's send buffer fills.
                time.sleep(30)
                return
            body, buf = read_body(conn, headers, rest)
            tag = f"conn={cid} req={served}".encode()
            if path == "/stats":
                with lock:
                    text = "".join(f"{k}={v}\n" for k, v in sorted(counters.items()))
                reply(conn, "200 OK", text.encode(), [("Content-Type", "text/plain")])
            elif path == "/keepalive":
                hdrs = [("Content-Type", "text/plain")]
                if "ka" in params:
                    hdrs.append(("Keep-Alive", params["ka"]))
                if "conn" in params:
                    hdrs.append(("Connection", params["conn"]))
                v = "HTTP/1.0" if params.get("v") == "1.0" else "HTTP/1.1"
                reply(conn, "200 OK", tag, hdrs, v)
                if v == "HTTP/1.0" and params.get("conn", "").lower() != "keep-alive":
                    return
                if params.get("conn", "").lower() == "close":
                    return
            elif path == "/drop-second":
                # Answers the first request on a connection; drops the connection at the second.
                if served == 1:
                    reply(conn, "200 OK", tag)
                else:
                    return
            elif path == "/drop":
                # Takes the whole request, then closes without a reply.
                return
            elif path == "/stall-headers":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial")
                time.sleep(30)
                return
            elif path == "/drip":
                # Claims a long body and sends one byte of it every 10 ms (real time), for at most 60 s.
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
                for _ in range(6000):
                    conn.sendall(b"d")
                    time.sleep(0.01)
                return
            elif path == "/stall-silent":
                time.sleep(30)
                return
            elif path == "/http10":
                conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + tag + b" until close")
                return
            elif path == "/lying-length":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a few bytes")
                return
            elif path == "/huge-length":
                # Claims 200 MB, sends a few bytes and goes.
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 200000000\r\n\r\nonly a few bytes")
                return
            elif path == "/long-lying-length":
                # Claims 200 MB, sends n bytes and goes.
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 200000000\r\n\r\n")
                conn.sendall(b"x" * int(params.get("n", "0")))
                return
            elif path == "/huge-chunk":
                conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             b"FFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n")
                return
            elif path == "/gzip-bomb":
                # A small gzip body that inflates to n bytes of zeros.
                import gzip as gz
                reply(conn, "200 OK", gz.compress(bytes(int(params.get("n", "0")))),
                      [("Content-Encoding", "gzip")])
            elif path == "/endless-header":
                conn.sendall(b"HTTP/1.1 200 OK\r\nX-Endless: ")
                for _ in range(4096):
                    conn.sendall(b"a" * 1024)
                return
            elif path == "/echo":
                lines = [f"{method} {target}"] + [f"{k}: {v}" for k, v in headers.items()]
                text = ("\n".join(lines) + "\n\n").encode() + body
                reply(conn, "200 OK", text, [("Content-Type", "text/plain; charset=utf-8")])
            elif path == "/redirect":
                reply(conn, f"{params.get('code', '302')} Moved", b"moved",
                      [("Location", params.get("to", "/echo"))])
            elif path == "/resumable":
                # 64 KiB of numbered bytes; honours "Range: bytes=N-".
                data = bytes(i % 251 for i in range(65536))
                rng = headers.get("range", "")
                if rng.startswith("bytes=") and rng.endswith("-"):
                    start = int(rng[6:-1])
                    reply(conn, "206 Partial Content", data[start:],
                          [("Content-Range", f"bytes {start}-{len(data) - 1}/{len(data)}")])
                else:
                    reply(conn, "200 OK", data)
            elif path == "/bytes":
                n = int(params.get("n", "0"))
                if params.get("close"):
                    conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + b"b" * n)
                    return
                reply(conn, "200 OK", b"b" * n)
            elif path == "/gzip":
                import gzip as gz
                reply(conn, "200 OK", gz.compress(b"inflated " + tag),
                      [("Content-Encoding", params.get("enc", "gzip"))])
            elif path == "/status":
                reply(conn, f"{params.get('code', '200')} Status", tag)
            elif path == "/set-cookie":
                reply(conn, "200 OK", tag, [("Set-Cookie", params.get("c", "a=1; Path=/"))])
            else:
                reply(conn, "404 Not Found", b"no such path")
    except (OSError, ValueError):
        return
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.bind(("127.0.0.1", 0))
    srv.listen(64)
    print(f"PORT {srv.getsockname()[1]}", flush=True)
    deadline = time.time() + 120
    srv.settimeout(1)
    while time.time() < deadline:
        try:
            conn, _ = srv.accept()
        except socket.timeout:
            continue
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
