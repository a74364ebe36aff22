#!/usr/bin/python3
"""Local emulator of the social-gaming service, for tests and for the host application.

It listens on loopback only. Every signed request is checked twice, by two implementations that
share no code with the client:

  * "rfc5849": python3-oauthlib's signature functions (RFC 5849 section 3.4), for requests whose
    signing agrees with the RFC (query or form-encoded parameters);
  * the client's own signing rules, written out here from their definition, for the cases where
    they depart from the RFC:
      - "sorted-unescaped": parameters sorted by name, then value, on the unescaped texts
        (the RFC sorts the escaped texts);
      - "query-in-uri": a query that was part of the request URL stays in the base-string URI
        instead of joining the parameter list;
      - "multipart": the text fields of a multipart body are signed, and each file field F comes
        with a text field "F_signature", the HMAC-SHA1 of the file's length in decimal.

A request is accepted when either check passes; the reply carries the rule that matched in the
header "X-Emulator-Signature-Rule" and each request is appended as one JSON line to the request
log (--log), so that a test can say which rule it pins. No secret is written to the log: the
signing parameters stay out of it, and the value of every parameter whose name says it is a secret
(passwords, tokens, secrets, signatures, session handles) is written as "(hidden)".

What the emulator knows (accounts, devices, tokens, friends, messages, posts, chat lines, scores,
unlocks, uploads) lives in its data folder (store.py; --data-dir, by default
$XDG_DATA_HOME/brinedash/emulator-data, beside its CA), so that a restart, even after a kill, keeps
every player logged in; --reset forgets it all first. Each test gives its emulator a folder of its
own. Accounts and the password check: accounts.py; what players do with each other: social.py;
the web pages the kit's page views load: web_pages.py; the fixtures' pictures: pictures.py.

Consumer keys and secrets come from the command line (--consumer KEY:SECRET), a JSON config
file (--config), or the host application's kit settings (--host-settings FILE, a property list
holding "product-key" and "product-secret"), never from this file. With --host-settings naming a
file that does not exist, the emulator first writes one (mode 0600) with a new random key and secret
and the "server-url" it listens on, so that the host application and the emulator agree; a file whose
"server-url" is on loopback (or that has none) gets the present URL and CA file at each start. A
config file (--config) looks like:

  {"consumers": {"KEY": "SECRET"}, "base_path": "/", "access_token_expires_in": 0}

Paths under base_path:
  oauth/request_token   signed with the consumer only: a new request token
  oauth/authorize       ?oauth_token=T (the player's approval, not signed): marks T authorised
  oauth/access_token    signed with an authorised request token: an access token, its secret and a
                        session handle; signed with an access token and carrying
                        oauth_session_handle: a refreshed access token
  bootstrap.xml         signed with the consumer (an access token may come along): a new access token
                        and its secret inside the bootstrap reply (fixtures/bootstrap.xml)
  users/@me/activities.xml   needs an access token; the Nth poll answers fixtures/activities-N.xml
                        when that file exists, else fixtures/activities.xml
  resources/NAME.xml    needs an access token: fixtures/resources-NAME.xml, status 201 for NAME
                        "created"; any method
  status/CODE.xml       any signed request: status CODE with fixtures/status-CODE.xml as body (a
                        short XML error otherwise); CODE is 400 to 599
  cloud_stores          POST, needs an access token: a multipart form with "key" and the file field
                        "blob"; the blob is kept under the key (fixtures/cloud-store-created.xml)
  cloud_stores/KEY.blob GET, needs an access token: the bytes kept under KEY, or 404
  cloud_stores.xml      GET, needs an access token: fixtures/cloud-stores.xml
  users/ID/following.xml, invites/new/invitable_friends
                        needs an access token: fixtures/friends.xml (follow actions: 200, same body)
  server_timestamp      GET, needs an access token: the emulator's time as a server time stamp
  client_applications/@me/high_scores.xml
                        POST, needs an access token: each score comes back as stored; a score the
                        player's earlier POSTs stored (same board and score) is a resend, stored
                        once and named as "BOARD:SCORE" under "resent" in the request log
  storage/upload        not signed (the storage server's own form): a multipart POST of the form
                        fields and the file field "file"; the file is kept under the field "key"; 204
  storage/blob/KEY      not signed: the bytes kept by storage/upload under KEY, or 404
  users/@me/unlocked_achievements.xml
                        POST, needs an access token: achievement_list[][achievement_definition_id]
                        and achievement_list[][percent_complete]; each unlock is kept (the highest
                        percentage per definition) and comes back as an unlocked_achievement with
                        its definition from fixtures/achievement-definitions.xml; an id the
                        definitions do not hold comes back with result "invalid"
  client_applications/@me/achievement_definitions.xml
                        GET, needs an access token: the definitions, each with the percentage kept
                        for it and its unlock date
With --unavailable-file FILE, every signed path but oauth/ and bootstrap.xml answers 503 while FILE
exists (the service unreachable for a while, as a test decides). With --hold-file FILE, their
answers wait while FILE exists (at most 10 s), so that a test decides when the service answers;
each request held appends its path to FILE.seen.
With --achievement-definitions N the bootstrap reply carries, after the bootstrap, an offline
resource with N generated definitions (ids 1..N) besides those of the fixture; with
--offline-leaderboards N that resource also carries N generated boards (ids 1..N, each with the
player's known score N * 10 reached at 2011-01-01 00:00:00 UTC).

Every logged request also carries its raw query ("raw_query") and, for a form-encoded body, the
raw body ("raw_form"), without the "oauth_" pairs, so that a test can decode them with a parser of
its own.

  the service areas     the routes of service_routes.py (score queries, challenges, social areas,
                        profiles, settings): needs an access token; fixtures named there

  session.xml           POST, the log-ins, which carry a password and go unsigned: refused (400
                        "signature_unexpected") when it carries an Authorization header or any
                        "oauth_" parameter; every other route still refuses an unsigned request; an
                        e-mail address and password that are not an account's are refused with 422
                        and a form error (accounts.py, --player-password)
  images/NAME.png       not signed: the fixtures' pictures (pictures.py)

  bootstrap.xml with create_new_account=true makes a new account for the device (ids from 5001 up,
                        named "Player ID", reported as a new player who has not set a name), and
                        one with the user_id of such an account logs into it; users/update_name.xml
                        renames the account of its token and users/for_device.xml lists a device's
                        accounts (see accounts.py; --fresh-devices, --accounts-file FILE)

  xp/...                the JSON API with its own signature and sessions (see xp.py)

Replies are files under fixtures/ (next to this program), so a test names what the service says.
With --fixture-dir DIR, a file of DIR is read instead of the fixture of the same name, at each
request (a test rewrites it to change the next reply).

It speaks HTTPS only, with a certificate for 127.0.0.1 and localhost issued by a CA of its own that
it makes on first use (local_ca.py; kept in --ca-dir, by default $XDG_DATA_HOME/brinedash/emulator-ca);
the kit settings it writes name that CA's file under "extra-ca-file", for the kit to trust in addition
to the system's CAs. With --tls-cert and --tls-key (PEM files) it serves that certificate instead;
with --plain-http it speaks plain HTTP (tests that need no TLS). The TLS handshake of each connection
runs on that connection's own thread.

With --presence-port N (0: any free port), or --presence-fd FD (a listening socket on 127.0.0.1
handed over by the program that starts it), it also serves presence, STOMP over TLS on 127.0.0.1
(presence.py): each device account is then a player of its own, the bootstrap reply asks the kit to
start presence, "presence/queue.xml" names the player's queue, and players see each other come online
and go. The port is told on standard error; the kit settings it writes (--host-settings) name it
under "presence-host" and "presence-port". With --plain-http, presence still speaks TLS, with the
certificate of the emulator's own CA (--ca-dir).

A start-up failure (a port in use, a certificate file missing, a settings or config file that cannot
be read) is one line on standard error naming the port or file, and the exit status is 2.

The port is printed on stdout as "port N" and, with --port-file, written to that file.
"""

