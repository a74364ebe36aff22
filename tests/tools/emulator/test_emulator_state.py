"""The service emulator as a player meets it, driven over loopback HTTP with requests signed by
python3-oauthlib (which shares no code with the kit): what a restart keeps, the password check,
accounts as presence players, what players do with each other, the page and picture routes, and
what the request log leaves out.

Each test starts its own emulator (plain HTTP, any free port) with a data folder of its own.
Run (in this folder): /usr/bin/python3 -m unittest test_emulator_state
"""

import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

from oauthlib.oauth1 import Client

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
EMULATOR = os.path.join(SOURCE, "tools", "emulator", "emulator.py")
KEY, SECRET = "game-key", "game-secret"
PASSWORD = "right horse battery"


class Emulator:
    """One emulator process; start() again on the same port and data folder is a restart."""

    def __init__(self, folder, *options):
        self.folder = folder
        self.options = list(options)
        self.port = 0
        self.process = None
        self.err = ""

    def start(self, *more):
        options = [os.path.join(self.folder, "ca") if o == "CA" else o for o in self.options]
        argv = ["/usr/bin/python3", EMULATOR, "--plain-http", "--port", str(self.port), "--consumer",
                "%s:%s" % (KEY, SECRET), "--data-dir", os.path.join(self.folder, "data"), "--log",
                os.path.join(self.folder, "requests.log"), "--player-password", PASSWORD] + options + list(more)
        fds = [int(o) for o in options[options.index("--presence-fd") + 1:][:1]] if "--presence-fd" in options else []
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        pass_fds=fds)
        line = self.process.stdout.readline()
        if not line.startswith("port "):
            self.stop()
            raise AssertionError("the emulator did not start: " + self.err)
        self.port = int(line.split()[1])
        return self

    def kill(self):
        """Ends the emulator at once (SIGKILL): nothing it did not write is kept."""
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(10)
        self.err += self.process.stderr.read()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        if self.process:
            self.err += self.process.stderr.read()
            self.process.stdout.close()
            self.process.stderr.close()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def log(self):
        try:
            with open(os.path.join(self.folder, "requests.log"), encoding="utf-8") as f:
                return [json.loads(line) for line in f]
        except FileNotFoundError:
            return []


class Player:
    """A kit on a device: bootstraps into an account and signs its calls with that account's token."""

    def __init__(self, emulator, udid):
        self.emulator = emulator
        self.udid = udid
        self.token = None
        self.secret = None
        self.user = None

    def call(self, method, path, params=None, token=True, signed=True):
        params = list((params or {}).items())
        url = self.emulator.url(path)
        # Spaces as "%20", as the kit escapes them.
        in_query = method in ("GET", "DELETE")
        body = None if in_query else urllib.parse.urlencode(params, quote_via=urllib.parse.quote)
        if in_query and params:
            url += "?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)
        headers = {"Content-Type": "application/x-www-form-urlencoded"} if body is not None else {}
        if signed:
            client = Client(KEY, client_secret=SECRET, resource_owner_key=self.token if token else None,
                            resource_owner_secret=self.secret if token else None,
                            signature_type="QUERY" if in_query else "BODY")
            url, headers, body = client.sign(url, method, body if body is not None else None, headers)
        request = urllib.request.Request(url, data=body.encode("utf-8") if body else None, method=method,
                                         headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=20) as reply:
                return reply.status, reply.read(), reply.headers.get("Content-Type", "")
        except urllib.error.HTTPError as e:
            return e.code, e.read(), e.headers.get("Content-Type", "")

    def xml(self, method, path, params=None, **kw):
        status, body, _ = self.call(method, path, params, **kw)
        return status, ET.fromstring(body) if body.strip().startswith(b"<") else None

    def bootstrap(self, **params):
        params = dict({"udid": self.udid}, **params)
        status, root = self.xml("POST", "bootstrap.xml", params, token=self.token is not None)
        if status != 200:
            return status
        b = root.find("bootstrap")
        self.token, self.secret = b.findtext("access_token"), b.findtext("access_token_secret")
        self.user = (b.findtext("user/id"), b.findtext("user/name"))
        self.bootstrap_reply = b
        return status


