#!/usr/bin/python3
"""Signs the benchmark's requests with python3-oauthlib and prints its rate.

The requests are the same as the C++ benchmark's: request i has the caller parameters
user_id=i, text="hello world i", page=i%7, the five client information parameters, the consumer
"bench-key"/"bench-secret", the access token "bench-token"/"bench-token-secret", the timestamp
1300000000 and the nonce "00000000-0000-4000-8000-" followed by i in 12 decimal digits.

Output: "count N seconds S first SIGNATURE" (the signature of request 0, for a cross-check).
"""
import sys
import time
import urllib.parse

from oauthlib.oauth1 import Client

URL = "http://127.0.0.1:8080/api/users/@me/activities.xml"
INFO = [("info_client_application_version", "1.0"), ("info_client_application_bundle_id", "com.example.game"),
        ("info_client_vadozidor_version", "3072011"), ("info_client_device_locale", "en_US"), ("session_id", "0")]


def query(i):
    params = [("user_id", str(i)), ("text", "hello world %d" % i), ("page", str(i % 7))] + INFO
    return URL + "?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)


def main():
    count = int(sys.argv[1])
    clients = [Client("bench-key", client_secret="bench-secret", resource_owner_key="bench-token",
                      resource_owner_secret="bench-token-secret", signature_type="QUERY",
                      timestamp="1300000000", nonce="00000000-0000-4000-8000-%012d" % i) for i in range(count)]
    uris = [query(i) for i in range(count)]
    start = time.perf_counter()
    signed = [c.sign(u)[0] for c, u in zip(clients, uris)]
    seconds = time.perf_counter() - start
    first = urllib.parse.parse_qs(urllib.parse.urlsplit(signed[0]).query)["oauth_signature"][0]
    print("count %d seconds %.6f first %s" % (count, seconds, first))


if __name__ == "__main__":
    main()
