#!/usr/bin/python3
"""Plain TCP peers of the asynchronous socket's tests, on 127.0.0.1 only, every wait bounded.

  socket_peer.py clients PORT N   opens N connections to PORT at once, sends "hello I\\n" on each
                                  and reads one line back; prints "I REPLY" per connection (in
                                  order of I, "I -" when none came) and exits.
  socket_peer.py serve TEXT       listens on a port the system chooses, prints "PORT P", takes one
                                  connection, sends TEXT (\\0 for a NUL), then echoes every line it
                                  reads; closes when the client sends "close\\n" or closes.
"""

import socket
import sys
import threading
import time

LIMIT = 10.0  # seconds for any one wait


def clients(port, n):
    replies = ["-"] * n

    def one(i):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=LIMIT) as s:
                s.sendall(("hello %d\n" % i).encode())
                data = b""
                deadline = time.monotonic() + LIMIT
                while b"\n" not in data and time.monotonic() < deadline:
                    chunk = s.recv(256)
                    if not chunk:
                        break
                    data += chunk
                if b"\n" in data:
                    replies[i] = data.split(b"\n")[0].decode()
        except OSError:
            pass

    threads = [threading.Thread(target=one, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(LIMIT * 2)
    for i, r in enumerate(replies):
        print("%d %s" % (i, r), flush=True)


def serve(text):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as ls:
        ls.bind(("127.0.0.1", 0))
        ls.listen(1)
        ls.settimeout(LIMIT)
        print("PORT %d" % ls.getsockname()[1], flush=True)
        try:
            conn, _ = ls.accept()
        except OSError:
            return
        with conn:
            conn.settimeout(LIMIT)
            if text:
                conn.sendall(text.replace("\\0", "\0").encode())
            data = b""
            deadline = time.monotonic() + LIMIT * 3
            while time.monotonic() < deadline:
                try:
                    chunk = conn.recv(4096)
                except OSError:
                    return
                if not chunk:
                    return
                data += chunk
                while b"\n" in data:
                    line, data = data.split(b"\n", 1)
                    if line == b"close":
                        return
                    conn.sendall(line + b"\n")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "clients":
        clients(int(sys.argv[2]), int(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
