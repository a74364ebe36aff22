"""What players do with each other, kept per account in the emulator's store: friends (who follows
whom), conversations and their messages, forum threads and posts, chat rooms and their lines.

  users/ID/following.xml   POST: the player follows the account ID (a friend request until ID
                           follows back); DELETE: stops following it, or with "follower" removes
                           ID as the player's follower
  users.xml                "scope=followers": the player's pending friends (accounts that follow
                           the player, not followed back); "name=X": the accounts whose name holds
                           X; any other list: the accounts the player follows, online or not
  discussions.xml          POST "discussion[other_user_id]": the conversation of the two players
  discussions/ID/posts.xml POST "post[body]": a message in a conversation, a post in a thread;
                           GET: the conversation's messages, the thread's posts
  subscriptions.xml        the player's conversations (the inbox), the newest first
  topics/ID/discussions.xml POST: a new thread with its first post; GET: the topic's threads
  chat_room_instances/join "chat_room_instance_id": the player is now in that room
  chat_messages.xml        POST "chat_message[message]": a line in the player's room, which every
                           player in the room gets from their next poll (users/@me/activities.xml)

Where the player has no such data with a real player yet (a test's emulated player alone), each
route answers as before, from the fixtures: a route function answers None to leave the request to
the routes after it. Forum threads and posts of the fixtures get the players' own after theirs.
"""

import os
import time
from xml.sax.saxutils import escape

import accounts
import service_routes

XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
FIRST_CONVERSATION = 6000
FIRST_THREAD = 3000
FIRST_POST = 90000
# Above the fixtures' chat lines, which a player polling before anyone spoke has seen.
FIRST_LINE = 1000
# The fixtures' players who have no account: a player can still start a conversation with them (from
# their profile or a friends list) and write to it, as with anyone the service knows.
FIXTURE_PLAYERS = {"77": "Second Player", "78": "Third Player", "31": "Alpha Player"}


def now_text():
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


def _params(req):
    return dict(req["query_decoded"] + req["form"])


def _me(req):
    account = req.get("account")
    return account["id"] if account else None


def _test_replies(req, name):
    """Whether a test gave the emulator its own reply file of that name, which then answers."""
    own = req.get("fixture_dir")
    return bool(own) and os.path.isfile(os.path.join(own, name))


def _resources(items):
    return service_routes.Body(XML_HEAD + "<resources>%s</resources>\n" % "".join(items))


class Social:
    def __init__(self, store, accounts, is_online):
        self.store = store
        self.accounts = accounts
        self.is_online = is_online  # account id -> whether the player is online (presence)
        self.follows = store.table("follows")              # "A>B" -> {"from": A, "to": B, "at"}
        self.befriending = store.table("befriending")      # account id -> true once it followed or was followed
        self.conversations = store.table("conversations")  # id -> {"id", "users": [A, B], "subject", "updated_at"}
        self.threads = store.table("threads")              # id -> {"id", "topic", "subject", "user", "updated_at"}
        self.posts = store.table("posts")                  # id -> {"id", "discussion", "user", "body", "created_at"}
        self.rooms = store.table("chat-rooms")             # account id -> the room it joined
        self.lines = store.table("chat-lines")             # id -> {"id", "room", "user", "message", "date"}

    # ---- friends

    def following(self, who):
        return [f["to"] for f in self.follows.values() if f["from"] == who]

    def followers(self, who):
        return [f["from"] for f in self.follows.values() if f["to"] == who]

    def has_friends_data(self, who):
        """Whether the player has had to do with other players' friendship (even one since undone):
        their lists are then the players' own, empty or not."""
        return who in self.befriending

    def befriended(self, *who):
        for account_id in who:
            self.befriending[account_id] = True

    def user_xml(self, account_id, me=None):
        account = self.accounts.get(account_id) or {
            "id": account_id, "name": FIXTURE_PLAYERS.get(account_id, "Player " + account_id)}
        fields = "<id>%s</id><name>%s</name><online>%s</online>" % (
            escape(account["id"]), escape(account["name"]), "true" if self.is_online(account["id"]) else "false")
        if me is not None:
            fields += "<following_local_user>%s</following_local_user><followed_by_local_user>%s" \
                      "</followed_by_local_user>" % (
                          "true" if ("%s>%s" % (account_id, me)) in self.follows else "false",
                          "true" if ("%s>%s" % (me, account_id)) in self.follows else "false")
        return "<user>%s</user>" % fields

    # ---- conversations, threads and posts

    def conversation_between(self, a, b):
        for c in self.conversations.values():
            if sorted(c["users"]) == sorted([a, b]):
                return c
        return None

    def conversations_of(self, who):
        mine = [c for c in self.conversations.values() if who in c["users"]]
        return sorted(mine, key=lambda c: c["updated_at"], reverse=True)

    def posts_of(self, discussion):
        return [p for p in self.posts.values() if p["discussion"] == discussion]

    def post_xml(self, post, conversation):
        return ("<post><id>%s</id><body>%s</body>%s<created_at>%s</created_at><discussion_id>%s</discussion_id>"
                "<is_discussion_conversation>%s</is_discussion_conversation></post>"
                % (post["id"], escape(post["body"]), self.user_xml(post["user"]), post["created_at"],
                   escape(post["discussion"]), "true" if conversation else "false"))

    def conversation_xml(self, c, me):
        other = [u for u in c["users"] if u != me] or [me]
        return ("<conversation><id>%s</id><subject>%s</subject><updated_at>%s</updated_at>"
                "<posts_count>%d</posts_count>%s<other_user>%s</other_user></conversation>"
                % (c["id"], escape(c["subject"]), c["updated_at"], len(self.posts_of(c["id"])),
                   self.user_xml(me), self.user_xml(other[0])[len("<user>"):-len("</user>")]))

    def thread_xml(self, t):
        return ("<discussion><id>%s</id><subject>%s</subject>%s<updated_at>%s</updated_at><locked>false</locked>"
                "<posts_count>%d</posts_count><sticky>false</sticky></discussion>"
                % (t["id"], escape(t["subject"]), self.user_xml(t["user"]), t["updated_at"],
                   len(self.posts_of(t["id"]))))

    def add_post(self, discussion, who, body):
        number = self.store.next_number("posts", FIRST_POST)
        post = {"id": str(number), "discussion": discussion, "user": who, "body": body, "created_at": now_text()}
        self.posts[post["id"]] = post
        return post

    # ---- chat

    def line_xml(self, line):
        return ("<chat_message><id>%s</id><message>%s</message><date>%s</date>%s</chat_message>"
                % (line["id"], escape(line["message"]), line["date"], self.user_xml(line["user"])))

    def room_has_lines(self, who):
        room = self.rooms.get(who)
        return room is not None and any(l["room"] == room for l in self.lines.values())

    def lines_since(self, who, last_seen):
        room = self.rooms.get(who)
        if room is None:
            return None
        return [l for l in self.lines.values() if l["room"] == room and int(l["id"]) > last_seen]


