"""Routes of the score, profile and challenge pages for the emulator (same form as service_routes).

The score pages of the leaderboard 9001 get sectioned replies of their own: the friends' page and
everyone's page for each time scope ("interval" 1 today, 7 this week, none all time), so that a page
showing one scope's scores can be told from one showing another's, and its scores near a place are
three, one of them without a location. Other boards keep the service areas' plain score page.
Profiles of the players 5000 to 5999 come in the profile page's sections, and the friends a
challenge can be sent to are three. The challenge types with the player's statistics are the
statistics alone, as the challenge list's types tab asks for them.
"""

PAGE_BOARD = "9001"
SCOPES = {None: "all", "1": "today", "7": "week"}


def _params(req):
    return dict(req["query_decoded"] + req["form"])


def _scores(req, m):
    params = _params(req)
    if params.get("leaderboard_id") != PAGE_BOARD:
        return "score-page.xml"
    if "geolocation" in params:
        return "compete-map-scores.xml"
    scope = SCOPES.get(params.get("interval"), "all")
    if params.get("friends_leaderboard") in ("true", "1", "yes"):
        return "compete-scores-friends-%s.xml" % scope
    return "compete-scores-%s.xml" % scope


def _users(req, m):
    # The friends a challenge can go to (a plain page of the people of interest, not the full
    # alphabetical list); any other user list is the service areas'.
    params = _params(req)
    if (params.get("scope") == "people-of-interest" and params.get("not_sectioned") == "yes"
            and "full_alphabetical_list" not in params):
        return "compete-challenge-friends.xml"
    # Other user lists: the social pages' own (followers, a search by name), else the service areas'.
    import page_routes_social
    return page_routes_social._users(req, m)


def _challenge_definitions(req, m):
    # The types tab asks for each type with the player's wins and losses; a plain list of types
    # is the service areas' own.
    if "challenge_definition_stats" in _params(req):
        return "compete-challenge-definition-stats.xml"
    return "challenge-definitions.xml"


ROUTES = [
    (("GET",), r"challenge_definitions\.xml", _challenge_definitions),
    (("GET",), r"users\.xml", _users),
    (("GET",), r"client_applications/@me/high_scores\.xml", _scores),
    (("GET",), r"profiles/(5[0-9]{3})/", "compete-profile.xml"),
]