def ids(root, tag="user"):
    return [e.findtext("id") for e in root.iter(tag)] if root is not None else []


class EmulatorTest(unittest.TestCase):
    options = ()

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.emulator = Emulator(self.dir.name, *self.options).start()
        self.addCleanup(self.dir.cleanup)
        self.addCleanup(self.emulator.stop)

    def restart(self, *more):
        self.emulator.kill()
        self.emulator.start(*more)


class Restart(EmulatorTest):
    def test_a_kill_and_restart_keeps_the_players_tokens_accounts_and_uploads(self):
        player = Player(self.emulator, "device-one")
        self.assertEqual(player.bootstrap(create_new_account="true"), 200)
        account = player.user
        self.assertEqual(player.call("POST", "users/update_name.xml", {"user[name]": "Ann"})[0], 200)
        scores = {"high_scores[][leaderboard_id]": "9", "high_scores[][score]": "120"}
        self.assertEqual(player.call("POST", "client_applications/@me/high_scores.xml", scores)[0], 201)
        self.restart()
        status, body, _ = player.call("GET", "users/@me/activities.xml")
        self.assertEqual(status, 200, "the token issued before the restart is still known: %r" % body)
        # The same score again is a resend of one the emulator kept.
        player.call("POST", "client_applications/@me/high_scores.xml", scores)
        self.assertEqual(self.emulator.log()[-1].get("resent"), ["9:120"])
        # The player's next bootstrap, signed with the kept token, is the same account, renamed.
        self.assertEqual(player.bootstrap(), 200)
        self.assertEqual(player.user, (account[0], "Ann"))
        self.assertEqual(player.bootstrap_reply.findtext("logged_in_user_has_set_name"), "true")

    def test_a_changed_setting_is_kept_for_its_player(self):
        player = Player(self.emulator, "device-one")
        player.bootstrap(create_new_account="true")
        other = Player(self.emulator, "device-two")
        other.bootstrap(create_new_account="true")
        status, page = player.xml("POST", "users/@me/settings.xml", {"user_setting[key]": "online",
                                                                     "user_setting[value]": "0"})
        self.assertEqual((status, page.findtext("user_setting/value")), (200, "false"))
        self.restart()
        self.assertEqual(player.xml("GET", "users/@me/settings.xml")[1].findtext("user_setting/value"), "false")
        self.assertEqual(other.xml("GET", "users/@me/settings.xml")[1].findtext("user_setting/value"), "true")

    def test_reset_starts_afresh_and_an_old_token_is_rejected(self):
        player = Player(self.emulator, "device-one")
        player.bootstrap(create_new_account="true")
        first = player.user[0]
        self.restart("--reset")
        status, body, _ = player.call("GET", "users/@me/activities.xml")
        self.assertEqual((status, body), (401, b"oauth_problem=token_rejected"))
        other = Player(self.emulator, "device-two")
        other.bootstrap(create_new_account="true")
        self.assertEqual(other.user[0], first, "account numbers start again")

    def test_the_data_folder_and_its_file_are_the_users_only(self):
        data = os.path.join(self.dir.name, "data")
        self.assertEqual(os.stat(data).st_mode & 0o777, 0o700)
        for name in os.listdir(data):
            self.assertEqual(os.stat(os.path.join(data, name)).st_mode & 0o077, 0, name)