import argparse
import base64
import email.parser
import email.policy
import errno
import hashlib
import hmac
import html
import json
import os
import re
import secrets
import socket
import sys
import threading
import time
import plistlib
import urllib.parse
import ssl
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from oauthlib.common import Request as OAuthlibRequest
from oauthlib.oauth1.rfc5849 import signature as rfc_signature

import local_ca
import pictures
import store
import presence as presence_server
import service_routes
import social
import accounts
import xp

TIMESTAMP_WINDOW = 600
UNRESERVED = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~")


def escape(text):
    """Percent-escaping of the client's signing: every byte but the unreserved ones, upper hex."""
    out = []
    for b in text.encode("utf-8"):
        out.append(chr(b) if b in UNRESERVED else "%%%02X" % b)
    return "".join(out)


def hmac_sha1_b64(key, text):
    digest = hmac.new(key.encode("utf-8"), text.encode("utf-8"), hashlib.sha1).digest()
    return base64.b64encode(digest).decode("ascii")


def split_pairs(text):
    """Raw "a=1&b=2" pairs, in order, neither side decoded."""
    pairs = []
    for piece in text.split("&"):
        if not piece:
            continue
        name, _, value = piece.partition("=")
        pairs.append((name, value))
    return pairs


def unquote(text):
    return urllib.parse.unquote(text, encoding="utf-8", errors="strict")


def normalized_uri(uri):
    """The client's URL text for the base string: "/" added when there is no path and no query."""
    parts = urllib.parse.urlsplit(uri)
    if not parts.path and not parts.query:
        return uri + "/"
    return uri


def client_base_string(method, uri, params):
    ordered = sorted(params, key=lambda p: (p[0], p[1]))
    param_string = "&".join(escape(n) + "=" + escape(v) for n, v in ordered)
    return method + "&" + escape(normalized_uri(uri)) + "&" + escape(param_string)


# What the request log writes instead of a secret's value. A secret is a parameter whose name says
# it is one (passwords, tokens, secrets, signatures, session handles), whatever its nesting.
HIDDEN = "(hidden)"
SECRET_NAME = re.compile(r"password|passcode|secret|token|signature|session_handle", re.I)


def is_secret(name):
    return bool(SECRET_NAME.search(name))


def loggable_pairs(text):
    """A raw "a=1&b=2" text for the log: the signing pairs ("oauth_") left out, and the value of
    each other secret replaced."""
    out = []
    for piece in text.split("&"):
        if not piece or piece.startswith("oauth_"):
            continue
        name, sep, value = piece.partition("=")
        try:
            decoded = urllib.parse.unquote_plus(name)
        except ValueError:
            decoded = name
        out.append(name + "=" + urllib.parse.quote(HIDDEN) if sep and is_secret(decoded) else piece)
    return "&".join(out)


class Problem(Exception):
    def __init__(self, status, problem):
        super().__init__(problem)
        self.status = status
        self.problem = problem


class State:
    """What the emulator knows. The tokens, accounts, uploads, scores and unlocks live in the store
    (store.py), so that a restart keeps them; nonces and the poll count are the running emulator's."""

    def __init__(self, consumers, expires_in, log_path, kept):
        self.lock = threading.Lock()
        self.consumers = dict(consumers)
        self.expires_in = int(expires_in)
        self.store = kept
        self.request_tokens = kept.table("request-tokens")  # token -> {"secret", "consumer", "authorized"}
        self.access_tokens = kept.table("access-tokens")    # token -> {"secret", "consumer", "handle"}
        self.handles = kept.table("handles")                # session handle -> access token
        self.nonces = set()
        self.polls = 0
        self.cloud = kept.table("cloud")          # key -> Base64 of the bytes (cloud_stores)
        self.storage = kept.table("storage")      # key -> Base64 of the bytes (storage/upload)
        self.unlocks = kept.table("unlocks")      # achievement definition id -> [percent, unlock time]
        self.achievement_definitions = 0  # generated definitions in the bootstrap reply
        self.offline_leaderboards = 0  # generated boards in the bootstrap reply
        self.accounts = None       # accounts.Accounts, made once the options are read
        self.social = None         # social.Social: what the players do with each other
        self.high_scores = kept.table("high-scores")  # "board:score" the player's POSTs stored -> true
        self.log_path = log_path
        self.presence = None  # the presence server (presence.py), when it runs

    def is_online(self, account_id):
        """Whether the player is subscribed to presence now (always false without presence)."""
        return self.presence is not None and self.presence.is_online(account_id)

    def log(self, entry):
        if not self.log_path:
            return
        with self.lock:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry, sort_keys=True) + "\n")


