"""Routes of the account pages: the accounts known for a device, the account forms and the
credential forms. The device's identifier picks how many accounts the device has: one that
contains "accounts-0" has none, "accounts-2" two, any other one (the emulated player)."""

import re


def device_users(req, m):
    udid = dict(req["query_decoded"] + req["form"]).get("udid", "")
    count = re.search(r"accounts-([0-9])", udid)
    if count and count.group(1) == "0":
        return "empty.xml"
    if count and count.group(1) == "2":
        return "account-device-users.xml"
    return "users.xml"


ROUTES = [
    (("GET",), r"users/for_device\.xml", device_users),
    (("POST",), r"users/update_name\.xml", "empty.xml"),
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
