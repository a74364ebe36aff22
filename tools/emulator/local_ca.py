"""The emulator's own certificate authority, made on first use with the openssl command.

The folder (by default $XDG_DATA_HOME/brinedash/emulator-ca, ~/.local/share/... without it) holds:

  ca.pem          the authority's certificate: the file a client trusts in addition to its system's
  ca-key.pem      its private key (0600)
  server.pem      the serving certificate for 127.0.0.1 and localhost, signed by the authority
  server-key.pem  its private key (0600)

The folder is 0700. A serving certificate that is missing, unreadable or near its end is issued
again; the authority is kept, so a client that trusts it keeps trusting the emulator.
"""

import os
import subprocess
import tempfile

CA_NAME = "/CN=Brinedash emulator local CA"
SERVER_NAME = "/CN=127.0.0.1"
SERVER_EXTENSIONS = (
    "basicConstraints=critical,CA:FALSE\n"
    "keyUsage=critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage=serverAuth\n"
    "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
)
# A serving certificate with less than this many seconds left is issued again.
RENEW_BEFORE = 30 * 24 * 3600


class CAError(Exception):
    """A failure that the emulator reports in one line."""


def default_directory():
    base = os.environ.get("XDG_DATA_HOME")
    if not base or not os.path.isabs(base):
        base = os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(base, "brinedash", "emulator-ca")


def _openssl(args, what):
    try:
        done = subprocess.run(["openssl"] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60, check=False)
    except FileNotFoundError:
        raise CAError("the openssl command is not installed; it makes the emulator's certificates")
    except subprocess.TimeoutExpired:
        raise CAError("openssl did not finish making %s" % what)
    if done.returncode != 0:
        reason = done.stderr.decode("utf-8", "replace").strip().splitlines()
        raise CAError("openssl could not make %s: %s" % (what, reason[-1] if reason else "no reason given"))
    return done.stdout


def _valid(cert, seconds=0):
    try:
        _openssl(["x509", "-in", cert, "-noout", "-checkend", str(seconds)], cert)
        return True
    except CAError:
        return False


def _signed_by(cert, ca):
    try:
        _openssl(["verify", "-CAfile", ca, "-purpose", "sslserver", cert], cert)
        return True
    except CAError:
        return False


def _new_key(path):
    # Made in place with a 0600 mode from the start: the key is never readable by others.
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.close(fd)
    os.chmod(path, 0o600)
    pem = _openssl(["genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:prime256v1"], path)
    with open(path, "wb") as f:
        f.write(pem)


def ensure(directory=None):
    """Makes what is missing; returns (ca file, server certificate, server key)."""
    directory = os.path.abspath(directory or default_directory())
    try:
        os.makedirs(directory, mode=0o700, exist_ok=True)
        os.chmod(directory, 0o700)
    except OSError as e:
        raise CAError("cannot make the certificate folder %s: %s" % (directory, e.strerror or e))
    ca = os.path.join(directory, "ca.pem")
    ca_key = os.path.join(directory, "ca-key.pem")
    server = os.path.join(directory, "server.pem")
    server_key = os.path.join(directory, "server-key.pem")
    try:
        if not (os.path.isfile(ca) and os.path.isfile(ca_key) and _valid(ca, RENEW_BEFORE)):
            _new_key(ca_key)
            _openssl(["req", "-x509", "-new", "-key", ca_key, "-days", "3650", "-subj", CA_NAME,
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-out", ca + ".tmp"], ca)
            os.replace(ca + ".tmp", ca)
            for stale in (server, server_key):
                if os.path.exists(stale):
                    os.remove(stale)
        if not (os.path.isfile(server) and os.path.isfile(server_key) and _valid(server, RENEW_BEFORE)
                and _signed_by(server, ca)):
            _new_key(server_key)
            with tempfile.TemporaryDirectory(dir=directory) as work:
                csr = os.path.join(work, "server.csr")
                ext = os.path.join(work, "server.ext")
                with open(ext, "w", encoding="ascii") as f:
                    f.write(SERVER_EXTENSIONS)
                _openssl(["req", "-new", "-key", server_key, "-subj", SERVER_NAME, "-out", csr], server)
                _openssl(["x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-set_serial",
                          str(int.from_bytes(os.urandom(8), "big")), "-days", "397", "-extfile", ext,
                          "-out", server + ".tmp"], server)
            os.replace(server + ".tmp", server)
    except OSError as e:
        raise CAError("cannot write the emulator's certificates in %s: %s" % (directory, e.strerror or e))
    return ca, server, server_key
