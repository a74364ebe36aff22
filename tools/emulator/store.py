"""The emulator's state on disk: one SQLite file (Python's own sqlite3) in the emulator's data
folder, so that a restart keeps every player's accounts, devices, tokens, friends, messages,
scores and settings.

The folder is by default $XDG_DATA_HOME/brinedash/emulator-data (~/.local/share/... without it),
beside the emulator's CA; --data-dir names another one (tests give each emulator its own) and
--reset starts afresh. The folder is 0700 and the file 0600: it holds the tokens' secrets and the
passwords' salted hashes.

Each change is its own committed transaction in a write-ahead log with full syncs, so a change
that the emulator has answered survives a kill. Values are JSON; a key belongs to a "space" (one
per kind of thing), and the rows of a space come back in the order they were first written.
"""

import json
import os
import sqlite3
import threading

FILE_NAME = "state.sqlite3"


class StoreError(Exception):
    """A data folder or file that cannot be used, told in one line."""


def default_directory():
    base = os.environ.get("XDG_DATA_HOME")
    if not base or not os.path.isabs(base):
        base = os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(base, "brinedash", "emulator-data")


def reset(directory):
    """Removes the state file (and its log) of the folder; the folder itself stays."""
    for suffix in ("", "-wal", "-shm", "-journal"):
        path = os.path.join(directory, FILE_NAME + suffix)
        try:
            os.remove(path)
        except FileNotFoundError:
            pass
        except OSError as e:
            raise StoreError("cannot remove %s: %s" % (path, e.strerror or e))


class Store:
    def __init__(self, directory):
        directory = os.path.abspath(directory)
        try:
            os.makedirs(directory, mode=0o700, exist_ok=True)
            os.chmod(directory, 0o700)
        except OSError as e:
            raise StoreError("cannot make the data folder %s: %s" % (directory, e.strerror or e))
        self.directory = directory
        self.path = os.path.join(directory, FILE_NAME)
        try:
            # Made 0600 before SQLite opens it, so the secrets are never readable by others.
            os.close(os.open(self.path, os.O_RDWR | os.O_CREAT, 0o600))
            os.chmod(self.path, 0o600)
            self.db = sqlite3.connect(self.path, check_same_thread=False, isolation_level=None)
            self.db.execute("PRAGMA journal_mode=WAL")
            self.db.execute("PRAGMA synchronous=FULL")
            self.db.execute("CREATE TABLE IF NOT EXISTS item (space TEXT NOT NULL, key TEXT NOT NULL, "
                            "value TEXT NOT NULL, PRIMARY KEY (space, key))")
            self.db.execute("CREATE TABLE IF NOT EXISTS counter (name TEXT PRIMARY KEY, value INTEGER NOT NULL)")
            self.db.execute("SELECT count(*) FROM item").fetchone()
        except (OSError, sqlite3.Error) as e:
            raise StoreError("cannot use the data file %s: %s; remove it (or start with --reset) to start "
                             "afresh" % (self.path, getattr(e, "strerror", None) or e))
        self.lock = threading.RLock()

    def get(self, space, key, default=None):
        with self.lock:
            row = self.db.execute("SELECT value FROM item WHERE space = ? AND key = ?", (space, key)).fetchone()
        return json.loads(row[0]) if row else default

    def put(self, space, key, value):
        text = json.dumps(value, sort_keys=True)
        with self.lock:
            # An update keeps the row (and so its place in the space's order).
            self.db.execute("INSERT INTO item (space, key, value) VALUES (?, ?, ?) "
                            "ON CONFLICT (space, key) DO UPDATE SET value = excluded.value", (space, key, text))

    def delete(self, space, key):
        with self.lock:
            self.db.execute("DELETE FROM item WHERE space = ? AND key = ?", (space, key))

    def items(self, space):
        with self.lock:
            rows = self.db.execute("SELECT key, value FROM item WHERE space = ? ORDER BY rowid", (space,)).fetchall()
        return [(k, json.loads(v)) for k, v in rows]

    def count(self, space):
        with self.lock:
            return self.db.execute("SELECT count(*) FROM item WHERE space = ?", (space,)).fetchone()[0]

    def next_number(self, name, first=1):
        """The counter's next value (first, then first + 1, ...), kept across restarts."""
        with self.lock:
            self.db.execute("BEGIN IMMEDIATE")
            try:
                row = self.db.execute("SELECT value FROM counter WHERE name = ?", (name,)).fetchone()
                value = first if row is None else row[0] + 1
                self.db.execute("INSERT INTO counter (name, value) VALUES (?, ?) "
                                "ON CONFLICT (name) DO UPDATE SET value = excluded.value", (name, value))
                self.db.execute("COMMIT")
            except BaseException:
                self.db.execute("ROLLBACK")
                raise
        return value

    def table(self, space):
        return Table(self, space)


class Table:
    """One space of the store read and written like a dictionary. A value read is a copy: a change
    to it is kept only when it is written back."""

    def __init__(self, store, space):
        self.store = store
        self.space = space

    def __contains__(self, key):
        return self.store.get(self.space, key) is not None

    def __getitem__(self, key):
        value = self.store.get(self.space, key)
        if value is None:
            raise KeyError(key)
        return value

    def get(self, key, default=None):
        return self.store.get(self.space, key, default)

    def __setitem__(self, key, value):
        self.store.put(self.space, key, value)

    def __delitem__(self, key):
        self.store.delete(self.space, key)

    def pop(self, key, default=None):
        value = self.store.get(self.space, key, default)
        self.store.delete(self.space, key)
        return value

    def items(self):
        return self.store.items(self.space)

    def values(self):
        return [v for _, v in self.store.items(self.space)]

    def __len__(self):
        return self.store.count(self.space)
