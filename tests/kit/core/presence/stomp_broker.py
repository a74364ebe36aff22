#!/usr/bin/python3
"""A small STOMP 1.0 broker for the presence tests, on loopback only.

Usage: stomp_broker.py CERT KEY LOGFILE

Listens on 127.0.0.1 port 0 twice: with TLS (CERT, KEY) for the client under test, and in the
clear for the test's own peers (python3-stomp). Prints "TLS <port> PLAIN <port>" on one line.

Frames: CONNECT (answered with CONNECTED and a session id; with the passcode "refused-token", with
ERROR; with the passcode "burst-then-close", with CONNECTED, 39 MESSAGEs "m1".."m39" to
"queue-burst" and an ERROR "last words", all in one piece, and the connection closed right after
them), SUBSCRIBE, UNSUBSCRIBE, SEND (handed to
every subscriber of its destination as MESSAGE with a message-id and the frame's own headers, or
kept until one subscribes), ACK, DISCONNECT. Every frame received is appended to LOGFILE as one
JSON line {"conn": n, "tls": bool, "command": ..., "headers": {...}, "body": ...}.

A SEND to "broker-control" with the body "away" (or SIGUSR1) takes the broker away: every TLS
connection is closed and new ones are closed on arrival; "back" (or SIGUSR2) ends that. The plain
listener stays up for the test's peers.
"""

import json
import os
import selectors
import signal
import socket
import ssl
import sys

MAX_FRAME = 1 << 20


class Conn:
    def __init__(self, sock, tls, number):
        self.sock = sock
        self.tls = tls
        self.number = number
        self.buf = b""
        self.subs = {}  # destination -> subscription headers
        self.handshaken = not tls


