#!/usr/bin/env python3
"""Serves the web build (build/web/site) over https for phones on the same network.

Phones give the camera, the position and the service worker only to secure pages, so the
server speaks TLS with certificates made by openssl on first use and kept in
build/web/cert/:
  ca.pem, ca-key.pem          a local certificate authority for this machine; it may only
                              vouch for web servers (no e-mail, client or code signing) at
                              localhost, *.local and private-network addresses
  server.pem, server-key.pem  the server's certificate, signed by it, naming localhost
                              and this machine's current addresses (made again when they
                              change or it is about to expire)
A phone opens the page after accepting the browser's warning; installing ca.pem on the
phone (served at /ca.pem) removes the warning and lets the app keep itself offline.
Only Python's standard library and the openssl command are used.

Only regular files whose real path is inside the site are served (a link that leads out of
it, a device or a FIFO is "not found", as is a folder without index.html; no folder is
listed). A connection that sends nothing for --idle-timeout seconds is closed, and at most
--max-connections are served at once, each by its own thread: a new connection beyond them
closes the one that has waited longest for a request, or, when every one is busy, waits in
the listen backlog, without a thread, until one ends.
"""
import argparse
import datetime
import email.utils
import http.server
import ipaddress
import os
import re
import socket
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SITE = os.path.join(ROOT, "build", "web", "site")
CERTS = os.path.join(ROOT, "build", "web", "cert")

MIME = {
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".data": "application/octet-stream",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
    ".pem": "application/x-x509-ca-cert",
}

# What the local authority may sign, so that a stolen ca-key.pem cannot vouch for a real
# site: localhost, *.local and the loopback, private and link-local networks.
PERMITTED_NETWORKS = [ipaddress.ip_network(n) for n in (
    "127.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16", "::1/128")]

# GeneralName choices in a name constraint (context-specific, implicit).
GN_EMAIL, GN_DNS, GN_URI, GN_IP = 0x81, 0x82, 0x86, 0x87


def der(tag, body):
    """One DER element: its tag, its length, its body."""
    if len(body) < 0x80:
        length = bytes([len(body)])
    else:
        size = (len(body).bit_length() + 7) // 8
        length = bytes([0x80 | size]) + len(body).to_bytes(size, "big")
    return bytes([tag]) + length + body


def ca_limits():
    """The authority's nameConstraints extension for openssl's -addext, as DER.

    It permits the DNS names and networks above and no e-mail address or URI at all. The
    text form cannot say "no e-mail address": openssl takes no empty name there, and reads
    an empty constraint as matching nothing, where other verifiers read it as matching
    everything. So both are written: the empty e-mail and URI names excluded (everything,
    for those verifiers), and only the reserved domain .invalid permitted for them (which
    no mail or web server can have, for openssl's)."""
    def subtree(kind, name):
        return der(0x30, der(kind, name))
    permitted = [subtree(GN_DNS, b"localhost"), subtree(GN_DNS, b".local")]
    permitted += [subtree(GN_IP, net.network_address.packed + net.netmask.packed)
                  for net in PERMITTED_NETWORKS]
    permitted += [subtree(GN_EMAIL, b".invalid"), subtree(GN_URI, b".invalid")]
    excluded = [subtree(GN_EMAIL, b""), subtree(GN_URI, b"")]
    value = der(0x30, der(0xA0, b"".join(permitted)) + der(0xA1, b"".join(excluded)))
    return "critical,DER:" + value.hex().upper()


