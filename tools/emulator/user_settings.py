"""The player's settings, kept per account in the emulator's store: a change (POST
users/@me/settings.xml with "user_setting[id]" or "user_setting[key]" and "user_setting[value]")
is kept, and the settings page (GET users/@me/settings.xml, the change's own reply) is the
fixture's with the player's kept values in place. A change that a test has the service refuse
(page_routes_outreach.py) is left to that route and kept nowhere."""

import re

import service_routes

REFUSED = "outreach-setting-refused.xml"
SETTING = re.compile(r"<user_setting>(.*?)</user_setting>", re.S)


def _kept(req):
    return req["store"].table("settings")


def _with_values(req, text, me):
    kept = _kept(req)

    def apply(m):
        inner = m.group(1)
        ident = re.search(r"<id>([^<]*)</id>", inner)
        key = re.search(r"<key>([^<]*)</key>", inner)
        value = None
        for name in ([ident.group(1)] if ident else []) + (["key:" + key.group(1)] if key else []):
            value = kept.get("%s/%s" % (me, name), value)
        if value is None:
            return m.group(0)
        return "<user_setting>%s</user_setting>" % re.sub(r"<value>[^<]*</value>", "<value>%s</value>" % value, inner)
    return SETTING.sub(apply, text)


def settings(req, m):
    me = req["account"]["id"] if req.get("account") else None
    if me is None:
        return None
    if req["method"] == "POST":
        exists = req.get("fixture_exists")
        if exists is not None and exists(REFUSED):
            return None
        params = dict(req["query_decoded"] + req["form"])
        value = params.get("user_setting[value]")
        name = params.get("user_setting[id]") or ("key:" + params["user_setting[key]"]
                                                 if params.get("user_setting[key]") else None)
        if value is None or name is None:
            return None
        value = "true" if value in ("1", "true", "yes") else "false" if value in ("0", "false", "no") else value
        _kept(req)["%s/%s" % (me, name)] = value
    return service_routes.Body(_with_values(req, req["read_fixture"]("settings.xml"), me))


ROUTES = [
    (("GET", "POST"), r"users/@me/settings\.xml", settings),
]
