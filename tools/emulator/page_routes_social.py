"""Routes of the social list pages: the player's pending friends (followers the player does not
follow back, one page at a time), the search for users by name (a name starting with "zz"
matches nobody), the chat room's message form and a game's forum topics, which end with the
topic without an id that stands for the chat rooms. Every other users.xml request is answered as
the service areas answer it.
"""


def _users(req, m):
    params = dict(req["query_decoded"] + req["form"])
    if params.get("scope") == "followers":
        return "social-followers.xml"
    if "name" in params and "scope" not in params:
        name = params["name"]
        return "empty.xml" if not name or name.lower().startswith("zz") else "social-found-users.xml"
    import service_routes
    return service_routes.users_list(req)


ROUTES = [
    (("GET",), r"users\.xml", _users),
    (("POST",), r"chat_messages\.xml", "empty.xml"),
    (("GET",), r"client_applications/([^/]+)/forums\.xml", "forum-topics-chat.xml"),
]