def extension(text, name):
    """The lines of an extension in `openssl x509 -text` output, the header first."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.strip().startswith(name + ":"):
            indent = len(line) - len(line.lstrip())
            body = [line.strip()]
            for more in lines[i + 1:]:
                if len(more) - len(more.lstrip()) <= indent:
                    break
                body.append(more.strip())
            return body
    return []


def missing_limits(ca):
    """The limits that the authority's certificate lacks (an authority made by an older
    version of this script has fewer); all of them when openssl cannot read it."""
    result = subprocess.run(["openssl", "x509", "-in", ca, "-noout", "-text"],
                            capture_output=True, text=True)
    text = result.stdout if result.returncode == 0 else ""
    basic = extension(text, "X509v3 Basic Constraints")
    names = extension(text, "X509v3 Name Constraints")
    usage = extension(text, "X509v3 Extended Key Usage")
    excluded = names[names.index("Excluded:") + 1:] if "Excluded:" in names else []
    permitted = names[1:len(names) - len(excluded)]
    limits = {
        "pathlen:0": basic == ["X509v3 Basic Constraints: critical", "CA:TRUE, pathlen:0"],
        "critical name constraints": names[:1] == ["X509v3 Name Constraints: critical"],
        "exclusion of e-mail addresses": "email:" in excluded and "email:.invalid" in permitted,
        "exclusion of URIs": "URI:" in excluded and "URI:.invalid" in permitted,
        "limit to TLS servers": usage[1:] == ["TLS Web Server Authentication"],
    }
    return [what for what, present in limits.items() if not present]


def fail(message):
    print(f"serve-web: {message}", file=sys.stderr)
    sys.exit(1)


def lan_addresses():
    """This machine's IPv4 addresses that a phone on the same network can reach."""
    found = []
    for command in (["ip", "-o", "-4", "addr", "show", "scope", "global"], ["hostname", "-I"]):
        try:
            out = subprocess.run(command, capture_output=True, text=True, timeout=5, check=True).stdout
        except (OSError, subprocess.SubprocessError):
            continue
        for word in re.findall(r"\d+\.\d+\.\d+\.\d+", out):
            try:
                address = ipaddress.ip_address(word)
            except ValueError:
                continue
            if address.is_loopback or address.is_unspecified or address.is_multicast:
                continue
            if word.endswith(".255") or str(address) in found:
                continue  # broadcast addresses appear in `ip` output too
            found.append(str(address))
        if found:
            break
    return found


def signable(address):
    """Whether the local authority may name the address."""
    a = ipaddress.ip_address(address)
    return any(a in net for net in PERMITTED_NETWORKS if net.version == a.version)


def openssl(*args):
    try:
        result = subprocess.run(["openssl", *args], capture_output=True, text=True)
    except FileNotFoundError:
        fail("openssl is missing (apt-get install openssl)")
    if result.returncode != 0:
        fail("openssl " + args[0] + " failed: " + (result.stderr.strip().splitlines() or ["?"])[-1])
    return result.stdout


def write_private(path):
    # Keys are readable by their owner only.
    return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)


def expires_soon(path, days):
    result = subprocess.run(["openssl", "x509", "-checkend", str(days * 86400), "-noout", "-in", path],
                            capture_output=True)
    return result.returncode != 0


def make_authority(folder):
    ca, key = os.path.join(folder, "ca.pem"), os.path.join(folder, "ca-key.pem")
    lacks = []
    if os.path.exists(ca) and os.path.exists(key) and not expires_soon(ca, 30):
        lacks = missing_limits(ca)
        if not lacks:
            return ca, key
    host = socket.gethostname()
    tmp_key = key + ".tmp"
    os.close(write_private(tmp_key))
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
            "-keyout", tmp_key, "-out", ca + ".tmp", "-subj", f"/CN=Way Fable local CA ({host})",
            "-addext", "basicConstraints=critical,CA:TRUE,pathlen:0",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-addext", "extendedKeyUsage=serverAuth",
            "-addext", "nameConstraints=" + ca_limits())
    os.chmod(tmp_key, 0o600)
    # The old key goes with the old authority: a phone may still trust that one, with
    # fewer limits, so nothing of it is kept.
    os.replace(tmp_key, key)
    os.replace(ca + ".tmp", ca)
    if lacks:
        print(f"serve-web: made a new local certificate authority {ca}: the old one lacked "
              f"{', '.join(lacks)}; install the new ca.pem on the phone and remove the old one")
    else:
        print(f"serve-web: made a local certificate authority {ca}")
    return ca, key


