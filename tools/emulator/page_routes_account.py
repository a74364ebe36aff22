"""Routes of the account pages: the accounts known for a device, the account forms and the
credential forms. The device's identifier picks how many accounts the device has: one that
contains "accounts-0" has none, "accounts-2" two, any other one (the emulated player) unless the
emulator made accounts for it (accounts.py) or runs with fresh devices (then it has none)."""

import re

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
    """A new name for the account the emulator made for this player (other players: nothing kept)."""
    name = dict(req["query_decoded"] + req["form"]).get("user[name]")
    if name is not None:
        req["accounts"].rename(req["token"], name)
    return "empty.xml"


ROUTES = [
    # Asked before the device has an account (a new player has no token yet): any signed request.
    (("GET",), r"users/for_device\.xml", device_users, "signed"),
    (("POST",), r"users/update_name\.xml", update_name),
    # Log-ins into an account: the kit's server binds the device to the account it names. They carry
    # a password (or a network's session) and are sent unsigned, over TLS.
    (("POST",), r"session\.xml", "empty.xml", "unsigned"),
    (("POST",), r"users_credentials\.xml", "empty.xml"),
    (("POST",), r"extended_credentials\.xml", "empty.xml"),
    (("POST",), r"http_basic_credentials/update_email\.xml", "empty.xml"),
    (("POST",), r"http_basic_credentials/update_password\.xml", "account-password-changed.xml"),
    (("GET",), r"http_basic_credentials/([^/]+)\.xml", "http-basic-credential.xml"),
    (("POST",), r"support/do_pw_reset\.xml", "empty.xml"),
]
