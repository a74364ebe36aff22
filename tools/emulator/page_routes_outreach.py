"""Routes of the pages that reach out (posts to social networks, invitations, contacts, the profile
picture, account settings).

A post to the social networks answers 430 with the reply file "outreach-post-denied.xml" while a
test has put one in the emulator's reply folder (--fixture-dir): the service then asks the kit for
posting rights (extended credentials) of the networks that file names.
With "outreach-post-rejected.xml" there instead, a post answers 422 with that file.

An invitation answers 422 with "outreach-invite-refused.xml" while that file is there.

The player's picture sources come from "outreach-profile-pictures.xml". An uploaded picture is kept
as "outreach-uploaded-picture.jpg" in the test's reply folder (when there is one), for a test to
read it back with a decoder of its own.

A change of a setting answers 422 with "outreach-setting-refused.xml" while that file is there.
"""

POST_DENIED = "outreach-post-denied.xml"
POST_REJECTED = "outreach-post-rejected.xml"


def social_post(req, m):
    exists = req.get("fixture_exists")
    if exists is not None and exists(POST_DENIED):
        return 430, POST_DENIED
    if exists is not None and exists(POST_REJECTED):
        return 422, POST_REJECTED
    return "empty.xml"


SETTING_REFUSED = "outreach-setting-refused.xml"


def setting_change(req, m):
    exists = req.get("fixture_exists")
    if exists is not None and exists(SETTING_REFUSED):
        return 422, SETTING_REFUSED
    return "settings.xml"


INVITE_REFUSED = "outreach-invite-refused.xml"


def invitation(req, m):
    exists = req.get("fixture_exists")
    if exists is not None and exists(INVITE_REFUSED):
        return 422, INVITE_REFUSED
    return "invites.xml"


def picture_upload(req, m):
    folder = req.get("fixture_dir")
    if folder:
        import os
        files = {n: d for n, _, _, d in req["files"]}
        path = os.path.join(folder, "outreach-uploaded-picture.jpg")
        if "uploaded_profile_picture" in files:
            with open(path + ".tmp", "wb") as f:
                f.write(files["uploaded_profile_picture"])
            os.replace(path + ".tmp", path)
        elif os.path.exists(path):
            os.remove(path)
    return "empty.xml"


ROUTES = [
    (("GET",), r"profile_picture", "outreach-profile-pictures.xml"),
    (("POST",), r"profile_picture/refresh", "empty.xml"),
    (("POST",), r"profile_picture/select/http_basic", picture_upload),
    (("POST",), r"profile_picture/select/[^/]+", "empty.xml"),
    (("POST",), r"invites\.xml", invitation),
    # Disconnecting a linked credential changes the account: POST, never a GET.
    (("POST",), r"users_credentials/remove\.xml", "empty.xml"),
    (("POST",), r"users/@me/settings\.xml", setting_change),
    (("POST",), r"notifications\.xml", social_post),
]
