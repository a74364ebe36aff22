#!/usr/bin/env python3
"""Loopback stand-in for the social network's servers, over HTTPS.

Serves the REST endpoint "/restserver.php" (multipart POST; the MD5 signature is checked here with
hashlib, by the network's rule: the parameters other than "sig" sorted by name without regard to
case, "name=value" joined with nothing, then the secret), the get-session proxy "/getsession"
(GET), the login page "/login.php" and a look-alike page "/elsewhere/login.php" (real HTML that
navigates to "snclient://success?auth_token=…"), the feed page "/connect/prompt_feed.php" (multipart
POST; its fields are logged), and the locale table "/translations/AppleToFbLocales.plist".

Without --cert it speaks plain HTTP (for a page engine that trusts no test CA).
Prints "port N" on its first line once it listens. Each request is appended to the --log file as
one JSON line: {"path", "method", "params", "sig_ok", "time"}; a REST call's upload parts are logged
as "uploads" ({"head", "length", "png": [width, height] for a PNG}), the feed page's query as "query".
"""

import argparse
import hashlib
import http.server
import json
import plistlib
import re
import ssl
import sys
import threading
import time
import urllib.parse
from xml.sax.saxutils import escape

BOUNDARY_KEY = "boundary="


class State:
    def __init__(self, apps, log_path):
        self.apps = apps  # api key -> secret ("" for an app with no secret built in)
        self.sessions = {}  # session key -> session secret
        self.log_path = log_path
        self.lock = threading.Lock()

    def log(self, entry):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def signature(params, secret):
    names = sorted((n for n in params if n != "sig"), key=lambda n: n.lower())
    text = "".join(n + "=" + params[n] for n in names) + secret
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def png_size(data):
    """(width, height) of a PNG file's header, or None."""
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return [int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")]


def parse_multipart(ctype, body, uploads=None):
    at = ctype.find(BOUNDARY_KEY)
    if at < 0:
        return None
    boundary = ("--" + ctype[at + len(BOUNDARY_KEY):].strip()).encode()
    params = {}
    for part in body.split(boundary):
        if part.startswith(b"\r\n"):
            part = part[2:]
        if part.endswith(b"\r\n"):
            part = part[:-2]
        if not part or part == b"--":
            continue
        head, sep, value = part.partition(b"\r\n\r\n")
        if not sep:
            return None
        head = head.decode("utf-8", "replace")
        # "name=" as its own attribute, not the tail of "filename=".
        found = re.search(r'(?:^|[;\s])name="([^"]*)"', head)
        if not found:
            # An upload part: not signed.
            if uploads is not None:
                uploads.append({"head": head, "length": len(value), "png": png_size(value)})
            continue
        name = found.group(1)
        params[name] = value.decode("utf-8")
    return params


def xml_value(name, value):
    if isinstance(value, list):
        inner = "".join(xml_value(item_name, item) for item_name, item in value)
        return '<%s list="true">%s</%s>' % (name, inner, name)
    if isinstance(value, dict):
        inner = "".join(xml_value(k, v) for k, v in value.items())
        return "<%s>%s</%s>" % (name, inner, name)
    return "<%s>%s</%s>" % (name, escape(str(value)), name)


def error_xml(code, message, params):
    args = [("arg", {"key": k, "value": v}) for k, v in params.items()]
    return '<?xml version="1.0" encoding="UTF-8"?>' + xml_value(
        "error_response", {"error_code": code, "error_msg": message, "request_args": args})


TRANSLATIONS = {
    "fr_FR": [("Hello", [("greeting", "Bonjour"), ("on a sign", "Salut")]), ("Bye", [("farewell", "Au revoir")])],
}
LOCALES = {"fr_FR": {"fbtLocale": "fr_FR"}, "en_US": {"fbtLocale": "en_US"}, "de_CH": {"fbtLocale": "de_DE"}}

LOGIN_PAGE = """<!DOCTYPE html>
<html><head><title>Log in</title></head>
<body><form id="f"><input id="email" name="email"></form>
<script>
window.onload = function () {
  setTimeout(function () { window.location.href = "snclient://success?auth_token=%s&x=1"; }, 10);
};
</script></body></html>
"""


FEED_PAGE = """<!DOCTYPE html>
<html><head><title>Publish this story?</title></head>
<body><a id="publish" href="snclient:success">Publish</a> <a id="skip" href="snclient:cancel">Skip</a></body></html>
"""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None

    def log_message(self, fmt, *args):
        pass

    def reply(self, status, body, ctype="text/xml; charset=utf-8"):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        params = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        self.state.log({"path": url.path, "method": "GET", "params": params, "sig_ok": None,
                        "time": time.monotonic()})
        if url.path == "/getsession":
            token = params.get("auth_token", "")
            if not token:
                return self.reply(200, error_xml(100, "auth_token missing", params))
            return self.reply(200, self.session_xml(token, params.get("generate_session_secret") == "1"))
        if url.path in ("/login.php", "/elsewhere/login.php"):
            return self.reply(200, LOGIN_PAGE % urllib.parse.quote(params.get("token", "T")),
                              "text/html; charset=utf-8")
        if url.path == "/translations/AppleToFbLocales.plist":
            return self.reply(200, plistlib.dumps(LOCALES), "application/x-plist")
        self.reply(404, "not found", "text/plain")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        url = urllib.parse.urlsplit(self.path)
        uploads = []
        params = parse_multipart(self.headers.get("Content-Type", ""), body, uploads)
        if params is None or url.path not in ("/restserver.php", "/connect/prompt_feed.php"):
            return self.reply(400, "bad request", "text/plain")
        if url.path == "/connect/prompt_feed.php":
            query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
            self.state.log({"path": url.path, "method": "POST", "query": query, "params": params,
                            "time": time.monotonic()})
            return self.reply(200, FEED_PAGE, "text/html; charset=utf-8")
        ok = self.check(params)
        self.state.log({"path": url.path, "method": "POST", "params": params, "sig_ok": ok, "uploads": uploads,
                        "user_agent": self.headers.get("User-Agent"), "time": time.monotonic()})
        if not ok:
            return self.reply(200, error_xml(104, "Incorrect signature", params))
        method = params.get("method")
        if method == "facebook.auth.getSession":
            return self.reply(200, self.session_xml(params.get("auth_token", ""),
                                                    params.get("generate_session_secret") == "1"))
        if method == "facebook.intl.getTranslations":
            items = [("string", {"native_string": native,
                                 "translations": [("translation_entry", {"description": d, "translation": t})
                                                  for d, t in entries]})
                     for native, entries in TRANSLATIONS.get(params.get("locale"), [])]
            return self.reply(200, xml_value("intl_getTranslations_response",
                                             [("locale_strings", {"strings": items})]))
        if method == "facebook.intl.uploadNativeStrings":
            try:
                strings = json.loads(params.get("native_strings", ""))
            except ValueError as e:
                return self.reply(200, error_xml(100, "native_strings is not JSON: %s" % e, params))
            self.state.log({"path": "uploaded", "strings": strings})
            return self.reply(200, xml_value("intl_uploadNativeStrings_response", len(strings)))
        if method == "photos.upload":
            return self.reply(200, xml_value("photos_upload_response", {"pid": "1", "uploads": len(uploads)}))
        if method == "test.echo":
            return self.reply(200, xml_value("test_echo_response", {"call_id": params.get("call_id", "")}))
        self.reply(200, error_xml(3, "Unknown method", params))

    def check(self, params):
        key = params.get("api_key")
        if key not in self.state.apps or "sig" not in params:
            return False
        secret = self.state.apps[key]
        if params.get("method") not in ("facebook.auth.getSession", "facebook.auth.createToken"):
            if params.get("ss") == "1":
                secret = self.state.sessions.get(params.get("session_key"))
                if secret is None:
                    return False
        return signature(params, secret) == params["sig"]

    def session_xml(self, token, with_secret):
        if not token:
            return error_xml(100, "auth_token missing", {})
        session_key = "sk-" + token
        secret = "ss-" + token if with_secret else ""
        self.state.sessions[session_key] = secret
        fields = {"session_key": session_key, "uid": 4242000000001, "expires": 0}
        if with_secret:
            fields["secret"] = secret
        return xml_value("auth_getSession_response", fields)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cert", help="with --key: speak TLS (the default for the REST endpoint)")
    ap.add_argument("--key")
    ap.add_argument("--app", action="append", default=[], help="KEY:SECRET (SECRET may be empty)")
    ap.add_argument("--log")
    args = ap.parse_args(argv)
    apps = dict(a.split(":", 1) for a in args.app)
    Handler.state = State(apps, args.log)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
