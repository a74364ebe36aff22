#!/usr/bin/python3
"""A loopback score server for the score-server client tests, over TLS (--cert, --key), on
127.0.0.1 and a free port; prints "PORT <n>" once it listens.

POST /api/post-score, /api/update-score: form fields; the hash is recomputed with hashlib's MD5
over the values of the caller's fields (all but the four the client adds) in case-insensitive key order, then the game key
(--gamekey). A match answers "OK:ranking=<posts so far>,score_updated=1" (update) or
"OK:ranking=<n>" (post); a mismatch answers a long refusal. The fields as the server decoded
them are kept and served back as JSON by GET /last-post.
GET /api/get-scores: {"scores": [two scores, {"query": the decoded query as pairs}]}.
GET /api/get-rank-for-score: "rank: 57\n" when the query has exactly its three parameters.
"""
import argparse
import hashlib
import json
import ssl
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

state = {"posts": 0, "last": None}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, body, ctype="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("ascii")
        pairs = urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)
        fields = dict(pairs)
        added = ("gx_device_id", "gx_gamename", "gx_hash", "gx_prot_ver")
        own = sorted((k for k, _ in pairs if k not in added), key=str.lower)
        digest = hashlib.md5()
        for key in own:
            digest.update(fields[key].encode("utf-8"))
        digest.update(args.gamekey.encode("utf-8"))
        state["last"] = {"path": self.path, "fields": pairs, "content_type": self.headers.get("Content-Type"),
                         "expected_hash": digest.hexdigest()}
        if fields.get("gx_hash") != digest.hexdigest():
            self.reply(200, b"FAIL: hash mismatch\n" + b"x" * 500)
            return
        state["posts"] += 1
        if self.path == "/api/update-score":
            self.reply(200, b"OK:ranking=%d,score_updated=1" % state["posts"])
        else:
            self.reply(200, b"OK:ranking=%d" % state["posts"])

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
        if url.path == "/last-post":
            self.reply(200, json.dumps(state["last"]).encode(), "application/json")
        elif url.path == "/api/get-scores":
            scores = [{"cc_playername": "diver", "cc_score": 120}, {"cc_playername": "reef", "cc_score": 80},
                      {"query": query}]
            self.reply(200, json.dumps({"scores": scores}).encode(), "application/json")
        elif url.path == "/api/get-rank-for-score":
            ok = [k for k, _ in query] == ["gamename", "category", "score"]
            self.reply(200, b"rank: 57\n" if ok else b"bad query")
        elif url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/api/get-scores")
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.reply(404, b"missing")


parser = argparse.ArgumentParser()
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--gamekey", default="")
args = parser.parse_args()
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
