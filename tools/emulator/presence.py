"""The emulator's presence server: STOMP 1.0 over TLS on 127.0.0.1, as the kit's presence
connection speaks it, and the players it knows.

Every account of the emulator (accounts.py) is a player here, under its own id and name: with
presence on, each device without an account gets one of its own, and an account made for a new
player or logged into with a password is a player as well. The player of a connection is the
account of its access token's OAuth session. The bootstrap reply asks the kit to start presence
("initialize_presence_service") and names the player's queue "queue-ID", which
"presence/queue.xml" also answers.

Frames:
  CONNECT      login = the player's id, passcode = an access token of that player; anything else is
               answered with ERROR and the connection closes
  SUBSCRIBE    only to the player's own queue (ERROR and close otherwise); the player is then
               online: every other online player's queue gets the player's user (online true), and
               the player's queue gets each other online player's user
  UNSUBSCRIBE, DISCONNECT (or the connection's end)
               the player is offline once none of their connections is subscribed: the others get
               the player's user with online false
  ACK          nothing
A push is a MESSAGE with "destination", "message-id" and a kit XML body ("resources" holding one
"user" with "id", "name" and "online"). Each frame received is logged as {"presence": COMMAND,
"login": ..., "destination": ...}; the passcode never is.
"""

import re
import socket
import ssl
import threading
from xml.sax.saxutils import escape

MAX_FRAME = 1 << 16


class Presence:
    """The players and the STOMP listener. Everything it shares with the HTTP side is guarded by the
    emulator state's lock."""

    def __init__(self, state, context, port=0, fd=None):
        """Listens on 127.0.0.1 port (0: any), or on the listening socket fd handed over."""
        self.state = state
        self.context = context
        self.lock = threading.Lock()  # guards the sessions and the message count
        self.sessions = []  # Session objects that are subscribed to their queue
        self.messages = 0
        if fd is not None:
            self.listener = socket.socket(fileno=fd)
            self.listener.setblocking(True)
            return
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(16)

    @property
    def port(self):
        return self.listener.getsockname()[1]

    def start(self):
        threading.Thread(target=self.accept_loop, daemon=True).start()

    # ---- players (called by the HTTP side)

    def player_for_token(self, token):
        """The account of the access token's session, as {"id", "name"}; None for any other token."""
        with self.state.lock:
            entry = self.state.access_tokens.get(token or "")
        account = self.state.accounts.for_handle(entry.get("handle")) if entry else None
        return {"id": account["id"], "name": account["name"]} if account else None

    def bootstrap_reply(self, body, account_id):
        """The bootstrap reply that starts presence for the account's player."""
        body = body.replace("<initialize_presence_service>false</initialize_presence_service>",
                            "<initialize_presence_service>true</initialize_presence_service>")
        return re.sub(r"<presence_queue>[^<]*</presence_queue>",
                      "<presence_queue>queue-%s</presence_queue>" % escape(account_id), body)

    def is_online(self, account_id):
        with self.lock:
            return any(s.player["id"] == account_id for s in self.sessions)

    # ---- the listener

    def accept_loop(self):
        while True:
            try:
                sock, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=Session(self, sock).run, daemon=True).start()

    def log(self, command, login, destination=None):
        entry = {"presence": command, "login": login}
        if destination is not None:
            entry["destination"] = destination
        self.state.log(entry)

    def user_xml(self, player, online):
        return ('<?xml version="1.0" encoding="UTF-8"?><resources><user><id>%s</id><name>%s</name>'
                "<online>%s</online></user></resources>"
                % (player["id"], escape(player["name"]), "true" if online else "false"))

    def push(self, session, player, online):
        with self.lock:
            self.messages += 1
            number = self.messages
        session.send("MESSAGE", {"destination": session.queue, "message-id": "presence-%d" % number},
                     self.user_xml(player, online))

    def came_online(self, session):
        with self.lock:
            others = [s for s in self.sessions if s.player["id"] != session.player["id"]]
            already = any(s.player["id"] == session.player["id"] for s in self.sessions)
            self.sessions.append(session)
        seen = set()
        for other in others:
            if other.player["id"] not in seen:
                seen.add(other.player["id"])
                self.push(session, other.player, True)
            if not already:
                self.push(other, session.player, True)

    def went_offline(self, session):
        with self.lock:
            if session not in self.sessions:
                return
            self.sessions.remove(session)
            if any(s.player["id"] == session.player["id"] for s in self.sessions):
                return
            others = list(self.sessions)
        for other in others:
            self.push(other, session.player, False)


class Session:
    """One kit's connection, on a thread of its own."""

    def __init__(self, presence, sock):
        self.presence = presence
        self.raw = sock
        self.sock = None
        self.player = None
        self.queue = None
        self.write_lock = threading.Lock()
        self.open = True

    def send(self, command, headers, body=""):
        text = command + "\n" + "".join("%s:%s\n" % kv for kv in headers.items()) + "\n" + body + "\0"
        with self.write_lock:
            if not self.open:
                return
            try:
                self.sock.sendall(text.encode("utf-8"))
            except (OSError, ssl.SSLError):
                self.open = False

    def refuse(self, message):
        self.send("ERROR", {"message": message}, message)
        self.open = False

    def run(self):
        try:
            self.raw.settimeout(10)
            self.sock = self.presence.context.wrap_socket(self.raw, server_side=True)
            self.sock.settimeout(None)
        except (OSError, ssl.SSLError):
            self.raw.close()
            return
        buffer = b""
        try:
            while self.open:
                try:
                    data = self.sock.recv(65536)
                except (OSError, ssl.SSLError):
                    break
                if not data:
                    break
                buffer += data
                while self.open:
                    buffer = buffer.lstrip(b"\r\n")
                    end = buffer.find(b"\0")
                    if end < 0:
                        if len(buffer) > MAX_FRAME:
                            self.open = False
                        break
                    raw, buffer = buffer[:end], buffer[end + 1:]
                    self.handle(raw.decode("utf-8", "replace"))
        finally:
            self.open = False
            if self.queue is not None:
                self.presence.went_offline(self)
            try:
                self.sock.close()
            except OSError:
                pass

    def handle(self, text):
        head, _, body = text.partition("\n\n")
        lines = head.split("\n")
        command = lines[0].strip("\r")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.rstrip("\r").partition(":")
            headers.setdefault(name, value)
        login = headers.get("login") if self.player is None else self.player["id"]
        self.presence.log(command, login, headers.get("destination"))
        if command in ("CONNECT", "STOMP"):
            player = self.presence.player_for_token(headers.get("passcode"))
            if player is None or player["id"] != headers.get("login"):
                self.refuse("bad credentials")
                return
            self.player = player
            self.send("CONNECTED", {"session": "presence-%s" % player["id"]})
        elif self.player is None:
            self.refuse("not connected")
        elif command == "SUBSCRIBE":
            destination = headers.get("destination", "")
            if destination != "queue-%s" % self.player["id"]:
                self.refuse("the queue %s is not yours" % destination)
                return
            if self.queue is None:
                self.queue = destination
                self.presence.came_online(self)
        elif command == "UNSUBSCRIBE":
            if self.queue is not None:
                self.presence.went_offline(self)
                self.queue = None
        elif command == "DISCONNECT":
            if "receipt" in headers:
                self.send("RECEIPT", {"receipt-id": headers["receipt"]})
            self.open = False