class Passwords(EmulatorTest):
    def login(self, email, password, udid="device-one"):
        return Player(self.emulator, udid).xml(
            "POST", "session.xml", {"credential[email]": email, "credential[password]": password,
                                    "credential_type": "http_basic", "udid": udid}, signed=False)

    def test_only_the_accounts_own_password_logs_in(self):
        cases = [
            ("player@example.org", PASSWORD, 200),
            ("Player@Example.org ", PASSWORD, 200),
            ("player@example.org", PASSWORD + "x", 422),
            ("player@example.org", "", 422),
            ("nobody@example.org", PASSWORD, 422),
            ("", "", 422),
        ]
        for email, password, status in cases:
            with self.subTest(email=email, password=password):
                got, root = self.login(email, password)
                self.assertEqual(got, status)
                if status == 422:
                    self.assertEqual(root.findtext("error/field"), "base")
                    self.assertTrue(root.findtext("error/reason"))

    def test_a_password_log_in_binds_the_device_to_the_account_and_a_secured_account_logs_in_elsewhere(self):
        self.assertEqual(self.login("player@example.org", PASSWORD, "device-one")[0], 200)
        player = Player(self.emulator, "device-one")
        player.bootstrap()
        self.assertEqual(player.user, ("4242", "Emulated Player"))

        newcomer = Player(self.emulator, "device-two")
        newcomer.bootstrap(create_new_account="true")
        secure = {"credential[email]": "ann@example.org", "credential[password]": "pw1",
                  "credential[password_confirmation]": "pw2", "credential_type": "http_basic"}
        self.assertEqual(newcomer.call("POST", "users_credentials.xml", secure)[0], 422, "confirmation differs")
        secure["credential[password_confirmation]"] = "pw1"
        self.assertEqual(newcomer.call("POST", "users_credentials.xml", secure)[0], 200)
        self.restart()
        self.assertEqual(self.login("ann@example.org", "pw1", "device-three")[0], 200)
        third = Player(self.emulator, "device-three")
        third.bootstrap()
        self.assertEqual(third.user[0], newcomer.user[0])
        self.assertEqual(self.login("ann@example.org", "pw2", "device-four")[0], 422)


class Presence(EmulatorTest):
    def setUp(self):
        # Presence on a listening socket handed over (a free port of the test's own), over TLS with
        # the emulator's own CA kept in the test's folder.
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.addCleanup(self.listener.close)
        self.options = ("--presence-fd", str(self.listener.fileno()), "--ca-dir", "CA")
        super().setUp()

    def stomp(self, login, passcode):
        """The presence server's answer to a CONNECT and a SUBSCRIBE to the player's queue."""
        context = ssl.create_default_context(cafile=os.path.join(self.dir.name, "ca", "ca.pem"))
        with socket.create_connection(self.listener.getsockname(), timeout=10) as raw:
            with context.wrap_socket(raw, server_hostname="127.0.0.1") as tls:
                tls.sendall(("CONNECT\nlogin:%s\npasscode:%s\n\n\0" % (login, passcode)).encode())
                answer = b""
                while b"\0" not in answer:
                    data = tls.recv(4096)
                    if not data:
                        break
                    answer += data
                return answer.split(b"\n", 1)[0].decode()

    def test_every_account_is_a_presence_player_under_its_own_name(self):
        device = Player(self.emulator, "device-one")
        device.bootstrap()
        other = Player(self.emulator, "device-two")
        other.bootstrap()
        created = Player(self.emulator, "device-three")
        created.bootstrap(create_new_account="true")
        self.assertEqual(self.login_by_password(), 200)
        by_password = Player(self.emulator, "device-four")
        by_password.bootstrap()
        self.assertEqual(device.user, ("4242", "Emulated Player"))
        self.assertEqual(other.user, ("4243", "Emulated Player 2"))
        self.assertEqual(created.user, ("5001", "Player 5001"))
        self.assertEqual(by_password.user, ("4242", "Emulated Player"))
        for player in (device, other, created, by_password):
            with self.subTest(player=player.user):
                reply = player.bootstrap_reply
                self.assertEqual(reply.findtext("initialize_presence_service"), "true")
                self.assertEqual(reply.findtext("presence_queue"), "queue-" + player.user[0])
                status, root = player.xml("POST", "presence/queue.xml")
                self.assertEqual((status, root.findtext("presence_queue/name")), (200, "queue-" + player.user[0]))
                self.assertEqual(self.stomp(player.user[0], player.token), "CONNECTED")
        self.assertEqual(self.stomp(created.user[0], other.token), "ERROR", "another player's token")

    def login_by_password(self):
        return Player(self.emulator, "device-four").xml(
            "POST", "session.xml", {"credential[email]": "player@example.org", "credential[password]": PASSWORD,
                                    "udid": "device-four"}, signed=False)[0]

    def test_a_device_keeps_its_account_across_a_restart(self):
        device = Player(self.emulator, "device-one")
        device.bootstrap()
        Player(self.emulator, "device-two").bootstrap()
        self.restart()
        again = Player(self.emulator, "device-one")
        again.bootstrap()
        self.assertEqual(again.user, ("4242", "Emulated Player"))
        third = Player(self.emulator, "device-three")
        third.bootstrap()
        self.assertEqual(third.user, ("4244", "Emulated Player 3"))


