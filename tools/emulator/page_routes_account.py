"""Routes of the account pages: the accounts known for a device, the account forms and the
credential forms. The device's identifier picks how many accounts the device has: one that
contains "accounts-0" has none, "accounts-2" two, any other one (the emulated player) unless the
emulator made accounts for it (accounts.py) or runs with fresh devices (then it has none)."""

import re
from xml.sax.saxutils import escape

import service_routes


def device_users(req, m):
    udid = dict(req["query_decoded"] + req["form"]).get("udid", "")
    made = req["accounts"].for_device(udid)
    if made is not None:
        return service_routes.Body(made)
    count = re.search(r"accounts-([0-9])", udid)
    if count and count.group(1) == "0":
        return "empty.xml"
    if count and count.group(1) == "2":
        return "account-device-users.xml"
    if req["accounts"].fresh_devices:
        return "empty.xml"
    return "users.xml"


def update_name(req, m):
    """A new name for the account of the player's token."""
    name = dict(req["query_decoded"] + req["form"]).get("user[name]")
    if name is not None and req.get("account"):
        req["accounts"].rename(req["account"]["id"], name)
    return "empty.xml"


def form_errors(*reasons):
    """A 422 reply listing form errors ("base" ones: shown as they are), as the service refuses a form."""
    errors = "".join("<error><field>%s</field><reason>%s</reason></error>" % (escape(f), escape(r))
                     for f, r in reasons)
    return 422, service_routes.Body('<?xml version="1.0" encoding="UTF-8"?>\n<errors>%s</errors>\n' % errors)


WRONG_LOGIN = "The e-mail address or the password is not right."


def session_login(req, m):
    """A log-in with an e-mail address and a password: refused unless the password is the account's;
    the device is then bound to the account, whose player its next bootstrap logs in. A log-in by a
    social network's credential (or a form without credentials) names no account of the emulator's
    and is taken as it comes."""
    params = dict(req["query_decoded"] + req["form"])
    if params.get("credential_type", "http_basic") != "http_basic" or not (
            "credential[email]" in params or "credential[password]" in params):
        return "empty.xml"
    account = req["accounts"].log_in_with_password(params.get("credential[email]"), params.get("credential[password]"))
    if account is None:
        return form_errors(("base", WRONG_LOGIN))
    req["accounts"].bind(params.get("udid", ""), account["id"])
    return "empty.xml"


def secure_account(req, m):
    """An e-mail address and password for the token's account (other credentials: taken as they come)."""
    params = dict(req["query_decoded"] + req["form"])
    if params.get("credential_type", "http_basic") != "http_basic" or not req.get("account"):
        return "empty.xml"
    email = (params.get("credential[email]") or "").strip()
    password = params.get("credential[password]") or ""
    if "@" not in email:
        return form_errors(("email", "is invalid"))
    if not password:
        return form_errors(("password", "can't be blank"))
    if "credential[password_confirmation]" in params and params["credential[password_confirmation]"] != password:
        return form_errors(("password", "doesn't match the confirmation"))
    if not req["accounts"].set_password(req["account"]["id"], email, password):
        return form_errors(("email", "is already taken"))
    return "empty.xml"


ROUTES = [
    # Asked before the device has an account (a new player has no token yet): any signed request.
    (("GET",), r"users/for_device\.xml", device_users, "signed"),
    (("POST",), r"users/update_name\.xml", update_name),
    # Log-ins into an account: the kit's server binds the device to the account it names. They carry
    # a password (or a network's session) and are sent unsigned, over TLS.
    (("POST",), r"session\.xml", session_login, "unsigned"),
    (("POST",), r"users_credentials\.xml", secure_account),
    (("POST",), r"extended_credentials\.xml", "empty.xml"),
    (("POST",), r"http_basic_credentials/update_email\.xml", "empty.xml"),
    (("POST",), r"http_basic_credentials/update_password\.xml", "account-password-changed.xml"),
    (("GET",), r"http_basic_credentials/([^/]+)\.xml", "http-basic-credential.xml"),
    (("POST",), r"support/do_pw_reset\.xml", "empty.xml"),
]
