"""The small web pages of the service that the kit's page views load (signed GETs with the player's
token): help, a game's description, a news item of the game discovery, the developer's featured
games and an invitation's page. Each is a plain HTML page naming what it shows, so that a page
view ends its loading and shows something instead of waiting for a page that never comes."""

import html

import service_routes

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>%(title)s</title>
<style>body{font-family:sans-serif;margin:12px;color:#222}h1{font-size:20px}</style></head>
<body><h1>%(title)s</h1><p>%(text)s</p></body></html>
"""


def page(title, text):
    return service_routes.Page(PAGE % {"title": html.escape(title), "text": html.escape(text)})


def help_page(req, m):
    return page("Help", "Questions about Brinedash and VadoZidor are answered here by the service.")


def featured_games(req, m):
    return page("More Games", "The developer's other games are listed here by the service.")


def game_description(req, m):
    return page("Game Info", "The description of the game %s as its developer wrote it." % m.group(1))


def news_item(req, m):
    return page("News", "The news item %s of the game discovery." % m.group(1))


def invitation(req, m):
    return page("Invitation", "The invitation %s: a friend asks you to play." % m.group(1))


ROUTES = [
    (("GET",), r"help\.iphone", help_page),
    (("GET",), r"featured_apps_by_dev\.iphone", featured_games),
    (("GET",), r"client_applications/([^/]+)/application_descriptions\.iphone", game_description),
    (("GET",), r"game_discovery_news_items/([^/]+)\.iphone", news_item),
    (("GET",), r"client_webviews/invites/([^/]+)", invitation),
]