class Handler(BaseHTTPRequestHandler):
    server_version = "ServiceEmulator/1"
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        # Quiet: request lines carry tokens and signatures.
        pass

    # ---- request parsing

    def read_body(self):
        length = self.headers.get("Content-Length")
        if length is None:
            return b""
        try:
            n = int(length)
        except ValueError:
            raise Problem(400, "bad_content_length")
        if n < 0 or n > 16 * 1024 * 1024:
            raise Problem(413, "body_too_large")
        return self.rfile.read(n)

    def parse(self):
        body = self.read_body()
        host = self.headers.get("Host") or "%s:%d" % self.server.server_address[:2]
        target = self.path
        path, _, query = target.partition("?")
        uri = ("https://" if self.server.tls is not None else "http://") + host + target
        ctype = self.headers.get("Content-Type", "")
        form = []          # decoded text fields of the body
        files = []         # (name, filename, content type, bytes)
        kind = "query"
        if path.startswith(self.server.base_path + "xp/"):
            kind = "xp"  # the XP module reads its own bodies (which need not be UTF-8 to be signed)
        elif self.command == "POST" and ctype.split(";")[0].strip().lower() == "application/x-www-form-urlencoded":
            kind = "form"
            try:
                text = body.decode("utf-8")
                # Form encoding: "+" is a space (the kit sends "%20" and escapes a "+" itself).
                form = [(unquote(n.replace("+", " ")), unquote(v.replace("+", " "))) for n, v in split_pairs(text)]
            except (UnicodeDecodeError, ValueError):
                raise Problem(400, "parameter_rejected")
        elif ctype.lower().startswith("multipart/"):
            kind = "multipart"
            form, files = self.parse_multipart(ctype, body)
        try:
            query_pairs = split_pairs(query)
            query_decoded = [(unquote(n), unquote(v)) for n, v in query_pairs]
        except (UnicodeDecodeError, ValueError):
            if kind != "xp":
                raise Problem(400, "parameter_rejected")
            query_pairs, query_decoded = [], []
        return {
            "method": self.command, "uri": uri, "path": path, "query": query, "query_pairs": query_pairs,
            "query_decoded": query_decoded, "body": body, "ctype": ctype, "kind": kind, "form": form,
            "files": files, "authorization": self.headers.get("Authorization"),
        }

    def parse_multipart(self, ctype, body):
        # Only the standard "type; boundary=..." header form is understood.
        if "; boundary=" not in ctype and ";boundary=" not in ctype:
            raise Problem(400, "multipart_boundary_missing")
        head = ("Content-Type: %s\r\nMIME-Version: 1.0\r\n\r\n" % ctype).encode("latin-1")
        msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
        if not msg.is_multipart():
            raise Problem(400, "multipart_unreadable")
        form, files = [], []
        for part in msg.iter_parts():
            disposition = part.get("Content-Disposition", "")
            params = dict(part.get_params(header="content-disposition") or [])
            name = params.get("name")
            if name is None or not disposition.startswith("form-data"):
                raise Problem(400, "multipart_part_without_name")
            payload = part.get_payload(decode=True) or b""
            if "filename" in params:
                files.append((name, params["filename"], part.get_content_type(), payload))
            else:
                try:
                    form.append((name, payload.decode("utf-8")))
                except UnicodeDecodeError:
                    raise Problem(400, "parameter_rejected")
        return form, files

    # ---- verification

    def verify(self, req):
        params = req["query_decoded"] + req["form"]
        oauth = {}
        for n, v in params:
            if n.startswith("oauth_"):
                if n in oauth:
                    raise Problem(400, "parameter_rejected")
                oauth[n] = v
        for required in ("oauth_consumer_key", "oauth_signature_method", "oauth_signature", "oauth_timestamp",
                         "oauth_nonce"):
            if required not in oauth:
                raise Problem(400, "parameter_absent")
        if oauth.get("oauth_version", "1.0") != "1.0":
            raise Problem(400, "version_rejected")
        if oauth["oauth_signature_method"] != "HMAC-SHA1":
            raise Problem(400, "signature_method_rejected")
        state = self.server.state
        consumer_secret = state.consumers.get(oauth["oauth_consumer_key"])
        if consumer_secret is None:
            raise Problem(401, "consumer_key_unknown")
        token = oauth.get("oauth_token")
        token_secret, token_kind = "", None
        if token is not None:
            with state.lock:
                if token in state.access_tokens:
                    token_secret, token_kind = state.access_tokens[token]["secret"], "access"
                elif token in state.request_tokens:
                    token_secret, token_kind = state.request_tokens[token]["secret"], "request"
            if token_kind is None:
                raise Problem(401, "token_rejected")
        try:
            ts = int(oauth["oauth_timestamp"])
        except ValueError:
            raise Problem(400, "timestamp_refused")
        if abs(time.time() - ts) > TIMESTAMP_WINDOW:
            raise Problem(401, "timestamp_refused")

        rule = self.check_signature(req, oauth, consumer_secret, token_secret)
        if rule is None:
            raise Problem(401, "signature_invalid")
        nonce_key = (oauth["oauth_consumer_key"], oauth["oauth_timestamp"], oauth["oauth_nonce"])
        with state.lock:
            if nonce_key in state.nonces:
                raise Problem(401, "nonce_used")
            state.nonces.add(nonce_key)
        return rule, oauth, token_kind

    def verify_unsigned(self, req):
        """The routes the kit sends unsigned (log-ins with a password, over TLS): a request that
        carries an Authorization header or any "oauth_" parameter is refused, so that a client that
        signs them anyway is caught."""
        if req["authorization"] is not None:
            raise Problem(400, "signature_unexpected")
        for n, _ in req["query_decoded"] + req["form"]:
            if n.startswith("oauth_"):
                raise Problem(400, "signature_unexpected")
        return "unsigned", {}, None

    def check_signature(self, req, oauth, consumer_secret, token_secret):
        sig = oauth["oauth_signature"]
        # 1. RFC 5849 through oauthlib (not defined for multipart bodies).
        if req["kind"] != "multipart":
            body = req["body"].decode("utf-8", "replace") if req["kind"] == "form" else None
            headers = {"Content-Type": req["ctype"]} if req["ctype"] else {}
            r = OAuthlibRequest(req["uri"], http_method=req["method"], body=body, headers=headers)
            try:
                r.params = rfc_signature.collect_parameters(uri_query=req["query"], body=body, headers={},
                                                            exclude_oauth_signature=True)
                r.signature = sig
                if rfc_signature.verify_hmac_sha1(r, consumer_secret, token_secret):
                    return "rfc5849"
            except ValueError:
                pass
        # 2. The client's rules: every split of the query into a part kept in the URL and a part
        # that joined the parameters.
        key = escape(consumer_secret) + "&" + escape(token_secret)
        deviations = []
        if req["kind"] == "multipart":
            fields = dict(req["form"])
            for name, _, _, data in req["files"]:
                expected = hmac_sha1_b64(key, str(len(data)))
                if fields.get(name + "_signature") != expected:
                    return None
            deviations.append("multipart")
        base_uri = req["uri"].partition("?")[0]
        raw = req["query_pairs"]
        decoded = req["query_decoded"]
        for kept in range(len(raw) + 1):
            uri = base_uri
            if kept:
                uri += "?" + "&".join(n + "=" + v for n, v in raw[:kept])
            params = [p for p in decoded[kept:] + req["form"] if p[0] != "oauth_signature"]
            if hmac.compare_digest(hmac_sha1_b64(key, client_base_string(req["method"], uri, params)), sig):
                rules = list(deviations) + (["query-in-uri"] if kept else [])
                return ",".join(rules) if rules else "sorted-unescaped"
        return None

    # ---- replies

    def reply(self, status, body, ctype="text/plain; charset=utf-8", extra=None):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def handle_any(self):
        state = self.server.state
        base = self.server.base_path
        entry = {"method": self.command, "path": self.path.partition("?")[0]}
        try:
            req = self.parse()
            entry.update(kind=req["kind"], content_type=req["ctype"])
            path = req["path"]
            if not path.startswith(base):
                raise Problem(404, "not_found")
            route = path[len(base):]
            entry.update(raw_query=loggable_pairs(req["query"]))
            if req["kind"] == "form":
                entry.update(raw_form=loggable_pairs(req["body"].decode("utf-8", "replace")))
            if route.startswith("xp/") or route == "webui/crash_report":
                xp.serve(self, req, route, entry)
                return
            if route == "oauth/authorize":
                self.authorize(req, entry)
                return
            if route.startswith("storage/"):
                self.storage(req, route, entry)
                return
            if route.startswith("images/"):
                self.picture(req, route, entry)
                return
            handler = None
            route_name = None
            area = service_routes.matches(req["method"], route) or None
            if area is not None:
                req["area_matches"] = area
                handler = self.service_area
                route_name = "service_area"
            for pattern, name in ([] if area else ROUTES):
                match = pattern.fullmatch(route)
                if match:
                    handler = getattr(self, name)
                    route_name = name
                    req["route_match"] = match
                    break
            if handler is None:
                raise Problem(404, "not_found")
            unavailable = self.server.unavailable_file
            if (unavailable and os.path.exists(unavailable) and not route.startswith("oauth/")
                    and route != "bootstrap.xml"):
                raise Problem(503, "service_unavailable")
            hold = self.server.hold_file
            if hold and not route.startswith("oauth/") and route != "bootstrap.xml":
                deadline = time.monotonic() + 10
                if os.path.exists(hold):
                    # Tells the test that a request has arrived and is being held.
                    with open(hold + ".seen", "a", encoding="utf-8") as seen:
                        seen.write(route + "\n")
                while os.path.exists(hold) and time.monotonic() < deadline:
                    time.sleep(0.01)
            if area is not None and area[0][2] == "unsigned":
                rule, oauth, token_kind = self.verify_unsigned(req)
            else:
                rule, oauth, token_kind = self.verify(req)
            # Which kind of token signed the request (not the token itself): "access", "request" or none.
            entry.update(rule=rule, token_kind=token_kind,
                         params=[[n, HIDDEN if is_secret(n) else v]
                                 for n, v in req["query_decoded"] + req["form"] if n != "oauth_signature"],
                         files=[{"name": n, "filename": f, "content_type": t, "length": len(d),
                                 "sha256": hashlib.sha256(d).hexdigest()} for n, f, t, d in req["files"]])
            status, body, ctype = handler(req, oauth, token_kind)
            if req.get("resent"):
                entry["resent"] = req["resent"]
            if route_name in RECORDED_BODIES:
                # The body as it arrived, for a test that reads it with a parser of its own.
                entry["body"] = req["body"].decode("utf-8", "replace")
            entry["status"] = status
            state.log(entry)
            if isinstance(body, str):
                body = pictures.on_own_origin(body, self.images_url(req))
            self.reply(status, body, ctype, {"X-Emulator-Signature-Rule": rule})
        except Problem as p:
            entry.update(status=p.status, problem=p.problem)
            state.log(entry)
            self.reply(p.status, "oauth_problem=" + p.problem, "application/x-www-form-urlencoded")
        except (BrokenPipeError, ConnectionResetError):
            return  # the client went away before it read the answer, which is logged already
        except Exception as e:  # a request the emulator cannot read must not end the server
            entry.update(status=400, problem="unreadable_request", detail=type(e).__name__)
            # One line for whoever runs the emulator: a fault of its own shows here, not only as a 400.
            print("emulator: %s %s failed: %s: %s" % (self.command, entry["path"], type(e).__name__, e),
                  file=sys.stderr, flush=True)
            state.log(entry)
            self.reply(400, "oauth_problem=unreadable_request", "application/x-www-form-urlencoded")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any

    def authorize(self, req, entry):
        token = dict(req["query_decoded"]).get("oauth_token")
        state = self.server.state
        with state.lock:
            item = state.request_tokens.get(token or "")
            if item is not None:
                item["authorized"] = True
                state.request_tokens[token] = item
        entry["status"] = 200 if item is not None else 401
        state.log(entry)
        if item is None:
            self.reply(401, "oauth_problem=token_rejected", "application/x-www-form-urlencoded")
        else:
            self.reply(200, "<html><body>Authorised.</body></html>", "text/html; charset=utf-8")

    def images_url(self, req):
        parts = urllib.parse.urlsplit(req["uri"])
        return "%s://%s%simages/" % (parts.scheme, parts.netloc, self.server.base_path)

    def picture(self, req, route, entry):
        """A fixture's picture (pictures.py): not signed, as a picture download is not."""
        name = route[len("images/"):]
        found = req["method"] in ("GET", "HEAD") and pictures.NAME.fullmatch(name)
        entry["status"] = 200 if found else 404
        self.server.state.log(entry)
        if not found:
            self.reply(404, "no such picture", "text/plain; charset=utf-8")
        else:
            self.reply(200, pictures.png(name), "image/png")

    def storage(self, req, route, entry):
        """The storage server stand-in: no OAuth, a form of its own."""
        state = self.server.state
        if route == "storage/upload" and req["method"] == "POST":
            if req["kind"] != "multipart":
                raise Problem(400, "multipart_expected")
            fields = dict(req["form"])
            files = {n: (f, t, d) for n, f, t, d in req["files"]}
            if "file" not in files or "key" not in fields:
                raise Problem(400, "storage_form_incomplete")
            with state.lock:
                state.storage[fields["key"]] = base64.b64encode(files["file"][2]).decode("ascii")
            entry.update(params=sorted([n, HIDDEN if is_secret(n) else v] for n, v in req["form"]),
                         files=[{"name": n, "filename": f, "content_type": t, "length": len(d),
                                 "sha256": hashlib.sha256(d).hexdigest()} for n, f, t, d in req["files"]],
                         status=204)
            state.log(entry)
            self.reply(204, b"", "text/plain")
            return
        match = re.fullmatch(r"storage/blob/([A-Za-z0-9_-]+)", route)
        if match and req["method"] == "GET":
            with state.lock:
                data = state.storage.get(match.group(1))
            data = base64.b64decode(data) if data is not None else None
            entry["status"] = 200 if data is not None else 404
            state.log(entry)
            if data is None:
                self.reply(404, "<Error><Code>NoSuchKey</Code></Error>", XML)
            else:
                self.reply(200, data, "application/octet-stream")
            return
        raise Problem(404, "not_found")

    def service_area(self, req, oauth, token_kind):
        access = req["area_matches"][0][2]
        if access == "access":
            self.need_access(token_kind)
        elif token_kind == "request":
            raise Problem(401, "token_rejected")
        # A reply function may ask whether a test's reply file is there, and keep what it received
        # in the test's reply folder.
        req["fixture_exists"] = fixture_exists
        req["fixture_dir"] = FIXTURE_OVERRIDES
        # The accounts the emulator made, and the access token the request carries.
        req["accounts"] = self.server.state.accounts
        req["token"] = oauth.get("oauth_token")
        req["account"] = self.account_of(req["token"]) if token_kind == "access" else None
        req["social"] = self.server.state.social
        req["store"] = self.server.state.store
        req["read_fixture"] = fixture
        for m, reply, _ in req["area_matches"]:
            answer = service_routes.status_and_body(req, m, reply, fixture)
            if answer is not None:
                status, body = answer
                return status, body, (HTML if isinstance(body, service_routes.Page) else XML)
        # No area route took it: the emulator's own routes, as for a path no area names.
        route = req["path"][len(self.server.base_path):]
        for pattern, name in ROUTES:
            match = pattern.fullmatch(route)
            if match:
                req["route_match"] = match
                return getattr(self, name)(req, oauth, token_kind)
        raise Problem(404, "not_found")

    def account_of(self, token):
        """The account of an access token's session (None when it has none)."""
        state = self.server.state
        with state.lock:
            entry = state.access_tokens.get(token or "")
        return state.accounts.for_handle(entry.get("handle")) if entry else None

    def need_access(self, token_kind):
        if token_kind != "access":
            raise Problem(401, "token_rejected")

    def cloud_store_upload(self, req, oauth, token_kind):
        self.need_access(token_kind)
        if req["method"] != "POST":
            raise Problem(405, "method_not_allowed")
        fields = dict(req["form"])
        files = {n: d for n, _, _, d in req["files"]}
        if "key" not in fields or "blob" not in files:
            raise Problem(400, "cloud_store_incomplete")
        with self.server.state.lock:
            self.server.state.cloud[fields["key"]] = base64.b64encode(files["blob"]).decode("ascii")
        return 201, fixture("cloud-store-created.xml"), XML

    def cloud_store_blob(self, req, oauth, token_kind):
        self.need_access(token_kind)
        key = unquote(req["route_match"].group(1))
        with self.server.state.lock:
            data = self.server.state.cloud.get(key)
        if data is None:
            return 404, "<error><status>404</status></error>", XML
        return 200, base64.b64decode(data), "application/octet-stream"

    def cloud_store_index(self, req, oauth, token_kind):
        self.need_access(token_kind)
        return 200, fixture("cloud-stores.xml"), XML

    def presence_queue(self, req, oauth, token_kind):
        self.need_access(token_kind)
        presence = self.server.state.presence
        player = presence.player_for_token(oauth.get("oauth_token")) if presence else None
        if req["method"] != "POST" or player is None:
            raise Problem(404, "not_found")
        return 200, ('<?xml version="1.0" encoding="UTF-8"?><resources><presence_queue><name>queue-%s</name>'
                     "</presence_queue></resources>" % player["id"]), XML

    def friends(self, req, oauth, token_kind):
        self.need_access(token_kind)
        return 200, fixture("friends.xml"), XML

    def request_token(self, req, oauth, token_kind):
        if token_kind is not None:
            raise Problem(401, "token_rejected")
        state = self.server.state
        token, secret = secrets.token_hex(16), secrets.token_hex(16)
        with state.lock:
            state.request_tokens[token] = {"secret": secret, "consumer": oauth["oauth_consumer_key"],
                                           "authorized": False}
        body = "oauth_token=%s&oauth_token_secret=%s" % (token, secret)
        return 200, body, "application/x-www-form-urlencoded"

    def access_token(self, req, oauth, token_kind):
        state = self.server.state
        params = dict(req["query_decoded"] + req["form"])
        token = oauth.get("oauth_token")
        with state.lock:
            if token_kind == "request":
                item = state.request_tokens[token]
                if not item["authorized"]:
                    raise Problem(401, "permission_unknown")
                del state.request_tokens[token]
                handle = secrets.token_hex(16)
            elif token_kind == "access":
                handle = params.get("oauth_session_handle")
                if handle is None or state.handles.get(handle) != token:
                    raise Problem(401, "token_rejected")
                del state.access_tokens[token]
            else:
                raise Problem(401, "token_rejected")
            new_token, new_secret = secrets.token_hex(16), secrets.token_hex(16)
            state.access_tokens[new_token] = {"secret": new_secret, "consumer": oauth["oauth_consumer_key"],
                                              "handle": handle}
            state.handles[handle] = new_token
        body = "oauth_token=%s&oauth_token_secret=%s&oauth_session_handle=%s" % (new_token, new_secret, handle)
        if state.expires_in > 0:
            body += "&oauth_expires_in=%d" % state.expires_in
        return 200, body, "application/x-www-form-urlencoded"

    def bootstrap(self, req, oauth, token_kind):
        if token_kind == "request":
            raise Problem(401, "token_rejected")
        state = self.server.state
        token, secret, handle = secrets.token_hex(16), secrets.token_hex(16), secrets.token_hex(16)
        with state.lock:
            state.access_tokens[token] = {"secret": secret, "consumer": oauth["oauth_consumer_key"],
                                          "handle": handle}
            state.handles[handle] = token
        body = fixture("bootstrap.xml").replace("{access_token}", token).replace("{access_token_secret}", secret)
        params = dict(req["query_decoded"] + req["form"])
        account, is_new = self.bootstrap_account(params, oauth, token_kind)
        state.accounts.start_session(handle, account["id"])
        body = accounts.bootstrap_user(body, account, is_new)
        if state.presence is not None:
            body = state.presence.bootstrap_reply(body, account["id"])
        if state.achievement_definitions > 0 or state.offline_leaderboards > 0:
            generated = "".join(
                "<achievement><id>%d</id><title>Achievement %d</title><description>Generated</description>"
                "<gamerscore>5</gamerscore><is_secret>false</is_secret><position>%d</position>"
                "<start_version>0000.00.00</start_version><end_version>9999.99.99</end_version>"
                "</achievement>" % (n, n, n) for n in range(1, state.achievement_definitions + 1))
            boards = "".join(
                "<leaderboard><id>%d</id><name>Board %d</name><active>true</active><visible>true</visible>"
                "<descending_sort_order>true</descending_sort_order>"
                "<start_version>0000.00.00</start_version><end_version>9999.99.99</end_version>"
                "<score>%d</score><reached_at>2011-01-01 00:00:00</reached_at></leaderboard>"
                % (n, n, n * 10) for n in range(1, state.offline_leaderboards + 1))
            body = body.replace("</resources>",
                                "<offline><achievements>%s</achievements><leaderboards>%s</leaderboards>"
                                "<leaderboard_aggregations/></offline></resources>" % (generated, boards))
        return 200, body, XML

    def bootstrap_account(self, params, oauth, token_kind):
        """(account, whether it is new) of a bootstrap, by the order that accounts.py tells."""
        state = self.server.state
        known = state.accounts
        udid = params.get("udid", "")
        if params.get("create_new_account") == "true":
            return known.create(udid), True
        account = known.get(params.get("user_id"))
        if account is not None:
            known.bind(udid, account["id"])
            return account, False
        if token_kind == "access":
            with state.lock:
                entry = state.access_tokens.get(oauth.get("oauth_token") or "")
            account = known.for_handle(entry.get("handle")) if entry else None
            if account is not None:
                return account, False
        account = known.current(udid) or known.device_account(udid)
        return (account or known.get(accounts.FIXTURE_PLAYER)), False

    def achievement_definitions(self):
        """The fixture's definitions: id -> the element's inner XML."""
        text = fixture("achievement-definitions.xml")
        return {m.group(1): m.group(0) for m in
                re.finditer(r"<achievement><id>([0-9]+)</id>.*?</achievement>", text, re.S)}

    def unlocked_achievements(self, req, oauth, token_kind):
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        if req["method"] != "POST":
            raise Problem(404, "not_found")
        form = urllib.parse.parse_qs(req["body"].decode("utf-8"), keep_blank_values=True, strict_parsing=True,
                                     separator="&")
        ids = form.get("achievement_list[][achievement_definition_id]", [])
        percents = form.get("achievement_list[][percent_complete]", [])
        if not ids or len(ids) != len(percents):
            raise Problem(400, "parameter_rejected")
        definitions = self.achievement_definitions()
        state = self.server.state
        items = []
        now = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime())
        for ident, text in zip(ids, percents):
            percent = float(text)
            if ident not in definitions or not 0 <= percent <= 100:
                items.append("<unlocked_achievement><result>invalid</result>"
                             "<achievement_definition><id>%s</id></achievement_definition>"
                             "<percent_complete>%s</percent_complete></unlocked_achievement>"
                             % (html.escape(ident), html.escape(text)))
                continue
            with state.lock:
                kept = state.unlocks.get(ident)
                if kept is None or kept[0] < percent:
                    state.unlocks[ident] = [percent, now]
                percent, when = state.unlocks[ident]
            definition = definitions[ident].replace("</achievement>", "<unlock_date>%s</unlock_date>"
                                                    "</achievement>" % when)
            definition = definition.replace("<achievement>", "<achievement_definition>", 1)
            definition = definition[:-len("</achievement>")] + "</achievement_definition>"
            items.append("<unlocked_achievement><id>%d</id>%s<percent_complete>%s</percent_complete>"
                         "</unlocked_achievement>" % (len(items) + 1, definition, repr(percent)))
        return 201, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>%s</resources>" % "".join(items), XML

    def achievement_definitions_list(self, req, oauth, token_kind):
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        state = self.server.state
        items = []
        for ident, definition in self.achievement_definitions().items():
            with state.lock:
                kept = state.unlocks.get(ident)
            if kept:
                definition = definition.replace("</achievement>", "<percent_complete>%s</percent_complete>"
                                                "<unlock_date>%s</unlock_date></achievement>" % (repr(kept[0]), kept[1]))
            items.append(definition)
        return 200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>%s</resources>" % "".join(items), XML

    def activities(self, req, oauth, token_kind):
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        state = self.server.state
        with state.lock:
            state.polls += 1
            n = state.polls
        # A player in a chat room where players have talked gets the room's new lines.
        account = self.account_of(oauth.get("oauth_token"))
        params = dict(req["query_decoded"])
        try:
            last_seen = int(params.get("last_seen_chat_message_id", "0"))
        except ValueError:
            last_seen = 0
        if account is not None and state.social.room_has_lines(account["id"]):
            lines = state.social.lines_since(account["id"], last_seen)
            return 200, ('<?xml version="1.0" encoding="UTF-8"?>\n<resources>%s</resources>\n'
                         % "".join(state.social.line_xml(l) for l in lines)), XML
        name = "activities-%d.xml" % n
        return 200, fixture(name if fixture_exists(name) else "activities.xml"), XML

    def resources(self, req, oauth, token_kind):
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        name = req["route_match"].group(1)
        path = "resources-%s.xml" % name
        if not fixture_exists(path):
            raise Problem(404, "not_found")
        return (201 if name == "created" else 200), fixture(path), XML

    def high_scores(self, req, oauth, token_kind):
        # Each submitted score comes back as stored, with its texts, under the bootstrap's player (4242).
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        if req["method"] != "POST":
            raise Problem(404, "not_found")
        form = urllib.parse.parse_qs(req["body"].decode("utf-8"), keep_blank_values=True, strict_parsing=True,
                                     separator="&")
        boards = form.get("high_scores[][leaderboard_id]", [])
        scores = form.get("high_scores[][score]", [])
        if not boards or len(boards) != len(scores):
            raise Problem(400, "parameter_rejected")
        blobs = form.get("high_scores[][has_blob]", [])
        # A score sent with an attachment is asked for it: the upload form of this emulator's
        # storage stand-in, under the key "score-ID".
        parts = urllib.parse.urlsplit(req["uri"])
        action = "%s://%s%sstorage/upload" % (parts.scheme, parts.netloc, self.server.base_path)
        # The texts an entry may carry, in entry order (each entry begins with its leaderboard id).
        texts = []
        for name, value in urllib.parse.parse_qsl(req["body"].decode("utf-8"), keep_blank_values=True,
                                                  strict_parsing=True, separator="&"):
            if name == "high_scores[][leaderboard_id]":
                texts.append({})
            elif texts and name in ("high_scores[][display_text]", "high_scores[][custom_data]"):
                texts[-1][name[len("high_scores[]["):-1]] = value
        # A score the player's earlier POST stored already (the store's own key: player, board and
        # score) is a resend, as after a client that died before it read the answer: it is answered
        # as before and stored once; the log names it under "resent".
        state = self.server.state
        with state.lock:
            keys = ["%s:%s" % key for key in zip(boards, scores)]
            req["resent"] = [key for key in keys if key in state.high_scores]
            for key in keys:
                state.high_scores[key] = True
        items = []
        for i, (board, score) in enumerate(zip(boards, scores)):
            ident = len(items) + 1
            upload = ""
            if i < len(blobs) and blobs[i] == "true":
                upload = ("<blob_upload_parameters><action>%s</action><key>score-%d</key>"
                          "<AWSAccessKeyId>AKIDEMULATOR</AWSAccessKeyId><acl>private</acl>"
                          "<policy>cG9saWN5</policy><signature>c2lnbmF0dXJl</signature>"
                          "</blob_upload_parameters>" % (html.escape(action), ident))
            echoed = "".join("<%s>%s</%s>" % (k, html.escape(v), k) for k, v in sorted(texts[i].items()))
            items.append("<high_score><id>%d</id><leaderboard_id>%s</leaderboard_id><score>%s</score>%s"
                         "<user><id>4242</id><name>Emulated Player</name></user>%s</high_score>"
                         % (ident, html.escape(board), html.escape(score), echoed, upload))
        return 201, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>%s</resources>" % "".join(items), XML

    def leaderboards(self, req, oauth, token_kind):
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        return 200, fixture("leaderboards.xml"), XML

    def users(self, req, oauth, token_kind):
        # Users: the bootstrap's player whatever was asked; an e-mail lookup: the player's login.
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        if req["path"].startswith(self.server.base_path + "http_basic_credentials/"):
            return 200, fixture("http-basic-credential.xml"), XML
        return 200, fixture("users.xml"), XML

    def server_timestamp(self, req, oauth, token_kind):
        # The emulator's own clock, in both of the reply's forms.
        if token_kind != "access":
            raise Problem(401, "token_rejected")
        now = int(time.time())
        body = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources><server_timestamp>"
                "<timestamp>%s</timestamp><seconds_since_epoch>%d</seconds_since_epoch>"
                "</server_timestamp></resources>" % (time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(now)), now))
        return 200, body, XML

    def status(self, req, oauth, token_kind):
        code = int(req["route_match"].group(1))
        if not 400 <= code <= 599:
            raise Problem(404, "not_found")
        path = "status-%d.xml" % code
        body = fixture(path) if fixture_exists(path) else "<error><status>%d</status></error>" % code
        return code, body, XML


