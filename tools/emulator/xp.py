"""The service's JSON ("XP") API, as the emulator serves it.

Every XP call but the test control is signed: "X-VZ-Key" names a consumer and "X-VZ-Signature" is
the Base64 HMAC-SHA1, keyed with "<secret>&", of "<path>+<secret>+<method>+<body text>", where the
path is the request path without its query and the body text is the query for GET (empty when
there is none) and the UTF-8 body for any other method (empty when there is none or it is not
UTF-8). This module computes it on its own (hmac, hashlib), sharing no code with the client. A
request without a known key or with a signature that does not match is refused with 401 and a JSON
"exception" of class "ServerException".

Sessions live in the cookie "_of_session" (and in the emulator's store, so that a restart keeps them):
  POST   xp/devices    a device session (form fields "platform" and "device[...]"); sets the cookie
  POST   xp/sessions   a user session on that device session (form field "user_id")
  DELETE xp/sessions   ends the user session
  GET|POST|PUT|DELETE xp/echo   signed, needs no session: echoes what was signed
  GET    xp/resource    signed, needs no session: one resource in the JSON resource form,
                        {"resource": {"id": <the query's "id">}} ("id" absent without one)
  GET    xp/me          signed, needs a user session (else 401)
  *      xp/stall       signed, logged, never answered (the client's time-out)
  POST   webui/crash_report    signed: the web UI's crash report; the form's "bad_sha1[]" values
                        are logged as "bad_sha1"
  POST   xp/emulator/control   unsigned test control (JSON): "refuse_devices", "refuse_logout",
                        "refuse_sessions" (a status, or 0 to stop), "deny_me" (true: xp/me answers
                        401), "expire_users" (true: every user session ends now)
"""

import base64
import hashlib
import hmac
import json
import secrets
import select
import time
import urllib.parse

COOKIE = "_of_session"


def signature(secret, path, method, body_text):
    text = "%s+%s+%s+%s" % (path, secret, method, body_text)
    digest = hmac.new((secret + "&").encode("utf-8"), text.encode("utf-8"), hashlib.sha1).digest()
    return base64.b64encode(digest).decode("ascii")


def signed_body_text(req):
    if req["method"] == "GET":
        return req["query"]
    try:
        return req["body"].decode("utf-8")
    except UnicodeDecodeError:
        return ""


def exception(cls, message):
    return {"exception": {"class": cls, "message": message}}


class XPState:
    def __init__(self, kept):
        # Kept in the emulator's store, so that a restart keeps the devices' and users' sessions.
        self.sessions = kept.table("xp-sessions")  # cookie value -> {"device": {...}, "user_id": str or None}
        self.control = {"refuse_devices": 0, "refuse_logout": 0, "refuse_sessions": 0, "deny_me": False}


class XPProblem(Exception):
    def __init__(self, status, cls, message):
        super().__init__(message)
        self.status = status
        self.body = exception(cls, message)


def form_fields(req):
    ctype = req["ctype"].split(";")[0].strip().lower()
    if ctype != "application/x-www-form-urlencoded":
        return {}
    try:
        text = req["body"].decode("utf-8")
    except UnicodeDecodeError:
        raise XPProblem(400, "ServerException", "The body is not UTF-8")
    return dict(urllib.parse.parse_qsl(text, keep_blank_values=True, strict_parsing=False))


def session_of(handler, state):
    raw = handler.headers.get("Cookie", "")
    for piece in raw.split(";"):
        name, _, value = piece.strip().partition("=")
        if name == COOKIE:
            return value, state.sessions.get(value)
    return None, None


def verify(handler, req, consumers):
    key = handler.headers.get("X-VZ-Key")
    given = handler.headers.get("X-VZ-Signature")
    secret = consumers.get(key) if key else None
    if secret is None or given is None:
        raise XPProblem(401, "ServerException", "Unknown product key or missing signature")
    expected = signature(secret, req["path"], req["method"], signed_body_text(req))
    if not hmac.compare_digest(expected.encode("ascii"), given.encode("utf-8", "replace")):
        raise XPProblem(401, "ServerException", "Invalid signature")
    return expected


def wait_for_close(handler, limit=60):
    """Holds the request unanswered until the client closes its connection (bounded)."""
    sock = handler.connection
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sock], [], [], 0.2)
        if ready:
            try:
                if not sock.recv(4096):
                    return
            except OSError:
                return


