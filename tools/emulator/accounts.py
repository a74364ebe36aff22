"""The players' accounts, kept in the emulator's store (store.py).

Every bootstrap ends with an account, which its OAuth session (the session handle that the
access token and each refresh of it carry) then belongs to:

  * create_new_account=true: a new account bound to the device that asked (ids from 5001 up,
    named "Player ID", a new player who has not set a name);
  * a user_id of an account the emulator knows: that account, now also bound to the device;
  * signed with an access token whose session has an account: that account;
  * a device bound to accounts (a new account, a log-in with a password): the last one bound;
  * with device accounts on (the emulator serves presence), any other device gets one of its own:
    the first is the fixture's player 4242 "Emulated Player", the next 4243 "Emulated Player 2", ...;
  * otherwise the fixture's player 4242, whom such devices share.

The fixture's player has the e-mail address player@example.org; its password is the one given with
--player-password, or else a random one told on standard error when the account is made. A log-in
(session.xml) names an e-mail address and a password, checked against the salted hash kept
(hashlib.scrypt); securing an account (users_credentials.xml) gives the token's account its own.

With fresh devices (--fresh-devices) a device the emulator has bound nothing to has no account in
its device list (users/for_device.xml), as a new player's device would; otherwise its list is the
fixture's. With --accounts-file FILE the accounts (without their passwords) are also written to
FILE as JSON (mode 0600) after each change, so that a test reads what the service recorded.
"""

import hashlib
import hmac
import json
import os
import secrets
import sys
import threading
from xml.sax.saxutils import escape

FIRST_ID = 5001
FIXTURE_PLAYER = "4242"
FIXTURE_EMAIL = "player@example.org"
# The scrypt cost: strong enough to be the standard form, cheap enough for a test's many log-ins.
SCRYPT = {"n": 2 ** 14, "r": 8, "p": 1}


def player_name(number):
    return "Emulated Player" if number == 1 else "Emulated Player %d" % number


def hash_password(password, salt=None):
    salt = salt or secrets.token_bytes(16)
    digest = hashlib.scrypt(password.encode("utf-8"), salt=salt, dklen=32, maxmem=64 * 1024 * 1024, **SCRYPT)
    return {"salt": salt.hex(), "scrypt": digest.hex()}


def password_matches(kept, password):
    if not kept or password is None:
        return False
    digest = hash_password(password, bytes.fromhex(kept["salt"]))["scrypt"]
    return hmac.compare_digest(digest, kept["scrypt"])