XML = "application/xml; charset=utf-8"
HTML = "text/html; charset=utf-8"
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

# The signed paths under base_path and the handler of each, tried in order.
ROUTES = [
    (re.compile(r"oauth/request_token"), "request_token"),
    (re.compile(r"oauth/access_token"), "access_token"),
    (re.compile(r"bootstrap\.xml"), "bootstrap"),
    (re.compile(r"users/@me/activities\.xml"), "activities"),
    (re.compile(r"resources/([a-z0-9_]+)\.xml"), "resources"),
    (re.compile(r"status/([0-9]{3})\.xml"), "status"),
    (re.compile(r"client_applications/@me/high_scores\.xml"), "high_scores"),
    (re.compile(r"users/@me/unlocked_achievements\.xml"), "unlocked_achievements"),
    (re.compile(r"client_applications/@me/achievement_definitions\.xml"), "achievement_definitions_list"),
    (re.compile(r"client_applications/[^/]+/leaderboards\.xml"), "leaderboards"),
    (re.compile(r"users/[^/]+/"), "users"),
    (re.compile(r"users/[^/]+/set_location\.xml"), "users"),
    (re.compile(r"users(/for_device)?\.xml"), "users"),
    (re.compile(r"http_basic_credentials/[^/]+\.xml"), "users"),
    (re.compile(r"cloud_stores"), "cloud_store_upload"),
    (re.compile(r"cloud_stores/([^/]+)\.blob"), "cloud_store_blob"),
    (re.compile(r"cloud_stores\.xml"), "cloud_store_index"),
    (re.compile(r"users/([^/]+)/following\.xml"), "friends"),
    (re.compile(r"invites/new/invitable_friends"), "friends"),
    (re.compile(r"server_timestamp"), "server_timestamp"),
    (re.compile(r"presence/queue\.xml"), "presence_queue"),
]
# Routes whose request bodies go into the request log whole.
RECORDED_BODIES = {"high_scores", "unlocked_achievements"}


