#!/usr/bin/python3
"""The presence server's side of the tests, as an independent STOMP client (python3-stomp).

  stomp_peer.py respond PORT QUEUE   answers the piped HTTP requests sent to "mcp": for each SEND
                                     with "X-HTTP-REQUEST" it sends QUEUE a MESSAGE with the same
                                     "X-HTTP-REQUEST" and "X-HTTP-STATUS" (the URL's last path
                                     segment when it is a number, else 200), body "METHOD URL BODY".
                                     Prints "READY" once subscribed; runs until ended (at most 60 s).
  stomp_peer.py push PORT DEST FILE  sends FILE's text to DEST and exits.
"""

import sys
import threading
import time

import stomp


def connect(port):
    c = stomp.Connection10([("127.0.0.1", port)], auto_content_length=False)
    c.connect("peer", "peer", wait=True)
    return c


def respond(port, queue):
    c = connect(port)
    done = threading.Event()

    class Listener(stomp.ConnectionListener):
        def on_message(self, frame):
            h = frame.headers
            rid = h.get("X-HTTP-REQUEST")
            if rid is None:
                return
            url = h.get("X-HTTP-URL", "")
            last = url.rstrip("/").rsplit("/", 1)[-1].split("?")[0]
            status = last if last.isdigit() else "200"
            reply = "%s %s %s" % (h.get("X-HTTP-METHOD", ""), url, frame.body)
            c.send(queue, reply, headers={"X-HTTP-REQUEST": rid, "X-HTTP-STATUS": status})

        def on_disconnected(self):
            done.set()

    c.set_listener("", Listener())
    c.subscribe("mcp", id="1")
    # A receipt proves the subscription is in place before the test goes on.
    got = threading.Event()

    class Receipt(stomp.ConnectionListener):
        def on_receipt(self, frame):
            got.set()

    c.set_listener("receipt", Receipt())
    c.send("peer-sync", "sync", headers={"receipt": "ready"})
    got.wait(10)
    print("READY", flush=True)
    done.wait(60)


def push(port, dest, path):
    with open(path, encoding="utf-8") as f:
        body = f.read()
    c = connect(port)
    got = threading.Event()

    class Receipt(stomp.ConnectionListener):
        def on_receipt(self, frame):
            got.set()

    c.set_listener("receipt", Receipt())
    c.send(dest, body, headers={"receipt": "pushed"})
    ok = got.wait(10)
    c.disconnect()
    print("PUSHED" if ok else "NO RECEIPT", flush=True)


if __name__ == "__main__":
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "respond":
        respond(port, sys.argv[3])
    else:
        push(port, sys.argv[3], sys.argv[4])
