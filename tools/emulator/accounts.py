"""The accounts the emulator makes: a bootstrap that asks for a new account (create_new_account)
gets one, bound to the device that asked and to the access token of that bootstrap; the name form
(users/update_name.xml) renames the account of the token that signs it; the device's account list
(users/for_device.xml) names the accounts bound to it.

With fresh devices (--fresh-devices) a device the emulator has bound nothing to has no account, as
a new player's device would; otherwise such a device has the emulated player's account (the
fixtures). With --accounts-file FILE the accounts are written to FILE as JSON (mode 0600) after
each change, so that a test reads what the service recorded.
"""

import json
import os
import threading
from xml.sax.saxutils import escape

FIRST_ID = 5001


class Accounts:
    def __init__(self, fresh_devices=False, path=None):
        self.lock = threading.Lock()
        self.fresh_devices = fresh_devices
        self.path = path
        self.accounts = {}   # id -> {"id", "name", "udid", "has_set_name"}
        self.by_token = {}   # access token -> account id
        self.by_device = {}  # udid -> [account id]

    def create(self, udid, token):
        """A new account for the device, bound to the bootstrap's access token."""
        with self.lock:
            account_id = str(FIRST_ID + len(self.accounts))
            account = {"id": account_id, "name": "Player " + account_id, "udid": udid, "has_set_name": False}
            self.accounts[account_id] = account
            self.by_device.setdefault(udid, []).append(account_id)
            self.by_token[token] = account_id
            self._save()
            return dict(account)

    def log_in(self, account_id, token):
        """The account by id, now also bound to this access token; None when the emulator did not
        make it."""
        with self.lock:
            account = self.accounts.get(account_id)
            if account is None:
                return None
            self.by_token[token] = account_id
            return dict(account)

    def rename(self, token, name):
        """Renames the token's account; False when the token names no account of the emulator's."""
        with self.lock:
            account = self.accounts.get(self.by_token.get(token))
            if account is None:
                return False
            account["name"] = name
            account["has_set_name"] = True
            self._save()
            return True

    def for_device(self, udid):
        """The device's accounts as a users page, or None when the emulator bound none to it."""
        with self.lock:
            ids = self.by_device.get(udid)
            if not ids:
                return None
            users = "".join("<user><id>%s</id><name>%s</name><online>true</online></user>"
                            % (escape(i), escape(self.accounts[i]["name"])) for i in ids)
        return '<?xml version="1.0" encoding="UTF-8"?>\n<resources>%s</resources>\n' % users

    def _save(self):
        if not self.path:
            return
        tmp = self.path + ".tmp"
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump({"accounts": sorted(self.accounts.values(), key=lambda a: int(a["id"]))}, f,
                      sort_keys=True)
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