def make_server_certificate(folder, names):
    """The server's certificate for `names` (DNS names and addresses), kept while it
    still names them all and is not about to expire."""
    ca, ca_key = make_authority(folder)
    cert, key = os.path.join(folder, "server.pem"), os.path.join(folder, "server-key.pem")
    names_file = os.path.join(folder, "server-names.txt")
    wanted = "\n".join(names) + "\n"
    if (os.path.exists(cert) and os.path.exists(key) and os.path.exists(names_file)
            and open(names_file).read() == wanted and not expires_soon(cert, 7)
            and os.path.getmtime(cert) >= os.path.getmtime(ca)):
        return cert, key
    alt = ",".join(("IP:" if is_address(n) else "DNS:") + n for n in names)
    with tempfile.TemporaryDirectory(dir=folder) as work:
        request, extensions = os.path.join(work, "server.csr"), os.path.join(work, "ext.cnf")
        tmp_key = key + ".tmp"
        os.close(write_private(tmp_key))
        openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256", "-keyout", tmp_key,
                "-out", request, "-subj", f"/CN={socket.gethostname()}")
        with open(extensions, "w") as f:
            f.write("basicConstraints=critical,CA:FALSE\n"
                    "keyUsage=critical,digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\n"
                    f"subjectAltName={alt}\n")
        # 397 days: the longest that every phone accepts for a server certificate.
        openssl("x509", "-req", "-in", request, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
                "-days", "397", "-sha256", "-extfile", extensions, "-out", cert + ".tmp")
        os.chmod(tmp_key, 0o600)
        os.replace(tmp_key, key)
        os.replace(cert + ".tmp", cert)
    with open(names_file + ".tmp", "w") as f:
        f.write(wanted)
    os.replace(names_file + ".tmp", names_file)
    print(f"serve-web: made the server certificate {cert} for {', '.join(names)}")
    return cert, key


def is_address(name):
    try:
        ipaddress.ip_address(name)
        return True
    except ValueError:
        return False


def inside(root, path):
    """Whether the real path `path` is the real folder `root` or below it."""
    return os.path.commonpath([root, path]) == root


