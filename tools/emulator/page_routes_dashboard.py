"""Routes of the dashboard's pages for the emulator (same form as service_routes).

A player's favourite mark and review of a game are kept while the emulator runs, per access token
and game: a player has not made a game a favourite until the favourite page has said so, and the
page then reads back what it sent.
"""

import threading
from xml.sax.saxutils import escape

import service_routes

_reviews = {}
_lock = threading.Lock()


def _params(req):
    return dict(req["query_decoded"] + req["form"])


def review_sent(req, m):
    params = _params(req)
    favorite = params.get("client_application_user[favorite]") in ("true", "1")
    review = params.get("client_application_user[review]")
    with _lock:
        key = (req.get("token"), m.group(1))
        kept = _reviews.get(key, (False, None))
        _reviews[key] = (favorite, review if review is not None else kept[1])
    return "empty.xml"


def review_read(req, m):
    with _lock:
        favorite, review = _reviews.get((req.get("token"), m.group(1)), (False, None))
    if not favorite and review is None:
        return "empty.xml"
    body = "<client_application_user><favorite>%s</favorite>" % ("true" if favorite else "false")
    if review is not None:
        body += "<review>%s</review>" % escape(review)
    return service_routes.Body('<?xml version="1.0" encoding="UTF-8"?>\n<resources>%s</resources>\n' % body)


ROUTES = [
    (("POST",), r"client_applications/([^/]+)/users/review\.xml", review_sent),
    (("GET",), r"client_applications/([^/]+)/users/([^/]+)\.xml", review_read),
]
