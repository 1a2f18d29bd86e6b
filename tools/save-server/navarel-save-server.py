#!/usr/bin/env python3
"""Save data server for the "unison" tag.

Keeps one copy of each player's save files and answers three requests on any
path:

  GET  ?mode=info&appname=A&id=I&pass=P&filename=F  ->  "OK,<time>" ("OK,0" when there is no copy)
  GET  ?mode=down&appname=A&id=I&pass=P&filename=F  ->  the file's bytes
  POST multipart/form-data with the fields mode=up, appname, id, pass,
       filename, filetime and file                   ->  "OK"

Failures answer "NG,<message>". A player (application name and id) is made by
the first upload, which sets the pass; the pass is kept only as a salted
PBKDF2-SHA256 hash. Everything lives below the data folder; names from
requests are hashed into file names, so no request can reach outside it.

  navarel-save-server.py --data DIR [--host 127.0.0.1] [--port 8080] [--max-size BYTES]

The server listens on the loopback address unless --host says otherwise.
With --port 0 the system picks the port; the first line printed is the port.
"""
import argparse
import hashlib
import hmac
import http.server
import json
import os
import re
import secrets
import sys
import tempfile
import threading
import urllib.parse

ITERATIONS = 200_000
HEADER_SLACK = 64 * 1024
lock = threading.Lock()


def digest(text):
    return hashlib.sha256(text.encode("utf-8", "surrogateescape")).hexdigest()


def write_atomically(path, data):
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".incoming-")
    try:
        with os.fdopen(handle, "wb") as file:
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


class Store:
    def __init__(self, root):
        self.root = root

    def player_folder(self, appname, player):
        return os.path.join(self.root, digest(appname), digest(player))

    def hash_pass(self, password, salt):
        return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8", "surrogateescape"), salt, ITERATIONS).hex()

    def check(self, appname, player, password, create):
        """True when the pass is right; a new player is made when create is set."""
        account = os.path.join(self.player_folder(appname, player), "account.json")
        with lock:
            if not os.path.exists(account):
                if not create:
                    return None
                salt = secrets.token_bytes(16)
                record = {"salt": salt.hex(), "hash": self.hash_pass(password, salt)}
                write_atomically(account, json.dumps(record).encode())
                return True
            with open(account, "rb") as file:
                record = json.load(file)
        expected = self.hash_pass(password, bytes.fromhex(record["salt"]))
        return hmac.compare_digest(expected, record["hash"])

    def file_paths(self, appname, player, filename):
        base = os.path.join(self.player_folder(appname, player), "files", digest(filename))
        return base + ".dat", base + ".json"

    def time_of(self, appname, player, filename):
        _, meta = self.file_paths(appname, player, filename)
        try:
            with open(meta, "rb") as file:
                return int(json.load(file)["filetime"])
        except (OSError, ValueError, KeyError):
            return 0

    def read(self, appname, player, filename):
        data, _ = self.file_paths(appname, player, filename)
        try:
            with open(data, "rb") as file:
                return file.read()
        except OSError:
            return None

    def write(self, appname, player, filename, filetime, content):
        data, meta = self.file_paths(appname, player, filename)
        with lock:
            write_atomically(data, content)
            write_atomically(meta, json.dumps({"filename": filename, "filetime": filetime}).encode())


def parse_multipart(content_type, body):
    match = re.search(r'boundary="?([^";]+)"?', content_type)
    if not match:
        return None
    delimiter = b"--" + match.group(1).encode("latin-1")
    pieces = body.split(delimiter)
    if len(pieces) < 2 or not pieces[-1].startswith(b"--"):
        return None
    fields = {}
    for piece in pieces[1:-1]:
        if not piece.startswith(b"\r\n") or not piece.endswith(b"\r\n"):
            return None
        header, separator, content = piece[2:-2].partition(b"\r\n\r\n")
        if not separator:
            return None
        name = re.search(rb'name="([^"]*)"', header)
        if name:
            fields[name.group(1).decode("latin-1")] = content
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "NavarelSaveServer/1.0"

    def reply(self, status, body, content_type="text/plain; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def refuse(self, status, message):
        self.reply(status, b"NG," + message.encode())

    def do_GET(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query, keep_blank_values=True,
                                      encoding="utf-8", errors="surrogateescape")
        field = lambda name: query.get(name, [""])[0]
        mode, appname, player, password, filename = (field(name) for name in
                                                      ("mode", "appname", "id", "pass", "filename"))
        if not appname or not player or not filename:
            return self.refuse(400, "appname, id and filename are needed")
        store = self.server.store
        allowed = store.check(appname, player, password, create=False)
        if allowed is False:
            return self.refuse(403, "wrong id or pass")
        if mode == "info":
            time = store.time_of(appname, player, filename) if allowed else 0
            return self.reply(200, b"OK," + str(time).encode())
        if mode == "down":
            content = store.read(appname, player, filename) if allowed else None
            if content is None:
                return self.refuse(404, "no such file")
            return self.reply(200, content, "application/octet-stream")
        return self.refuse(400, "unknown mode")

    def do_POST(self):
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            return self.refuse(411, "content length needed")
        if length < 0 or length > self.server.max_size + HEADER_SLACK:
            self.close_connection = True
            return self.refuse(413, "file too large")
        fields = parse_multipart(self.headers.get("Content-Type", ""), self.rfile.read(length))
        if fields is None:
            return self.refuse(400, "malformed form")
        text = lambda name: fields.get(name, b"").decode("utf-8", "surrogateescape")
        if text("mode") != "up":
            return self.refuse(400, "unknown mode")
        appname, player, password, filename = text("appname"), text("id"), text("pass"), text("filename")
        if not appname or not player or not filename or "file" not in fields:
            return self.refuse(400, "appname, id, filename and file are needed")
        if len(fields["file"]) > self.server.max_size:
            return self.refuse(413, "file too large")
        try:
            filetime = int(text("filetime"))
        except ValueError:
            return self.refuse(400, "filetime is not a number")
        if not self.server.store.check(appname, player, password, create=True):
            return self.refuse(403, "wrong id or pass")
        self.server.store.write(appname, player, filename, filetime, fields["file"])
        self.reply(200, b"OK")

    def log_message(self, format, *args):
        sys.stderr.write("save-server: " + (format % args) + "\n")


def main():
    parser = argparse.ArgumentParser(description="Save data server for the unison tag.")
    parser.add_argument("--data", required=True, help="folder that keeps the players' files")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (loopback by default)")
    parser.add_argument("--port", type=int, default=8080, help="port; 0 lets the system pick one")
    parser.add_argument("--max-size", type=int, default=16 * 1024 * 1024, help="largest save file in bytes")
    parser.add_argument("--stop-on-eof", action="store_true", help="stop when standard input closes")
    options = parser.parse_args()

    server = http.server.ThreadingHTTPServer((options.host, options.port), Handler)
    server.daemon_threads = True
    server.store = Store(os.path.abspath(options.data))
    server.max_size = options.max_size
    print(server.server_address[1], flush=True)
    if options.stop_on_eof:
        def stop_when_input_closes():
            sys.stdin.read()
            os._exit(0)
        threading.Thread(target=stop_when_input_closes, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