def main():
    cert, key, logpath = sys.argv[1], sys.argv[2], sys.argv[3]
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    sel = selectors.DefaultSelector()
    listeners = {}
    for kind in ("tls", "plain"):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", 0))
        s.listen(16)
        s.setblocking(False)
        listeners[kind] = s
        sel.register(s, selectors.EVENT_READ, kind)
    print("TLS %d PLAIN %d" % (listeners["tls"].getsockname()[1], listeners["plain"].getsockname()[1]), flush=True)

    state = {"away": False, "next": 0, "msg": 0}
    conns = {}
    pending = {}  # destination -> [(headers, body)]
    log = open(logpath, "a", buffering=1)
    # Signals wake the selector through the interpreter's wakeup pipe: a handler of Python's own runs
    # only once the interpreter gets control back, and a signal that lands just before select() would
    # otherwise wait there until the next frame arrives (a test ending SIGTERM could wait for ever).
    rfd, wfd = os.pipe()
    os.set_blocking(rfd, False)
    os.set_blocking(wfd, False)
    sel.register(rfd, selectors.EVENT_READ, "signal")
    signal.set_wakeup_fd(wfd, warn_on_full_buffer=False)
    signal.signal(signal.SIGUSR1, lambda *a: None)
    signal.signal(signal.SIGUSR2, lambda *a: None)
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))

    def drop(c):
        try:
            sel.unregister(c.sock)
        except (KeyError, ValueError):
            pass
        conns.pop(c.sock, None)
        try:
            c.sock.close()
        except OSError:
            pass

    def frame(command, headers, body=""):
        return command + "\n" + "".join("%s:%s\n" % kv for kv in headers.items()) + "\n" + body + "\0"

    def send_text(c, text):
        try:
            c.sock.setblocking(True)
            c.sock.settimeout(5)
            c.sock.sendall(text.encode("utf-8"))
            c.sock.setblocking(False)
        except (OSError, ssl.SSLError):
            drop(c)

    def send(c, command, headers, body=""):
        send_text(c, frame(command, headers, body))

    def burst_then_close(c):
        frames = [frame("CONNECTED", {"session": "session-%d" % c.number})]
        for i in range(1, 40):
            frames.append(frame("MESSAGE", {"destination": "queue-burst", "message-id": "burst-%d" % i}, "m%d" % i))
        frames.append(frame("ERROR", {"message": "last words"}, "closing now"))
        send_text(c, "".join(frames))
        drop(c)

    def deliver(dest, headers, body):
        targets = [c for c in list(conns.values()) if dest in c.subs]
        if not targets:
            pending.setdefault(dest, []).append((headers, body))
            return
        for c in targets:
            state["msg"] += 1
            h = dict(headers)
            h["destination"] = dest
            h["message-id"] = "msg-%d" % state["msg"]
            send(c, "MESSAGE", h, body)

    def set_away(away):
        state["away"] = away
        if away:
            for c in [c for c in list(conns.values()) if c.tls]:
                drop(c)

    def handle(c, command, headers, body):
        log.write(json.dumps({"conn": c.number, "tls": c.tls, "command": command,
                              "headers": headers, "body": body}) + "\n")
        if (command == "CONNECT" or command == "STOMP") and headers.get("passcode") == "burst-then-close":
            burst_then_close(c)
        elif (command == "CONNECT" or command == "STOMP") and headers.get("passcode") == "refused-token":
            send(c, "ERROR", {"message": "bad credentials"}, "the passcode was refused")
        elif command == "CONNECT" or command == "STOMP":
            send(c, "CONNECTED", {"session": "session-%d" % c.number})
        elif command == "SUBSCRIBE":
            dest = headers.get("destination", "")
            c.subs[dest] = headers
            for h, b in pending.pop(dest, []):
                deliver(dest, h, b)
        elif command == "UNSUBSCRIBE":
            c.subs.pop(headers.get("destination", ""), None)
        elif command == "SEND" and headers.get("destination") == "broker-control":
            set_away(body.strip() == "away")
            if "receipt" in headers:
                send(c, "RECEIPT", {"receipt-id": headers["receipt"]})
        elif command == "SEND":
            dest = headers.pop("destination", "")
            deliver(dest, headers, body)
            if "receipt" in headers:
                send(c, "RECEIPT", {"receipt-id": headers["receipt"]})
        elif command == "DISCONNECT":
            if "receipt" in headers:
                send(c, "RECEIPT", {"receipt-id": headers["receipt"]})
            drop(c)

    def feed(c):
        while True:
            if c.buf.startswith(b"\n") or c.buf.startswith(b"\r\n"):
                c.buf = c.buf.lstrip(b"\r\n")
            end = c.buf.find(b"\0")
            if end < 0:
                if len(c.buf) > MAX_FRAME:
                    drop(c)
                return
            raw, c.buf = c.buf[:end], c.buf[end + 1:]
            text = raw.decode("utf-8", "replace")
            head, _, body = text.partition("\n\n")
            lines = head.split("\n")
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(":")
                headers.setdefault(name, value)
            handle(c, lines[0].strip("\r"), headers, body)
            if c.sock not in conns:
                return

    while True:
        for k, _ in sel.select():
            tag = k.data
            if tag == "signal":
                for number in os.read(rfd, 64):
                    if number == signal.SIGTERM:
                        sys.exit(0)
                    if number in (signal.SIGUSR1, signal.SIGUSR2):
                        set_away(number == signal.SIGUSR1)
                continue
            if tag in ("tls", "plain"):
                try:
                    s, _ = k.fileobj.accept()
                except OSError:
                    continue
                if tag == "tls" and state["away"]:
                    s.close()
                    continue
                state["next"] += 1
                if tag == "tls":
                    s = ctx.wrap_socket(s, server_side=True, do_handshake_on_connect=False)
                s.setblocking(False)
                c = Conn(s, tag == "tls", state["next"])
                conns[s] = c
                sel.register(s, selectors.EVENT_READ, c)
                continue
            c = tag
            if not c.handshaken:
                try:
                    c.sock.do_handshake()
                    c.handshaken = True
                except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
                    continue
                except (OSError, ssl.SSLError):
                    drop(c)
                    continue
            try:
                data = c.sock.recv(65536)
            except (ssl.SSLWantReadError, ssl.SSLWantWriteError, BlockingIOError):
                continue
            except (OSError, ssl.SSLError):
                drop(c)
                continue
            if not data:
                drop(c)
                continue
            c.buf += data
            feed(c)
            # TLS may hold more decrypted bytes than the selector sees.
            while c.sock in conns and c.tls and c.sock.pending():
                c.buf += c.sock.recv(c.sock.pending())
                feed(c)


if __name__ == "__main__":
    main()
