#!/usr/bin/env python3
"""Loopback feed servers for the update-check tests.

Usage: feed_server.py WORK_FOLDER

Makes a test certificate authority and two server certificates in WORK_FOLDER
with the openssl command, then serves on 127.0.0.1:
  https       HTTPS with a certificate for 127.0.0.1 and localhost
  wrong_host  HTTPS with a certificate for another host name only
  plain       plain HTTP (must never be reached by the product)
  silent      accepts TCP connections and never answers (a stalled handshake)
It prints one JSON line with the ports and the authority's file, logs every
request as "<server> <path>" to WORK_FOLDER/requests.log, and stops by itself
when its standard input closes or after a fixed lifetime.
"""

import datetime
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

LIFETIME_SECONDS = 180

OPENSSL_CONFIG = """
[req]
distinguished_name = dn
prompt = no
[dn]
CN = zelth test
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[loopback]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
authorityKeyIdentifier = keyid
[other_host]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:other-host.invalid
authorityKeyIdentifier = keyid
"""

stopping = threading.Event()
log_lock = threading.Lock()


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_certificates(folder):
    config = os.path.join(folder, "openssl.cnf")
    with open(config, "w") as f:
        f.write(OPENSSL_CONFIG)
    path = lambda name: os.path.join(folder, name)
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", "-config", config, "-extensions", "authority", *curve,
            "-subj", "/CN=zelth test authority", "-days", "2",
            "-keyout", path("ca.key"), "-out", path("ca.pem"))
    for serial, section in ((1, "loopback"), (2, "other_host")):
        openssl("req", "-new", "-config", config, *curve, "-subj", "/CN=" + section,
                "-keyout", path(section + ".key"), "-out", path(section + ".csr"))
        openssl("x509", "-req", "-in", path(section + ".csr"), "-CA", path("ca.pem"),
                "-CAkey", path("ca.key"), "-set_serial", str(serial), "-days", "2",
                "-extfile", config, "-extensions", section, "-out", path(section + ".pem"))
    return path


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def feeds():
    now = datetime.datetime.now(datetime.timezone.utc)
    next_year = iso(now + datetime.timedelta(days=365))
    last_year = iso(now - datetime.timedelta(days=365))
    return {
        "/offer.xml": '<feed><version id="0.9.82"/><version id="0.9.90"/></feed>',
        "/current.xml": '<feed><version id="0.9.82"/></feed>',
        "/news.xml": '<feed><version id="0.9.82"/>'
                     f'<news expires="{last_year}">Old news</news>'
                     f'<news expires="{next_year}">Fresh news</news></feed>',
        "/garbage": "\x00\x01 this is <not> an XML feed <<<",
        # Text after a processing instruction, which a reader once went back to for ever.
        "/instruction-then-text.xml": '<?xml version="1.0"?><updates><?x?>t<version id="0.9.90"/></updates>',
    }


class FeedHandler(http.server.BaseHTTPRequestHandler):
    server_name_for_log = "?"
    ports = {}
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def record(self):
        with log_lock:
            with open(os.path.join(self.server.work_folder, "requests.log"), "a") as f:
                f.write(f"{self.server.label} {self.path}\n")

    def send_body(self, status, body, content_type="application/xml"):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def hold(self, trickle):
        # Keeps the connection open until the client gives up or the server stops.
        while not stopping.is_set():
            if trickle:
                try:
                    self.wfile.write(b" ")
                    self.wfile.flush()
                except OSError:
                    return
            time.sleep(0.2)

    def do_GET(self):
        self.record()
        path = self.path.split("?")[0]
        all_feeds = feeds()
        if path in all_feeds:
            self.send_body(200, all_feeds[path])
        elif path.startswith("/updates_"):
            self.send_body(200, all_feeds["/offer.xml"])
        elif path == "/missing":
            # A valid feed under an error status must still count as a failure.
            self.send_body(404, all_feeds["/offer.xml"])
        elif path == "/redirect-plain":
            self.redirect(f"http://127.0.0.1:{self.ports['plain']}/offer.xml")
        elif path == "/redirect-https":
            self.redirect(f"https://127.0.0.1:{self.ports['https']}/news.xml")
        elif path.startswith("/chain/"):
            # "/chain/N" is N redirects (all on HTTPS) away from a news feed.
            hops = int(path[len("/chain/"):])
            target = "/news.xml" if hops <= 1 else f"/chain/{hops - 1}"
            self.redirect(f"https://127.0.0.1:{self.ports['https']}{target}")
        elif path == "/redirect-loop":
            self.redirect(f"https://127.0.0.1:{self.ports['https']}/redirect-loop")
        elif path in ("/huge", "/huge-declared"):
            body = '<feed><version id="0.9.90"/>' + "<pad/>" * 200000 + "</feed>"
            if path == "/huge-declared":
                self.send_body(200, body)
            else:
                # No length announced: only counting the bytes can stop it.
                self.send_response(200)
                self.end_headers()
                self.wfile.write(body.encode("utf-8"))
        elif path.startswith("/deep/") or path.startswith("/deep-open/"):
            # An update offer followed by N nested elements, closed or left open.
            levels = int(path.rsplit("/", 1)[1])
            closing = "</a>" * levels + "</feed>" if path.startswith("/deep/") else ""
            self.send_body(200, '<feed><version id="0.9.90"/>' + "<a>" * levels + closing)
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"<feed>")
            self.wfile.flush()
            self.hold(trickle=False)
        elif path == "/trickle":
            # One byte at a time: never slow enough for a low-speed limit, never done.
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"<feed>")
            self.hold(trickle=True)
        else:
            self.send_body(404, "")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that give up early are what several tests are about


def serve(label, work_folder, certificate=None):
    server = Server(("127.0.0.1", 0), FeedHandler)
    server.label = label
    server.work_folder = work_folder
    if certificate is not None:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate + ".pem", certificate + ".key")
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def silent_listener():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []

    def accept_forever():
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    threading.Thread(target=accept_forever, daemon=True).start()
    return listener.getsockname()[1]


def stop_when_stdin_closes():
    try:
        while sys.stdin.buffer.read(1024):
            pass
    except OSError:
        pass
    stopping.set()


def main():
    work_folder = sys.argv[1]
    path = make_certificates(work_folder)
    open(os.path.join(work_folder, "requests.log"), "w").close()
    ports = FeedHandler.ports
    ports["plain"] = serve("plain", work_folder)
    ports["https"] = serve("https", work_folder, path("loopback"))
    ports["wrong_host"] = serve("wrong_host", work_folder, path("other_host"))
    ports["silent"] = silent_listener()
    print(json.dumps({**ports, "ca": path("ca.pem")}), flush=True)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    stopping.wait(LIFETIME_SECONDS)
    stopping.set()
    time.sleep(0.3)
    os._exit(0)


if __name__ == "__main__":
    main()