def _social(req):
    return req["social"]


# ---- route functions: (request, match) -> a reply, or None for the routes after this one

def follow(req, m):
    social, me, other = _social(req), _me(req), m.group(1)
    if me is None or other == me or social.accounts.get(other) is None:
        return None
    key = "%s>%s" % (me, other)
    social.befriended(me, other)
    if req["method"] == "POST":
        social.follows[key] = {"from": me, "to": other, "at": now_text()}
    elif "follower" in _params(req):
        # The account of the path stops following the player (a pending friend turned away).
        del social.follows["%s>%s" % (other, me)]
    else:
        del social.follows[key]
    return _resources([social.user_xml(other, me)])


def users(req, m):
    social, me = _social(req), _me(req)
    if me is None:
        return None
    params = _params(req)
    if params.get("scope") == "followers":
        followed = set(social.following(me))
        pending = [f for f in social.followers(me) if f not in followed]
        return _resources([social.user_xml(u, me) for u in pending]) if social.has_friends_data(me) else None
    if "name" in params and "scope" not in params:
        wanted = params["name"].strip().lower()
        found = [a["id"] for a in social.accounts.all() if wanted and a["id"] != me and wanted in a["name"].lower()]
        return _resources([social.user_xml(u, me) for u in found]) if found else None
    who = params.get("user_id") or me
    if who == "me":
        who = me
    if not social.has_friends_data(who):
        return None
    friends = social.following(who)
    if (params.get("scope") == "people-of-interest" and params.get("with_client_application")
            and params.get("full_alphabetical_list") != "true"):
        # Who plays a game (a page of them): each friend as a player of that game.
        app = escape(params["with_client_application"])
        return _resources(["<game_player><app_id>%s</app_id>%s</game_player>" % (app, social.user_xml(u, me))
                           for u in friends])
    items = [social.user_xml(u, me) for u in friends]
    if params.get("full_alphabetical_list") == "true" and params.get("not_sectioned") != "yes":
        online = [social.user_xml(u, me) for u in friends if social.is_online(u)]

        def section(name, ident, rows):
            return ("<resource_section><name>%s</name><identifier>%s</identifier><resources>%s</resources>"
                    "</resource_section>" % (name, ident, "".join(rows)))
        return service_routes.Body(XML_HEAD + "<resource_sections>%s%s</resource_sections>\n"
                                   % (section("Online Now", "online_now", online), section("Friends", "friends", items)))
    return _resources(items)


def start_conversation(req, m):
    social, me = _social(req), _me(req)
    other = _params(req).get("discussion[other_user_id]")
    if me is None or not other or other == me:
        return None
    if social.accounts.get(other) is None and (other not in FIXTURE_PLAYERS or _test_replies(req, "conversation.xml")):
        return None
    with social.store.lock:
        c = social.conversation_between(me, other)
        if c is None:
            number = social.store.next_number("conversations", FIRST_CONVERSATION)
            c = {"id": str(number), "users": [me, other], "subject": _params(req).get("discussion[subject]") or "Messages",
                 "updated_at": now_text()}
            social.conversations[c["id"]] = c
    return _resources([social.conversation_xml(c, me)])