class Players(EmulatorTest):
    def two_players(self):
        ann = Player(self.emulator, "device-ann")
        ann.bootstrap(create_new_account="true")
        ann.call("POST", "users/update_name.xml", {"user[name]": "Ann"})
        bob = Player(self.emulator, "device-bob")
        bob.bootstrap(create_new_account="true")
        bob.call("POST", "users/update_name.xml", {"user[name]": "Bob"})
        return ann, bob

    def test_a_friend_request_is_pending_for_the_other_player_until_it_is_accepted(self):
        ann, bob = self.two_players()
        status, found = ann.xml("GET", "users.xml", {"name": "bo"})
        self.assertEqual([(u.findtext("id"), u.findtext("name")) for u in found.iter("user")], [(bob.user[0], "Bob")])
        self.assertEqual(ann.call("POST", "users/%s/following.xml" % bob.user[0])[0], 200)
        _, pending = bob.xml("GET", "users.xml", {"scope": "followers"})
        self.assertEqual(ids(pending), [ann.user[0]])
        self.assertEqual(pending.findtext("user/name"), "Ann")
        bob.call("POST", "users/%s/following.xml" % ann.user[0])
        _, pending = bob.xml("GET", "users.xml", {"scope": "followers"})
        self.assertEqual(ids(pending), [], "accepted: no longer pending")
        self.restart()
        for me, friend in ((ann, bob), (bob, ann)):
            _, friends = me.xml("GET", "users.xml", {})
            self.assertEqual(ids(friends), [friend.user[0]])
        _, sections = ann.xml("GET", "users.xml", {"full_alphabetical_list": "true"})
        self.assertEqual([s.findtext("identifier") for s in sections.iter("resource_section")],
                         ["online_now", "friends"])
        # Stopping to follow takes the friend out of the list; turning a follower away takes the
        # request out of the pending ones.
        ann.call("DELETE", "users/%s/following.xml" % bob.user[0])
        self.assertEqual(ids(ann.xml("GET", "users.xml", {})[1]), [])
        self.assertEqual(ids(ann.xml("GET", "users.xml", {"scope": "followers"})[1]), [bob.user[0]])
        ann.call("DELETE", "users/%s/following.xml" % bob.user[0], {"follower": "yes"})
        self.assertEqual(ids(ann.xml("GET", "users.xml", {"scope": "followers"})[1]), [])

    def test_a_message_reaches_the_other_players_inbox_and_conversation(self):
        ann, bob = self.two_players()
        _, started = ann.xml("POST", "discussions.xml", {"discussion[other_user_id]": bob.user[0]})
        conversation = started.findtext("conversation/id")
        self.assertEqual(started.findtext("conversation/other_user/name"), "Bob")
        status, _ = ann.xml("POST", "discussions/%s/posts.xml" % conversation, {"post[body]": "Rematch? <3"})
        self.assertEqual(status, 201)
        _, again = bob.xml("POST", "discussions.xml", {"discussion[other_user_id]": ann.user[0]})
        self.assertEqual(again.findtext("conversation/id"), conversation, "one conversation for the two")
        _, inbox = bob.xml("GET", "subscriptions.xml")
        self.assertEqual(inbox.findtext("subscription/discussion_id"), conversation)
        self.assertEqual(inbox.findtext("subscription/summary"), "Rematch? <3")
        self.assertEqual(inbox.findtext("subscription/user/name"), "Ann")
        _, history = bob.xml("GET", "discussions/%s/posts.xml" % conversation)
        self.assertEqual([(p.findtext("user/name"), p.findtext("body")) for p in history.iter("post")],
                         [("Ann", "Rematch? <3")])
        # A third player sees neither.
        eve = Player(self.emulator, "device-eve")
        eve.bootstrap(create_new_account="true")
        self.assertEqual(eve.call("GET", "discussions/%s/posts.xml" % conversation)[0], 403)
        self.assertEqual(eve.call("POST", "discussions/%s/posts.xml" % conversation, {"post[body]": "hi"})[0], 403)

    def test_a_fixture_player_without_an_account_can_be_written_to(self):
        ann, _ = self.two_players()
        _, started = ann.xml("POST", "discussions.xml", {"discussion[other_user_id]": "77"})
        self.assertEqual(len(list(started.iter("conversation"))), 1, "one conversation, as the service gives")
        self.assertEqual(started.findtext("conversation/other_user/name"), "Second Player")
        conversation = started.findtext("conversation/id")
        _, history = ann.xml("GET", "discussions/%s/posts.xml" % conversation)
        self.assertEqual(list(history.iter("post")), [], "a new conversation has no messages, no forum posts")
        self.assertEqual(ann.xml("POST", "discussions/%s/posts.xml" % conversation, {"post[body]": "Hi"})[0], 201)
        _, history = ann.xml("GET", "discussions/%s/posts.xml" % conversation)
        self.assertEqual([p.findtext("body") for p in history.iter("post")], ["Hi"])
        _, again = ann.xml("POST", "discussions.xml", {"discussion[other_user_id]": "77"})
        self.assertEqual(again.findtext("conversation/id"), conversation)

    def test_forum_posts_are_listed_in_their_thread(self):
        ann, bob = self.two_players()
        status, thread = ann.xml("POST", "topics/10/discussions.xml",
                                 {"discussion[subject]": "Tips", "discussion[body]": "Dive left"})
        self.assertEqual(status, 201)
        thread_id = thread.findtext("discussion/id")
        bob.xml("POST", "discussions/%s/posts.xml" % thread_id, {"post[body]": "Thanks"})
        _, listed = bob.xml("GET", "topics/10/discussions.xml")
        self.assertIn(thread_id, ids(listed, "discussion"))
        self.assertIn("300", ids(listed, "discussion"), "the fixture's threads stay")
        _, posts = ann.xml("GET", "discussions/%s/posts.xml" % thread_id)
        self.assertEqual([p.findtext("body") for p in posts.iter("post")], ["Dive left", "Thanks"])
        # A reply in a thread of the fixtures comes after the fixture's posts.
        bob.xml("POST", "discussions/300/posts.xml", {"post[body]": "Me too"})
        _, posts = ann.xml("GET", "discussions/300/posts.xml")
        self.assertEqual([p.findtext("body") for p in posts.iter("post")][-1], "Me too")
        self.assertIn("900", ids(posts, "post"))

    def test_players_in_one_chat_room_get_each_others_lines_by_polling(self):
        ann, bob = self.two_players()
        for player in (ann, bob):
            self.assertEqual(player.call("GET", "chat_room_instances/join", {"chat_room_instance_id": "7"})[0], 200)
        self.assertEqual(ann.call("POST", "chat_messages.xml", {"chat_message[message]": "hello room"})[0], 200)
        _, lines = bob.xml("GET", "users/@me/activities.xml", {"last_seen_chat_message_id": "0"})
        self.assertEqual([(m.findtext("message"), m.findtext("user/name")) for m in lines.iter("chat_message")],
                         [("hello room", "Ann")])
        last = lines.findtext("chat_message/id")
        _, lines = bob.xml("GET", "users/@me/activities.xml", {"last_seen_chat_message_id": last})
        self.assertEqual(ids(lines, "chat_message"), [], "only lines after the last one seen")
        # A player in another room hears nothing of it.
        eve = Player(self.emulator, "device-eve")
        eve.bootstrap(create_new_account="true")
        eve.call("GET", "chat_room_instances/join", {"chat_room_instance_id": "8"})
        _, lines = eve.xml("GET", "users/@me/activities.xml", {"last_seen_chat_message_id": "0"})
        self.assertEqual(ids(lines, "chat_message"), [])

    def test_a_player_alone_gets_the_fixtures_replies(self):
        player = Player(self.emulator, "device-one")
        player.bootstrap()
        _, friends = player.xml("GET", "users.xml", {"full_alphabetical_list": "true"})
        self.assertEqual(friends.tag, "resource_sections")
        _, inbox = player.xml("GET", "subscriptions.xml")
        self.assertEqual(ids(inbox, "subscription"), ["700", "701"])


