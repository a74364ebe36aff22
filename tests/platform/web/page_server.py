#!/usr/bin/python3
"""Serves the files of one directory over HTTP on 127.0.0.1 and a free port, for the page engine's
tests (two of them on one directory are two origins). Prints "PORT <n>" once it listens."""
import argparse
import functools
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


class Handler(SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        pass


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Loads the engine cancels (a frame that goes with its page) are expected.
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=args.root))
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