class Accounts:
    def __init__(self, store, fresh_devices=False, path=None, device_accounts=False, player_password=None):
        self.lock = threading.RLock()
        self.fresh_devices = fresh_devices
        self.device_accounts = device_accounts
        self.path = path
        self.accounts = store.table("accounts")        # id -> {"id", "name", "has_set_name", "email"}
        self.passwords = store.table("passwords")      # normalised e-mail -> {"account", "salt", "scrypt"}
        self.by_device = store.table("devices")        # udid -> [account id], the last one current
        self.sessions = store.table("sessions")        # OAuth session handle -> account id
        self.store = store
        self._seed(player_password)

    def _seed(self, player_password):
        with self.lock:
            if FIXTURE_PLAYER not in self.accounts:
                self.accounts[FIXTURE_PLAYER] = {"id": FIXTURE_PLAYER, "name": player_name(1), "has_set_name": True,
                                                 "email": FIXTURE_EMAIL}
            if player_password is None and FIXTURE_EMAIL in self.passwords:
                return
            told = player_password is None
            if told:
                player_password = secrets.token_urlsafe(9)
            self.passwords[FIXTURE_EMAIL] = dict(hash_password(player_password), account=FIXTURE_PLAYER)
        if told:
            print("emulator: the player %s logs in with the password %s (start with --player-password to "
                  "choose it)" % (FIXTURE_EMAIL, player_password), file=sys.stderr, flush=True)

    # ---- the accounts

    def get(self, account_id):
        return self.accounts.get(account_id or "")

    def create(self, udid):
        """A new account, bound to the device."""
        with self.lock:
            number = self.store.next_number("created-accounts", FIRST_ID)
            account_id = str(number)
            account = {"id": account_id, "name": "Player " + account_id, "has_set_name": False, "udid": udid}
            self.accounts[account_id] = account
            self._bind(udid, account_id)
            self._save()
            return account

    def device_account(self, udid):
        """The device's own account (made when it has none), with device accounts on; else None."""
        if not self.device_accounts:
            return None
        with self.lock:
            current = self.current(udid)
            if current is not None:
                return current
            number = self.store.next_number("device-accounts", 1)
            account_id = str(int(FIXTURE_PLAYER) + number - 1)
            account = self.accounts.get(account_id)
            if account is None:
                account = {"id": account_id, "name": player_name(number), "has_set_name": True, "udid": udid}
                self.accounts[account_id] = account
            self._bind(udid, account_id)
            self._save()
            return account

    def current(self, udid):
        ids = self.by_device.get(udid or "") or []
        return self.accounts.get(ids[-1]) if ids else None

    def bind(self, udid, account_id):
        with self.lock:
            self._bind(udid, account_id)

    def _bind(self, udid, account_id):
        if not udid:
            return
        ids = [i for i in self.by_device.get(udid, []) if i != account_id]
        self.by_device[udid] = ids + [account_id]

    def rename(self, account_id, name):
        """Renames the account; False when the emulator knows no such account."""
        with self.lock:
            account = self.accounts.get(account_id or "")
            if account is None:
                return False
            account["name"] = name
            account["has_set_name"] = True
            self.accounts[account_id] = account
            self._save()
            return True

    def for_device(self, udid):
        """The device's accounts as a users page, or None when the emulator bound none to it."""
        ids = self.by_device.get(udid or "")
        if not ids:
            return None
        users = "".join("<user><id>%s</id><name>%s</name><online>true</online></user>"
                        % (escape(i), escape(self.accounts[i]["name"])) for i in ids if i in self.accounts)
        return '<?xml version="1.0" encoding="UTF-8"?>\n<resources>%s</resources>\n' % users

    def all(self):
        return self.accounts.values()

    # ---- sessions (what a token's signature names)

    def start_session(self, handle, account_id):
        self.sessions[handle] = account_id

    def for_handle(self, handle):
        return self.accounts.get(self.sessions.get(handle or "") or "")

    # ---- passwords

    def log_in_with_password(self, email, password):
        """The account of the e-mail address when the password is its own; None otherwise."""
        kept = self.passwords.get((email or "").strip().lower())
        if not password_matches(kept, password):
            return None
        return self.accounts.get(kept["account"])

    def set_password(self, account_id, email, password):
        """Gives the account the e-mail address and password; False when another account has it."""
        email = (email or "").strip().lower()
        with self.lock:
            kept = self.passwords.get(email)
            if kept is not None and kept["account"] != account_id:
                return False
            self.passwords[email] = dict(hash_password(password), account=account_id)
            account = self.accounts.get(account_id)
            if account is not None:
                account["email"] = email
                self.accounts[account_id] = account
            self._save()
            return True

    def _save(self):
        if not self.path:
            return
        tmp = self.path + ".tmp"
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        made = [a for a in self.accounts.values() if int(a["id"]) >= FIRST_ID]
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump({"accounts": sorted(made, key=lambda a: int(a["id"]))}, f, sort_keys=True)
        os.replace(tmp, self.path)


def bootstrap_user(body, account, is_new):
    """The bootstrap reply with the account as its player (a reply without a player stays as it is)."""
    if "<user>" not in body:
        return body
    start = body.index("<user>")
    end = body.index("</user>", start) + len("</user>")
    user = ("<user><id>%s</id><name>%s</name><last_played_game_name>Brinedash</last_played_game_name>"
            "<online>true</online></user>" % (escape(account["id"]), escape(account["name"])))
    body = body[:start] + user + body[end:]
    body = body.replace("<logged_in_user_is_new_user>false</logged_in_user_is_new_user>",
                        "<logged_in_user_is_new_user>%s</logged_in_user_is_new_user>"
                        % ("true" if is_new else "false"))
    return body.replace("<logged_in_user_has_set_name>true</logged_in_user_has_set_name>",
                        "<logged_in_user_has_set_name>%s</logged_in_user_has_set_name>"
                        % ("true" if account["has_set_name"] else "false"))