class PagesAndPictures(EmulatorTest):
    def test_each_page_the_kit_opens_is_served(self):
        player = Player(self.emulator, "device-one")
        player.bootstrap()
        for path in ("help.iphone", "featured_apps_by_dev.iphone", "client_applications/777/application_descriptions.iphone",
                     "game_discovery_news_items/31.iphone", "client_webviews/invites/12"):
            with self.subTest(path=path):
                status, body, ctype = player.call("GET", path, {"landscape": "0"})
                self.assertEqual(status, 200)
                self.assertTrue(ctype.startswith("text/html"), ctype)
                self.assertIn(b"<h1>", body)

    def test_fixture_pictures_are_named_and_served_on_the_emulators_own_origin(self):
        player = Player(self.emulator, "device-one")
        player.bootstrap()
        _, body, _ = player.call("GET", "game_discovery_categories", {})
        text = body.decode("utf-8")
        self.assertNotIn("img.example", text)
        own = self.emulator.url("images/")
        self.assertIn(own, text)
        urls = [u.split("<")[0] for u in text.split(own)[1:]]
        for name in urls:
            with self.subTest(picture=name):
                with urllib.request.urlopen(own + name, timeout=10) as reply:
                    data = reply.read()
                    self.assertEqual(reply.headers["Content-Type"], "image/png")
                self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        with urllib.request.urlopen(own + "a.png") as one, urllib.request.urlopen(own + "b.png") as two:
            self.assertNotEqual(one.read(), two.read(), "each picture its own")
        with self.assertRaises(urllib.error.HTTPError) as refused:
            urllib.request.urlopen(own + "..%2Fstate.sqlite3")
        self.assertEqual(refused.exception.code, 404)