# With --fixture-dir, a reply file there is read instead of the one of the same name in FIXTURES, at
# each request, so that a test can change what the service says between two requests.
FIXTURE_OVERRIDES = None


def fixture_path(name):
    if FIXTURE_OVERRIDES:
        own = os.path.join(FIXTURE_OVERRIDES, name)
        if os.path.isfile(own):
            return own
    return os.path.join(FIXTURES, name)


def fixture_exists(name):
    return os.path.isfile(fixture_path(name))


def fixture(name):
    with open(fixture_path(name), encoding="utf-8") as f:
        return f.read()


class StartError(Exception):
    """A start-up failure that the emulator reports in one line, naming the file or port."""


# The host's kit setting naming a CA file that the kit trusts in addition to the system's.
CA_SETTING = "extra-ca-file"


def _write_settings(path, settings):
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        plistlib.dump(settings, f)
    os.replace(tmp, path)


def _is_own_url(url):
    """Whether a server URL points at an emulator on this machine (the only ones it may rewrite)."""
    parts = urllib.parse.urlsplit(url or "")
    return parts.scheme in ("http", "https") and parts.hostname in ("127.0.0.1", "localhost")


def _present_settings(settings, url, ca_file, presence_port):
    """The settings with this emulator's URL, CA file and presence server."""
    wanted = dict(settings)
    wanted["server-url"] = url
    if ca_file:
        wanted[CA_SETTING] = ca_file
    else:
        wanted.pop(CA_SETTING, None)
    if presence_port is not None:
        wanted["presence-host"] = "127.0.0.1"
        wanted["presence-port"] = str(presence_port)
    else:
        wanted.pop("presence-host", None)
        wanted.pop("presence-port", None)
    return wanted