def post(req, m):
    social, me, discussion = _social(req), _me(req), m.group(1)
    body = _params(req).get("post[body]")
    if me is None or body is None:
        return None
    c = social.conversations.get(discussion)
    if c is not None:
        if me not in c["users"]:
            return 403, "empty.xml"
        c["updated_at"] = now_text()
        social.conversations[discussion] = c
    thread = social.threads.get(discussion)
    if thread is not None:
        thread["updated_at"] = now_text()
        social.threads[discussion] = thread
    kept = social.add_post(discussion, me, body)
    return 201, _resources([social.post_xml(kept, c is not None)])


def posts(req, m):
    social, me, discussion = _social(req), _me(req), m.group(1)
    c = social.conversations.get(discussion)
    if c is not None:
        if me not in c["users"]:
            return 403, "empty.xml"
        return _resources([social.post_xml(p, True) for p in social.posts_of(discussion)])
    kept = social.posts_of(discussion)
    if not kept:
        return None
    if social.threads.get(discussion) is not None:
        return _resources([social.post_xml(p, False) for p in kept])
    # A thread of the fixtures: its posts, then the players' own.
    return service_routes.Append("forum-posts.xml", "".join(social.post_xml(p, False) for p in kept))


def inbox(req, m):
    social, me = _social(req), _me(req)
    mine = social.conversations_of(me) if me else []
    if not mine:
        return None
    items = []
    for c in mine:
        other = [u for u in c["users"] if u != me] or [me]
        last = social.posts_of(c["id"])
        items.append("<subscription><id>%s</id><discussion_id>%s</discussion_id><summary>%s</summary>"
                     "<title>%s</title><updated_at>%s</updated_at><unread_count>0</unread_count><locked>false</locked>"
                     "<discussion_type>Conversation</discussion_type>%s<conversation><id>%s</id><subject>%s</subject>"
                     "</conversation></subscription>"
                     % (c["id"], c["id"], escape(last[-1]["body"] if last else ""), escape(c["subject"]),
                        c["updated_at"], social.user_xml(other[0]), c["id"], escape(c["subject"])))
    return _resources(items)


def threads(req, m):
    social, me, topic = _social(req), _me(req), m.group(1)
    params = _params(req)
    if req["method"] == "POST":
        subject, body = params.get("discussion[subject]"), params.get("discussion[body]")
        if me is None or not subject:
            return None
        number = social.store.next_number("threads", FIRST_THREAD)
        t = {"id": str(number), "topic": topic, "subject": subject, "user": me, "updated_at": now_text()}
        social.threads[t["id"]] = t
        if body:
            social.add_post(t["id"], me, body)
        return 201, _resources([social.thread_xml(t)])
    own = [t for t in social.threads.values() if t["topic"] == topic]
    if not own:
        return None
    return service_routes.Append("forum-threads.xml", "".join(social.thread_xml(t) for t in own))


def join_room(req, m):
    social, me = _social(req), _me(req)
    room = _params(req).get("chat_room_instance_id")
    if me is not None and m.group(1) == "join" and room:
        social.rooms[me] = room
    return None


def chat_line(req, m):
    social, me = _social(req), _me(req)
    text = _params(req).get("chat_message[message]")
    room = social.rooms.get(me) if me else None
    if room is None or text is None:
        return None
    number = social.store.next_number("chat-lines", FIRST_LINE)
    social.lines[str(number)] = {"id": str(number), "room": room, "user": me, "message": text, "date": now_text()}
    return "empty.xml"


def user_page(req, m):
    """Another player's own user (the fixture's player and users the emulator does not know: the
    fixtures)."""
    social, who = _social(req), m.group(1)
    if who == accounts.FIXTURE_PLAYER or social.accounts.get(who) is None:
        return None
    return _resources([social.user_xml(who, _me(req))])


def forum_topics(req, m):
    """The game's forums and, as a topic without an id, its chat rooms (the page's way into them)."""
    return service_routes.Append("forum-topics.xml", "<topic><name>Chat Rooms</name></topic>")


ROUTES = [
    (("POST", "DELETE"), r"users/([^/]+)/following\.xml", follow),
    (("GET",), r"users/([0-9]+)/", user_page),
    (("GET",), r"client_applications/([^/]+)/forums\.xml", forum_topics),
    (("GET",), r"users\.xml", users),
    (("POST",), r"discussions\.xml", start_conversation),
    (("POST",), r"discussions/([^/]+)/posts\.xml", post),
    (("GET",), r"discussions/([^/]+)/posts\.xml", posts, "signed"),
    (("GET",), r"subscriptions\.xml", inbox),
    (("GET", "POST"), r"topics/([^/]+)/discussions\.xml", threads),
    (("GET",), r"chat_room_instances/(join|show)", join_room),
    (("POST",), r"chat_messages\.xml", chat_line),
]