class RequestLog(EmulatorTest):
    def test_secrets_stay_out_of_the_log(self):
        player = Player(self.emulator, "device-one")
        player.xml("POST", "session.xml", {"credential[email]": "player@example.org",
                                           "credential[password]": PASSWORD, "udid": "device-one"}, signed=False)
        player.bootstrap()
        player.call("POST", "users_credentials.xml", {"credential[email]": "p2@example.org",
                                                      "credential[password]": "second secret",
                                                      "credential[password_confirmation]": "second secret"})
        player.call("POST", "push_notification_device_tokens.xml", {"device_token": "tok-123"})
        player.call("GET", "users/@me/activities.xml", {"name": "kept"})
        with open(os.path.join(self.dir.name, "requests.log"), encoding="utf-8") as f:
            text = f.read()
        for secret in (PASSWORD, "second secret", "tok-123", player.token, player.secret, urllib.parse.quote(PASSWORD)):
            self.assertNotIn(secret, text)
        self.assertIn("(hidden)", text)
        self.assertIn("kept", text, "other values stay")
        logged = [e for e in self.emulator.log() if e["path"] == "/session.xml"][0]
        self.assertIn(["credential[password]", "(hidden)"], logged["params"])
        self.assertIn("credential%5Bpassword%5D=%28hidden%29", logged["raw_form"])


class FirstStart(unittest.TestCase):
    def test_the_first_start_tells_of_its_new_settings_in_one_line(self):
        with tempfile.TemporaryDirectory() as folder:
            emulator = Emulator(folder, "--host-settings", os.path.join(folder, "kit.plist"))
            emulator.start()
            emulator.stop()
            lines = [l for l in emulator.err.splitlines() if "kit settings" in l]
            self.assertEqual(lines, ["emulator: wrote new kit settings to " + os.path.join(folder, "kit.plist")])
            emulator.start()
            emulator.stop()
            self.assertEqual([l for l in emulator.err.splitlines() if "kit settings" in l], lines,
                             "a second start changes nothing")


if __name__ == "__main__":
    unittest.main()