def open_regular(path):
    """The regular file at `path` opened for reading, or None for anything else.

    Checked before it is opened (opening a device or a FIFO may block or do something) and
    again on what was opened, so that a file swapped for a link or a FIFO in between is
    still refused."""
    try:
        before = os.stat(path, follow_symlinks=False)
        if not stat.S_ISREG(before.st_mode):
            return None
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except (OSError, ValueError):
        return None
    opened = os.fstat(fd)
    if not stat.S_ISREG(opened.st_mode) or (opened.st_dev, opened.st_ino) != (before.st_dev, before.st_ino):
        os.close(fd)
        return None
    return os.fdopen(fd, "rb")


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **MIME}
    # Keep-alive: a phone makes one TLS handshake for all the files.
    protocol_version = "HTTP/1.1"
    ca_file = None
    # Seconds a connection may send nothing (during the handshake or between requests)
    # before it is closed; StreamRequestHandler applies it to every read and write.
    timeout = 30

    def end_headers(self):
        # Always revalidated: the service worker keeps the offline copy, and a rebuilt
        # file must never be served stale from the browser's HTTP cache.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def do_GET(self):
        if self.path.split("?")[0] == "/ca.pem" and self.ca_file:
            # The authority's certificate (never its key), for installing on a phone.
            with open(self.ca_file, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", MIME[".pem"])
            self.send_header("Content-Disposition", 'attachment; filename="wayfable-local-ca.pem"')
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def site_file(self):
        """What the request names: (real path of a regular file inside the site, None), or
        (None, the folder's address with a slash) for a folder named without one, or
        (None, None) when there is nothing to serve. A folder is served only through its
        index.html, and only when that is a regular file inside the site too."""
        root = self.server.site_root
        try:
            path = os.path.realpath(self.translate_path(self.path))
        except (OSError, ValueError):
            return None, None
        if not inside(root, path):
            return None, None
        parts = urllib.parse.urlsplit(self.path)
        if os.path.isdir(path):
            index = os.path.realpath(os.path.join(path, "index.html"))
            if not inside(root, index) or not os.path.isfile(index):
                return None, None
            if not parts.path.endswith("/"):
                return None, urllib.parse.urlunsplit(parts._replace(path=parts.path + "/"))
            return index, None
        # A file named as a folder ("index.html/") is not that file.
        return (None if parts.path.endswith("/") else path), None

    def send_head(self):
        path, redirect = self.site_file()
        if redirect is not None:
            self.send_response(301)
            self.send_header("Location", redirect)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        f = open_regular(path) if path is not None else None
        if f is None:
            # Never why: whether a name is a link, a FIFO or missing is not the client's
            # business.
            self.send_error(404, "File not found")
            return None
        try:
            fs = os.fstat(f.fileno())
            if "If-Modified-Since" in self.headers and "If-None-Match" not in self.headers:
                try:
                    since = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"])
                except (TypeError, IndexError, OverflowError, ValueError):
                    since = None
                if since is not None and since.tzinfo is None:
                    since = since.replace(tzinfo=datetime.timezone.utc)
                if since is not None and since.tzinfo is datetime.timezone.utc:
                    modified = datetime.datetime.fromtimestamp(fs.st_mtime, datetime.timezone.utc)
                    if modified.replace(microsecond=0) <= since:
                        self.send_response(304)
                        self.end_headers()
                        f.close()
                        return None
            self.send_response(200)
            self.send_header("Content-type", self.guess_type(path))
            self.send_header("Content-Length", str(fs.st_size))
            self.send_header("Last-Modified", self.date_time_string(fs.st_mtime))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def list_directory(self, path):
        # No folder is listed; send_head never asks, this is for anything that would.
        self.send_error(404, "File not found")
        return None

    def handle_one_request(self):
        self.server.waiting(self.request)
        super().handle_one_request()

    def parse_request(self):
        # A request has come in whole: from here until the next one the connection is
        # busy, and no new connection may close it. One closed just before loses it.
        if not super().parse_request():
            return False
        if not self.server.busy(self.request):
            self.close_connection = True
            return False
        return True

    def log_error(self, format, *args):
        if format.startswith("Request timed out"):
            self.log_message("closed after %g s without a request", self.timeout)
        else:
            super().log_error(format, *args)

    def log_message(self, format, *args):
        sys.stderr.write(f"{self.address_string()} {format % args}\n")


class Connection:
    """What the server knows of one connection: since when it waits for a request (None
    while one is served), and whether a newer connection has closed it."""
    def __init__(self):
        self.waiting_since = time.monotonic()
        self.closed = False


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # Connections wait here, with no thread, while every slot is busy.
    request_queue_size = 128
    max_connections = 64
    site_root = None

    def __init__(self, *args, **kwargs):
        self.connections = {}
        self.changed = threading.Condition()
        super().__init__(*args, **kwargs)

    def process_request(self, request, client_address):
        # Runs in the accepting thread: while it waits, new connections stay in the
        # listen backlog.
        with self.changed:
            while len(self.connections) >= self.max_connections:
                # One at a time: a connection already closed frees its place soon.
                if not any(c.closed for c in self.connections.values()):
                    self.close_longest_waiting()
                self.changed.wait()
            self.connections[request] = Connection()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.forget(request)
            raise

    def close_longest_waiting(self):
        """Closes the connection that has waited longest for a request, so that a new one
        is not kept out by clients that hold connections open and send nothing. Nothing
        when every connection is busy."""
        waiting = [(c.waiting_since, id(r), r) for r, c in self.connections.items()
                   if c.waiting_since is not None and not c.closed]
        if not waiting:
            return
        request = min(waiting)[2]
        self.connections[request].closed = True
        try:
            # The socket's own shutdown, not the TLS layer's: its thread is reading it.
            socket.socket.shutdown(request, socket.SHUT_RDWR)
        except OSError:
            pass

    def waiting(self, request):
        with self.changed:
            self.connections[request].waiting_since = time.monotonic()
            self.changed.notify_all()

    def busy(self, request):
        """Marks the connection busy; False when it has been closed already."""
        with self.changed:
            connection = self.connections[request]
            connection.waiting_since = None
            return not connection.closed

    def forget(self, request):
        with self.changed:
            self.connections.pop(request, None)
            self.changed.notify_all()

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.forget(request)

    def handle_error(self, request, client_address):
        connection = self.connections.get(request)
        if connection is not None and connection.closed:
            return  # closed for a newer connection: its thread's read failed, as it should
        # A phone that refuses the certificate drops the connection: one line, no trace.
        error = sys.exc_info()[1]
        print(f"serve-web: {client_address[0]}: {type(error).__name__}: {error}", file=sys.stderr)


def ip_address(text):
    try:
        return str(ipaddress.ip_address(text))
    except ValueError:
        raise argparse.ArgumentTypeError(f"not an IP address: {text!r}") from None


def number(kind, low, high):
    """An argument type: a number of `kind` from `low` to `high`."""
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            value = None
        if value is None or not low <= value <= high:
            raise argparse.ArgumentTypeError(f"not a number from {low} to {high}: {text!r}")
        return value
    return parse


def main():
    parser = argparse.ArgumentParser(description="Serves the web build over https.")
    parser.add_argument("--port", type=number(int, 0, 65535), default=8443, help="port (default 8443; 0 picks a free one)")
    parser.add_argument("--bind", type=ip_address, default="0.0.0.0", metavar="ADDRESS",
                        help="IP address to listen on (default 0.0.0.0: all of this machine's)")
    parser.add_argument("--site", default=SITE, help="folder to serve (default build/web/site)")
    parser.add_argument("--certs", default=CERTS, help="certificate folder (default build/web/cert)")
    parser.add_argument("--idle-timeout", type=number(float, 0.1, 86400), default=30.0, metavar="SECONDS",
                        help="closes a connection that sends nothing for this long (default 30)")
    parser.add_argument("--max-connections", type=number(int, 1, 4096), default=64, metavar="N",
                        help="connections served at once (default 64)")
    args = parser.parse_args()

    site = os.path.realpath(args.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        fail(f"{site} has no index.html: build the web app first (./demo.sh web)")
    if inside(site, os.path.realpath(args.certs)):
        fail(f"the certificate folder {args.certs} is inside the site {site}: its keys would be served")

    everywhere = args.bind in ("0.0.0.0", "::")
    SiteHandler.ca_file = os.path.join(args.certs, "ca.pem")
    SiteHandler.timeout = args.idle_timeout
    Server.max_connections = args.max_connections
    Server.site_root = site
    if ":" in args.bind:
        Server.address_family = socket.AF_INET6
    handler = lambda *a, **k: SiteHandler(*a, directory=site, **k)  # noqa: E731
    try:
        server = Server((args.bind, args.port), handler)
    except OSError as e:
        fail(f"cannot listen on {args.bind} port {args.port}: {e.strerror} (try --port or --bind)")
    port = server.server_address[1]
    # First, before anything else: where this server can be reached from.
    where = "all addresses of this machine" if everywhere else "this address only"
    print(f"serve-web: listening on {args.bind} port {port} ({where}), serving {site}")
    sys.stdout.flush()

    os.makedirs(args.certs, mode=0o700, exist_ok=True)
    addresses = lan_addresses()
    host = socket.gethostname()
    names = ["localhost", "127.0.0.1", "::1"] + [a for a in addresses if signable(a)]
    if not everywhere and args.bind not in names and signable(args.bind):
        names.append(args.bind)
    if re.fullmatch(r"[A-Za-z0-9-]+", host):
        names.append(host + ".local")
    cert, key = make_server_certificate(args.certs, names)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    # The handshake runs in the request's thread, so a silent client cannot stall the rest.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    local = everywhere or ipaddress.ip_address(args.bind).is_loopback
    if local:
        print("Open on this machine:")
        print(f"  https://localhost:{port}/")
    if everywhere:
        if addresses:
            print("Open on a phone on the same network:")
            for a in addresses:
                note = "" if signable(a) else "   (not a private address: not in the certificate)"
                print(f"  https://{a}:{port}/{note}")
            for n in names:
                if n.endswith(".local"):
                    print(f"  https://{n}:{port}/   (where the network resolves .local names)")
        else:
            print("This machine has no network address for a phone to reach.")
    elif not local:
        shown = f"[{args.bind}]" if ":" in args.bind else args.bind
        note = "" if signable(args.bind) else "   (not a private address: not in the certificate)"
        print("Open on a phone on the same network:")
        print(f"  https://{shown}:{port}/{note}")
    address = "localhost" if local else (f"[{args.bind}]" if ":" in args.bind else args.bind)
    print(f"The browser warns about the certificate: accept it, or install https://{address}:{port}/ca.pem")
    print("on the phone as a trusted certificate (this also lets the app keep itself for offline use).")
    print("Ctrl-C stops the server.")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print("\nserve-web: stopped")
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