def host_settings_consumer(path, port, base, scheme="http", ca_file=None, presence_port=None):
    """The consumer named by the host's kit settings; a missing file is first made with new values.

    The file names the URL the emulator listens on and, over HTTPS with its own CA, that CA under
    CA_SETTING. A file made for an earlier emulator on this machine (its "server-url" on loopback)
    is brought up to date in those two settings; its key and secret stay."""
    url = "%s://127.0.0.1:%d%s" % (scheme, port, base)
    try:
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
            settings = _present_settings({
                "product-key": secrets.token_hex(12),
                "product-secret": secrets.token_hex(24),
            }, url, ca_file, presence_port)
            _write_settings(path, settings)
            print("emulator: wrote new kit settings to %s" % path, file=sys.stderr, flush=True)
        with open(path, "rb") as f:
            settings = plistlib.load(f)
    except (plistlib.InvalidFileException, ValueError, TypeError, OverflowError) as e:
        raise StartError("the kit settings file %s is not a readable property list (%s); fix it or move it "
                         "aside so that a new one is written" % (path, e))
    except Exception as e:  # the XML reader's own errors (expat) have no common base of their own
        if isinstance(e, OSError):
            raise StartError("cannot read or write the kit settings file %s: %s" % (path, e.strerror or e))
        raise StartError("the kit settings file %s is not a readable property list (%s); fix it or move it "
                         "aside so that a new one is written" % (path, e))
    if not isinstance(settings, dict):
        raise StartError("the kit settings file %s does not hold a dictionary" % path)
    key = settings.get("product-key")
    secret = settings.get("product-secret")
    if not isinstance(key, str) or not key or not isinstance(secret, str) or not secret:
        raise StartError("the kit settings file %s lacks product-key or product-secret" % path)
    # A file without "server-url" means the bundle's, this emulator's port: it gets the URL too.
    if "server-url" not in settings or _is_own_url(settings.get("server-url")):
        wanted = _present_settings(settings, url, ca_file, presence_port)
        if wanted != settings:
            try:
                _write_settings(path, wanted)
            except OSError as e:
                raise StartError("cannot write the kit settings file %s: %s" % (path, e.strerror or e))
            print("emulator: updated server-url and %s in %s" % (CA_SETTING, path), file=sys.stderr, flush=True)
    return key, secret