def handle(handler, req, route, entry):
    """Serves one XP route; returns (status, JSON-able body, extra headers) or None (no answer)."""
    server = handler.server
    state = server.xp
    consumers = server.state.consumers
    method = req["method"]
    if route == "xp/emulator/control" and method == "POST":
        try:
            changes = json.loads(req["body"].decode("utf-8") or "{}")
        except (UnicodeDecodeError, ValueError):
            raise XPProblem(400, "ServerException", "The control body is not JSON")
        with server.state.lock:
            if changes.pop("expire_users", False):
                for key, s in state.sessions.items():
                    s["user_id"] = None
                    state.sessions[key] = s
            state.control.update(changes)
        return 200, {}, {}

    verify(handler, req, consumers)
    entry["signed"] = True
    with server.state.lock:
        token, session = session_of(handler, state)
        entry["device_session"] = session is not None
        control = dict(state.control)

    if route == "xp/echo":
        return 200, {"echo": {"method": method, "query": req["query"],
                              "body": signed_body_text(req)}}, {}
    if route == "xp/resource" and method == "GET":
        query = dict(urllib.parse.parse_qsl(req["query"], keep_blank_values=True))
        fields = {"id": query["id"]} if "id" in query else {}
        return 200, {"resource": fields}, {}
    if route == "xp/stall":
        server.state.log(dict(entry, status=0, problem="stalled"))
        wait_for_close(handler)
        return None
    if route == "xp/devices" and method == "POST":
        fields = form_fields(req)
        if control["refuse_devices"]:
            raise XPProblem(int(control["refuse_devices"]), "ServerException", "Device refused")
        if fields.get("platform") is None or not fields.get("device[identifier]"):
            raise XPProblem(422, "ServerException", "A device needs a platform and an identifier")
        device = {k[len("device["):-1]: v for k, v in fields.items() if k.startswith("device[") and k.endswith("]")}
        new_token = secrets.token_hex(16)
        with server.state.lock:
            state.sessions[new_token] = {"device": device, "user_id": None}
        entry["device"] = device
        cookie = "%s=%s; Path=/; Secure; HttpOnly" % (COOKIE, new_token)
        return 200, {"device": {"identifier": device["identifier"]}}, {"Set-Cookie": cookie}
    if route == "xp/sessions":
        if session is None:
            raise XPProblem(401, "SessionFailure", "No device session")
        if method == "POST":
            fields = form_fields(req)
            entry["fields"] = sorted(k for k in fields if k != "password")
            if control["refuse_sessions"]:
                raise XPProblem(int(control["refuse_sessions"]), "StaleObjectError", "User session refused")
            user_id = fields.get("user_id")
            if not user_id:
                raise XPProblem(422, "ServerException", "A user session needs a user_id")
            with server.state.lock:
                session["user_id"] = user_id
                state.sessions[token] = session
            entry["user_id"] = user_id
            return 200, {"user": {"id": user_id}}, {}
        if method == "DELETE":
            with server.state.lock:
                session["user_id"] = None
                state.sessions[token] = session
            if control["refuse_logout"]:
                raise XPProblem(int(control["refuse_logout"]), "ServerException", "Logout refused")
            return 200, {}, {}
    if route == "webui/crash_report" and method == "POST":
        try:
            pairs = urllib.parse.parse_qsl(req["body"].decode("utf-8"), keep_blank_values=True)
        except UnicodeDecodeError:
            raise XPProblem(400, "ServerException", "The body is not UTF-8")
        entry["bad_sha1"] = [v for n, v in pairs if n == "bad_sha1[]"]
        return 200, {}, {}
    if route == "xp/me" and method == "GET":
        if control["deny_me"] or session is None or session["user_id"] is None:
            raise XPProblem(401, "ServerException", "Not logged in")
        return 200, {"user": {"id": session["user_id"]}}, {}
    raise XPProblem(404, "ServerException", "No such XP path")


def serve(handler, req, route, entry):
    """handle() with its replies written and logged."""
    try:
        result = handle(handler, req, route, entry)
    except XPProblem as p:
        entry.update(status=p.status, problem=p.body["exception"]["message"])
        handler.server.state.log(entry)
        handler.reply(p.status, json.dumps(p.body), "application/json; charset=utf-8")
        return
    if result is None:
        handler.close_connection = True
        return
    status, body, extra = result
    entry["status"] = status
    handler.server.state.log(entry)
    handler.reply(status, json.dumps(body), "application/json; charset=utf-8", extra)
