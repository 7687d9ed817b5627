#!/usr/bin/env python3
"""Serves the web build (build/web/site) over https for phones on the same network.

Phones give the camera, the position and the service worker only to secure pages, so the
server speaks TLS with certificates made by openssl on first use and kept in
build/web/cert/:
  ca.pem, ca-key.pem          a local certificate authority for this machine; it may only
                              vouch for localhost, *.local and private-network addresses
  server.pem, server-key.pem  the server's certificate, signed by it, naming localhost
                              and this machine's current addresses (made again when they
                              change or it is about to expire)
A phone opens the page after accepting the browser's warning; installing ca.pem on the
phone (served at /ca.pem) removes the warning and lets the app keep itself offline.
Only Python's standard library and the openssl command are used.
"""
import argparse
import http.server
import ipaddress
import os
import re
import socket
import ssl
import struct
import subprocess
import sys
import tempfile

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


def ca_limits():
    parts = ["permitted;DNS:localhost", "permitted;DNS:.local"]
    for net in PERMITTED_NETWORKS:
        if net.version == 4:
            parts.append(f"permitted;IP:{net.network_address}/{net.netmask}")
        else:
            full = lambda a: ":".join(f"{b:x}" for b in struct.unpack(">8H", a.packed))  # noqa: E731
            parts.append(f"permitted;IP:{full(net.network_address)}/{full(net.netmask)}")
    return ",".join(parts)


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
    if os.path.exists(ca) and os.path.exists(key) and not expires_soon(ca, 30):
        return ca, key
    host = socket.gethostname()
    tmp_key = key + ".tmp"
    os.close(write_private(tmp_key))
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
            "-keyout", tmp_key, "-out", ca + ".tmp", "-subj", f"/CN=Way Fable local CA ({host})",
            "-addext", "basicConstraints=critical,CA:TRUE,pathlen:0",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-addext", "nameConstraints=critical," + ca_limits())
    os.chmod(tmp_key, 0o600)
    os.replace(tmp_key, key)
    os.replace(ca + ".tmp", ca)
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


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **MIME}
    # Keep-alive: a phone makes one TLS handshake for all the files.
    protocol_version = "HTTP/1.1"
    ca_file = None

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

    def log_message(self, format, *args):
        sys.stderr.write(f"{self.address_string()} {format % args}\n")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A phone that refuses the certificate drops the connection: one line, no trace.
        error = sys.exc_info()[1]
        print(f"serve-web: {client_address[0]}: {type(error).__name__}: {error}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description="Serves the web build over https.")
    parser.add_argument("--port", type=int, default=8443, help="port (default 8443; 0 picks a free one)")
    parser.add_argument("--bind", default="0.0.0.0", help="address to listen on (default all)")
    parser.add_argument("--site", default=SITE, help="folder to serve (default build/web/site)")
    parser.add_argument("--certs", default=CERTS, help="certificate folder (default build/web/cert)")
    args = parser.parse_args()

    site = os.path.abspath(args.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        fail(f"{site} has no index.html: build the web app first (./demo.sh web)")
    os.makedirs(args.certs, mode=0o700, exist_ok=True)
    addresses = lan_addresses()
    host = socket.gethostname()
    names = ["localhost", "127.0.0.1", "::1"] + [a for a in addresses if signable(a)]
    if re.fullmatch(r"[A-Za-z0-9-]+", host):
        names.append(host + ".local")
    cert, key = make_server_certificate(args.certs, names)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    SiteHandler.ca_file = os.path.join(args.certs, "ca.pem")
    handler = lambda *a, **k: SiteHandler(*a, directory=site, **k)  # noqa: E731
    try:
        server = Server((args.bind, args.port), handler)
    except OSError as e:
        fail(f"cannot listen on {args.bind}:{args.port}: {e.strerror} (try --port)")
    # The handshake runs in the request's thread, so a silent client cannot stall the rest.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    port = server.server_address[1]

    print(f"serve-web: serving {site}")
    print("Open on this machine:")
    print(f"  https://localhost:{port}/")
    if args.bind in ("0.0.0.0", "::"):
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
    print(f"The browser warns about the certificate: accept it, or install https://localhost:{port}/ca.pem")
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