class Server(ThreadingHTTPServer):
    daemon_threads = True
    unavailable_file = None
    hold_file = None
    allow_reuse_address = True
    tls = None  # an ssl.SSLContext when serving HTTPS

    def finish_request(self, request, client_address):
        if self.tls is not None:
            request.settimeout(10)
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                request.close()
                return
            request.settimeout(None)
            try:
                super().finish_request(request, client_address)
            finally:
                request.close()
            return
        super().finish_request(request, client_address)


def start_tls(certfile, keyfile):
    """A server context for the PEM files; a StartError naming the file that is missing or wrong."""
    for what, name in (("certificate", certfile), ("private key", keyfile)):
        if not os.path.isfile(name):
            raise StartError("the TLS %s file %s does not exist" % (what, name))
        if not os.access(name, os.R_OK):
            raise StartError("the TLS %s file %s cannot be read" % (what, name))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    try:
        context.load_cert_chain(certfile, keyfile)
    except (ssl.SSLError, OSError) as e:
        raise StartError("the TLS certificate %s and key %s cannot be used: %s"
                         % (certfile, keyfile, getattr(e, "reason", None) or e))
    return context


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--config")
    ap.add_argument("--consumer", action="append", default=[], help="KEY:SECRET")
    ap.add_argument("--base-path")
    ap.add_argument("--access-token-expires-in", type=int)
    ap.add_argument("--log")
    ap.add_argument("--host-settings", help="the host application's kit settings (property list)")
    ap.add_argument("--tls-cert", help="serve HTTPS with this certificate chain (PEM) instead of the local CA's")
    ap.add_argument("--tls-key", help="the private key of --tls-cert (PEM)")
    ap.add_argument("--ca-dir", help="the folder of the emulator's own CA and certificate (default: "
                    "$XDG_DATA_HOME/brinedash/emulator-ca)")
    ap.add_argument("--plain-http", action="store_true", help="serve plain HTTP instead of HTTPS (tests)")
    ap.add_argument("--unavailable-file", help="while this file exists, service paths answer 503")
    ap.add_argument("--hold-file", help="while this file exists, service paths wait before answering")
    ap.add_argument("--achievement-definitions", type=int, default=0,
                    help="generated achievement definitions in the bootstrap reply")
    ap.add_argument("--offline-leaderboards", type=int, default=0,
                    help="generated leaderboards (with a known score) in the bootstrap reply")
    ap.add_argument("--fixture-dir", help="reply files read here first, before the built-in fixtures")
    ap.add_argument("--fresh-devices", action="store_true",
                    help="a device the emulator has made no account for has none (a new player's)")
    ap.add_argument("--accounts-file", help="the accounts the emulator makes are written here (JSON)")
    ap.add_argument("--presence-port", type=int, help="serve presence (STOMP over TLS) on this port (0: any)")
    ap.add_argument("--presence-fd", type=int, help="serve presence on this inherited listening socket")
    ap.add_argument("--listen-fd", type=int, help="serve HTTP on this inherited listening socket (not --port)")
    ap.add_argument("--data-dir", help="the folder of the emulator's state (default: "
                    "$XDG_DATA_HOME/brinedash/emulator-data)")
    ap.add_argument("--reset", action="store_true", help="forget every account, token and message first")
    ap.add_argument("--player-password", help="the password of the fixture's player player@example.org")
    args = ap.parse_args(argv)
    global FIXTURE_OVERRIDES
    FIXTURE_OVERRIDES = args.fixture_dir

    if bool(args.tls_cert) != bool(args.tls_key):
        ap.error("--tls-cert and --tls-key go together")
    if args.plain_http and args.tls_cert:
        ap.error("--plain-http and --tls-cert exclude each other")
    try:
        return serve(args)
    except StartError as e:
        print("emulator: %s" % e, file=sys.stderr, flush=True)
        return 2
    except local_ca.CAError as e:
        print("emulator: %s" % e, file=sys.stderr, flush=True)
        return 2


