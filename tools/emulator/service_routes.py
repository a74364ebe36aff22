"""Routes of the kit's service areas (score queries, challenges, the social areas, profiles and
settings) for the emulator: each is a method, a path pattern under base_path and a reply fixture,
and needs the player's access token. A reply may be a template: "{page}" is the request's "page"
parameter (1 when absent) and "{id}" the first group of the path pattern.

The score range route answers pages 1 to RANGE_PAGES with scores and every later page empty, so
that paging through ranges reaches its end.
"""

import re
import urllib.parse

RANGE_PAGES = 3

# (methods, path pattern, fixture or a function of (request, match) giving one[, "signed"]):
# routes marked "signed" take any signed request (the kit sends them without the player's token),
# routes marked "unsigned" take only requests that carry no signature at all (no "oauth_" parameter,
# no Authorization header), the others need the access token.
ROUTES = [
    # Forgetting an account on the device: POST or DELETE with the player's token, never a GET.
    (("POST", "DELETE"), r"users/remove_from_device\.xml", "empty.xml"),
    (("GET",), r"client_applications/@me/high_scores\.xml", "score-page.xml"),
    (("GET",), r"leaderboards/([^/]+)/high_scores/range/(-?[0-9]+)/(-?[0-9]+)/([0-9]+)/([0-9]+)\.xml",
     lambda req, m: "score-range.xml" if int(m.group(4)) <= RANGE_PAGES else "empty.xml"),
    (("POST",), r"high_scores/([^/]+)/invalidate_blob\.xml", "empty.xml"),
    # challenges
    (("POST",), r"challenges\.xml", "challenge-created.xml"),
    (("GET",), r"challenges\.xml", "challenges.xml"),
    (("POST",), r"challenges_users/([^/]+)/update\.xml", "challenge-user.xml"),
    (("GET",), r"challenges_users/([^/]+)\.xml", "challenge-user.xml"),
    (("GET",), r"challenges_users\.xml", "challenge-users.xml"),
    (("GET",), r"challenge_definitions\.xml", "challenge-definitions.xml"),
    (("GET",), r"challenge_definitions/([^/]+)\.xml", "challenge-definition.xml"),
    # chat
    (("GET",), r"chat_room_definitions\.xml", "chat-room-definitions.xml"),
    (("GET",), r"chat_room_instances\.xml", "chat-room-instances.xml"),
    (("GET",), r"chat_room_instances/(join|show)", "chat-room-instance.xml"),
    # forums, announcements, conversations, subscriptions
    (("GET",), r"client_applications/([^/]+)/forums\.xml", "forum-topics.xml"),
    (("GET",), r"client_applications/([^/]+)/forums/announcements\.xml", "announcements.xml", "signed"),
    (("GET", "POST"), r"topics/([^/]+)/discussions\.xml", "forum-threads.xml"),
    (("GET",), r"discussions/([^/]+)/posts\.xml", "forum-posts.xml", "signed"),
    (("POST",), r"discussions/([^/]+)/posts\.xml", "forum-posts.xml"),
    (("POST",), r"discussions/([^/]+)/(subscribe|unsubscribe|delete)\.xml", "empty.xml"),
    (("POST",), r"discussions\.xml", "conversation.xml"),
    (("GET",), r"subscriptions\.xml", "subscriptions.xml"),
    # invitations and abuse reports
    (("GET",), r"invite_definitions/primary", "invite-definition.xml"),
    (("GET",), r"invite_definitions/([^/]+)\.xml", "invite-definition.xml"),
    (("GET", "POST"), r"invites\.xml", "invites.xml"),
    (("PUT",), r"invites/([^/]+)/ignore", "empty.xml"),
    (("POST",), r"users/([^/]+)/abuse_flags\.xml", "empty.xml"),
    # users: a full alphabetical friends list comes in sections (an "Online Now" one first) unless it
    # asks for none; ids from 999000 up name users the service does not know (an empty page)
    (("GET",), r"users\.xml", lambda req, m: users_list(req)),
    (("GET",), r"users/(999[0-9]{3,})/", "empty.xml"),
    # games, discovery and profiles
    (("GET",), r"client_applications/([^/]+)/application_descriptions\.xml", "application-description.xml"),
    (("GET",), r"apps\.xml", "played-games.xml"),
    (("GET",), r"apps/([^/]+)\.xml", lambda req, m: game_record(req)),
    (("GET",), r"profiles/([^/]+)/list_games", "played-games.xml"),
    (("GET",), r"client_applications/([^/]+)/users/review\.xml", "player-review.xml"),
    (("POST",), r"client_applications/([^/]+)/users/review\.xml", "player-review.xml"),
    (("GET",), r"client_applications/([^/]+)/users/([^/]+)\.xml", "player-review.xml"),
    (("DELETE",), r"profile/games/([^/]+)", "empty.xml"),
    (("GET",), r"client_application_users/fan_club", "empty.xml"),
    (("GET",), r"game_discovery_categories(/[^/]+\.xml)?", "discovery-page.xml", "signed"),
    (("GET",), r"profiles/([^/]+)/", "played-games.xml"),
    (("GET",), r"profiles/([^/]+)/gamerscore", "gamerscore.xml"),
    (("GET",), r"profiles/viewed_own", "empty.xml"),
    # credentials and settings
    (("GET",), r"users_credentials(/import_friends)?", "credentials.xml"),
    (("GET",), r"profile_picture", "credentials.xml"),
    (("POST",), r"profile_picture/(refresh|select/[^/]+)", "credentials.xml"),
    (("GET", "POST"), r"users/@me/settings\.xml", "settings.xml"),
    (("GET",), r"users/@me/settings/([^/]+)\.xml", "settings.xml"),
    (("GET", "POST", "DELETE"), r"client_applications/([^/]+)/news_letter_subscription\.xml",
     "newsletter.xml"),
    # social notifications, tickers, push tokens
    (("POST",), r"notifications\.xml", "empty.xml"),
    (("GET",), r"client_applications/([^/]+)/notification_images/show\.xml", "image-url.xml"),
    (("GET",), r"tickers\.xml", "tickers.xml"),
    (("POST",), r"push_notification_device_tokens\.xml", "empty.xml"),
]

