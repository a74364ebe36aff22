#!/usr/bin/python3
"""The plain STOMP client of the presence benchmark (python3-stomp), on loopback only.

  stomp_rate.py receive PORT CAFILE DEST COUNT sync|nosync tls|plain
      connects over TLS (the server's chain checked against CAFILE, host "localhost") or in the
      clear, subscribes to DEST and, with "sync", sends a SEND with a receipt and waits for it, so
      that the subscription is known to be in place. Prints "READY", then, once COUNT messages have come,
      "GOT COUNT SECONDS S" with S the time from the first message to the last; "TIMEOUT n" when
      only n came within 120 s.
  stomp_rate.py publish PORT DEST COUNT BODYFILE
      connects in the clear, sends COUNT messages to DEST (each BODYFILE's text), waits for the
      receipt of the last one and prints "PUBLISHED".
"""

import sys
import threading
import time

import stomp
import stomp.transport

# Before its TLS handshake the library opens a second connection of its own to read the server's
# certificate expiry; the benchmark's sender serves one connection at a time, and the chain is
# verified against CAFILE on the real connection anyway.
stomp.transport.check_ssl_certificate = lambda host_and_port: None


def receive(port, cafile, dest, count, sync, tls):
    c = stomp.Connection10([("localhost", port)], auto_content_length=False)
    if tls:
        c.set_ssl(for_hosts=[("localhost", port)], ca_certs=cafile)
    done = threading.Event()
    got = threading.Event()
    state = {"n": 0, "first": 0.0, "last": 0.0}

    class Listener(stomp.ConnectionListener):
        def on_message(self, frame):
            now = time.perf_counter()
            if state["n"] == 0:
                state["first"] = now
            state["n"] += 1
            if state["n"] == count:
                state["last"] = now
                done.set()

        def on_receipt(self, frame):
            got.set()

    c.set_listener("", Listener())
    c.connect("peer", "peer", wait=True)
    c.subscribe(dest, id="1")
    if sync:
        c.send("bench-sync", "sync", headers={"receipt": "subscribed"})
        got.wait(20)
    print("READY", flush=True)
    if done.wait(120):
        print("GOT %d SECONDS %.6f" % (count, state["last"] - state["first"]), flush=True)
    else:
        print("TIMEOUT %d" % state["n"], flush=True)
    try:
        c.disconnect()
    except Exception:
        pass


def publish(port, dest, count, path):
    with open(path, encoding="utf-8") as f:
        body = f.read()
    c = stomp.Connection10([("127.0.0.1", port)], auto_content_length=False)
    got = threading.Event()

    class Receipt(stomp.ConnectionListener):
        def on_receipt(self, frame):
            got.set()

    c.set_listener("", Receipt())
    c.connect("publisher", "publisher", wait=True)
    for i in range(count - 1):
        c.send(dest, body, headers={"seq": str(i)})
    c.send(dest, body, headers={"seq": str(count - 1), "receipt": "last"})
    ok = got.wait(120)
    c.disconnect()
    print("PUBLISHED" if ok else "NO RECEIPT", flush=True)


if __name__ == "__main__":
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "receive":
        receive(port, sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6] == "sync", sys.argv[7] == "tls")
    else:
        publish(port, sys.argv[3], int(sys.argv[4]), sys.argv[5])