def serve(args):
    config = {}
    if args.config:
        try:
            with open(args.config, encoding="utf-8") as f:
                config = json.load(f)
        except OSError as e:
            raise StartError("cannot read the config file %s: %s" % (args.config, e.strerror or e))
        except ValueError as e:
            raise StartError("the config file %s is not JSON: %s" % (args.config, e))
        if not isinstance(config, dict):
            raise StartError("the config file %s does not hold a JSON object" % args.config)
    consumers = dict(config.get("consumers", {}))
    for item in args.consumer:
        key, sep, secret = item.partition(":")
        if not sep or not key:
            raise StartError("--consumer takes KEY:SECRET")
        consumers[key] = secret
    base = args.base_path or config.get("base_path", "/")
    if not base.startswith("/"):
        base = "/" + base
    if not base.endswith("/"):
        base += "/"
    expires = args.access_token_expires_in
    if expires is None:
        expires = config.get("access_token_expires_in", 0)

    # HTTPS unless asked for plain HTTP: with the given certificate, or else with the one of the
    # emulator's own CA (made on first use), which the kit settings then name for the kit to trust.
    context = None
    ca_file = None
    if args.tls_cert:
        context = start_tls(args.tls_cert, args.tls_key)
    elif not args.plain_http:
        ca_file, cert, key = local_ca.ensure(args.ca_dir)
        context = start_tls(cert, key)
    if not 0 <= args.port <= 65535:
        raise StartError("the port %d is not a TCP port" % args.port)
    try:
        if args.listen_fd is not None:
            # A listening socket on loopback handed over by the program that starts the emulator:
            # a restart serves the same port, which no other program took meanwhile.
            server = Server(("127.0.0.1", 0), Handler, bind_and_activate=False)
            server.socket.close()
            server.socket = socket.socket(fileno=args.listen_fd)
            server.socket.setblocking(True)
            server.server_address = server.socket.getsockname()
        else:
            server = Server(("127.0.0.1", args.port), Handler)
    except OSError as e:
        if args.listen_fd is not None:
            raise StartError("cannot serve on the socket %d: %s" % (args.listen_fd, e.strerror or e))
        if e.errno == errno.EADDRINUSE:
            raise StartError("the port %d on 127.0.0.1 is in use (another emulator?); stop that program or "
                             "choose another --port" % args.port)
        raise StartError("cannot listen on 127.0.0.1 port %d: %s" % (args.port, e.strerror or e))
    server.tls = context
    data_dir = os.path.abspath(args.data_dir or store.default_directory())
    try:
        if args.reset:
            store.reset(data_dir)
        kept = store.Store(data_dir)
    except store.StoreError as e:
        raise StartError(str(e))
    server.xp = xp.XPState(kept)
    state = State(consumers, expires, args.log or config.get("log"), kept)
    if args.presence_port is not None or args.presence_fd is not None:
        if args.presence_port is not None and not 0 <= args.presence_port <= 65535:
            raise StartError("the presence port %d is not a TCP port" % args.presence_port)
        presence_context = context
        if presence_context is None:
            presence_context = start_tls(*local_ca.ensure(args.ca_dir)[1:])
        try:
            state.presence = presence_server.Presence(state, presence_context, args.presence_port or 0,
                                                      args.presence_fd)
        except OSError as e:
            where = ("the socket %d" % args.presence_fd if args.presence_fd is not None
                     else "127.0.0.1 port %d" % args.presence_port)
            raise StartError("cannot serve presence on %s: %s" % (where, e.strerror or e))
    if args.host_settings:
        key, secret = host_settings_consumer(args.host_settings, server.server_address[1], base,
                                             "https" if context else "http", ca_file,
                                             state.presence.port if state.presence else None)
        state.consumers[key] = secret
    server.state = state
    server.state.achievement_definitions = max(0, args.achievement_definitions)
    server.state.offline_leaderboards = max(0, args.offline_leaderboards)
    server.state.accounts = accounts.Accounts(kept, args.fresh_devices, args.accounts_file,
                                              device_accounts=state.presence is not None,
                                              player_password=args.player_password)
    server.state.social = social.Social(kept, server.state.accounts, state.is_online)
    server.unavailable_file = args.unavailable_file
    server.hold_file = args.hold_file
    server.base_path = base
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        try:
            with open(tmp, "w", encoding="utf-8") as f:
                f.write("%d\n" % port)
            os.replace(tmp, args.port_file)
        except OSError as e:
            raise StartError("cannot write the port file %s: %s" % (args.port_file, e.strerror or e))
    if ca_file:
        print("emulator: serving https://127.0.0.1:%d%s with a certificate of the CA %s"
              % (port, base, ca_file), file=sys.stderr, flush=True)
    if state.presence is not None:
        state.presence.start()
    if state.presence is not None:
        print("emulator: serving presence on 127.0.0.1 port %d" % state.presence.port, file=sys.stderr,
              flush=True)
    print("port %d" % port, flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