# The routes that the kit's pages add, one module per page area (page_routes_<area>.py beside this
# file, each with a ROUTES list of the same form), put before the service areas' own routes.
def _page_routes():
    import importlib
    routes = []
    for area in ("webui", "account", "dashboard", "compete", "social", "outreach"):
        try:
            module = importlib.import_module("page_routes_" + area)
        except ModuleNotFoundError as e:
            if e.name != "page_routes_" + area:
                raise
            continue
        routes += module.ROUTES
    return routes


import social
import user_settings
import web_pages

ROUTES = social.ROUTES + user_settings.ROUTES + _page_routes() + web_pages.ROUTES + ROUTES

COMPILED = [(r[0], re.compile(r[1]), r[2], (r[3] if len(r) > 3 else "access")) for r in ROUTES]


def game_record(req):
    """A game's profile record, with the two players' standing when another player is compared;
    without "game_profile_page_info" the game as a played game."""
    params = dict(req["query_decoded"] + req["form"])
    if params.get("game_profile_page_info") != "true":
        return "played-games.xml"
    if params.get("compared_user_id"):
        return "game-profile-comparison.xml"
    return "game-profile-info.xml"


def users_list(req):
    params = dict(req["query_decoded"] + req["form"])
    # Who plays a game, a page at a time (the whole list of a game's friends is users).
    if (params.get("scope") == "people-of-interest" and params.get("with_client_application")
            and params.get("full_alphabetical_list") != "true"):
        return "game-players.xml"
    if params.get("full_alphabetical_list") == "true" and params.get("not_sectioned") != "yes":
        return "friends-sections.xml"
    return "users.xml"


def match(method, route):
    """(match, reply, who may call) of the first route of the method and path, or None."""
    found = matches(method, route)
    return found[0] if found else None


def matches(method, route):
    """Every route of the method and path, in order, as (match, reply, who may call): a reply
    function that answers None leaves the request to the next one."""
    found = []
    for methods, pattern, reply, access in COMPILED:
        if method in methods:
            m = pattern.fullmatch(route)
            if m:
                found.append((m, reply, access))
    return found


def reply_body(req, m, reply, read_fixture):
    return status_and_body(req, m, reply, read_fixture)[1]


class Body(str):
    """A reply function's answer that is the reply body itself rather than a fixture's name."""


class Page(Body):
    """A reply body that is an HTML page."""


class Append:
    """A fixture's reply with more elements at the end of its "resources"."""

    def __init__(self, fixture, elements):
        self.fixture = fixture
        self.elements = elements


def status_and_body(req, m, reply, read_fixture):
    """(status, body): a reply function may answer (status, fixture) for a status other than 200,
    a Body instead of a fixture's name, an Append, or None (not its request: None here too)."""
    name = reply(req, m) if callable(reply) else reply
    if name is None:
        return None
    status = 200
    if isinstance(name, tuple):
        status, name = name
    if isinstance(name, Page):
        return status, name
    if isinstance(name, Append):
        fixed = read_fixture(name.fixture)
        at = fixed.rfind("</resources>")
        body = fixed[:at] + name.elements + fixed[at:] if at >= 0 else fixed
    else:
        body = name if isinstance(name, Body) else read_fixture(name)
    params = dict(req["query_decoded"] + req["form"])
    page = params.get("page", "1")
    if not page.isdigit():
        page = "1"
    first = urllib.parse.unquote(m.group(1) or "") if m.groups() else ""
    return status, body.replace("{page}", page).replace("{id}", re.sub(r"[^0-9A-Za-z_-]", "", first))
