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

# (methods, path pattern, fixture or a function of (request, match) giving one)
ROUTES = [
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
]

COMPILED = [(methods, re.compile(pattern), reply) for methods, pattern, reply in ROUTES]


def match(method, route):
    for methods, pattern, reply in COMPILED:
        if method in methods:
            m = pattern.fullmatch(route)
            if m:
                return m, reply
    return None


def reply_body(req, m, reply, read_fixture):
    name = reply(req, m) if callable(reply) else reply
    body = read_fixture(name)
    params = dict(req["query_decoded"] + req["form"])
    page = params.get("page", "1")
    if not page.isdigit():
        page = "1"
    first = urllib.parse.unquote(m.group(1)) if m.groups() else ""
    return body.replace("{page}", page).replace("{id}", re.sub(r"[^0-9A-Za-z_-]", "", first))
