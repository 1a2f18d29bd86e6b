#!/usr/bin/env python3
"""HTTP test server for the network tests.

Listens on 127.0.0.1 only, on a port the system picks, and prints that port
as its first line. Every path answers with fixed bytes written as they are,
so a test can send replies no ordinary server would. The server ends when its
standard input closes (the test that started it is done) or after a minute
and a half at the latest.

  test_http_server.py [--tls CERTIFICATE KEY]
"""
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 90
HUGE_BODY = 64 * 1024 * 1024 + 1
# Byte i is i modulo 251, so a piece out of place shows.
LARGE_BODY = (bytes(range(251)) * (3 * 1024 * 1024 // 251 + 1))[:3 * 1024 * 1024]


def read_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = connection.recv(65536)
        if not piece:
            return None
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(b":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get(b"content-length", b"0"))
    while len(body) < length:
        piece = connection.recv(65536)
        if not piece:
            return None
        body += piece
    method, target, _ = lines[0].split(b" ", 2)
    return method, target, headers, body, head + b"\r\n\r\n"


def response(status, body, extra=b""):
    return (b"HTTP/1.1 " + status + b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\n" + extra + b"\r\n"
            + body)


def parse_multipart(content_type, body):
    """Reads a multipart/form-data body back into one line per part."""
    marker = b"boundary="
    boundary = content_type[content_type.index(marker) + len(marker):]
    delimiter = b"--" + boundary
    pieces = body.split(delimiter)
    if pieces[0] != b"" or pieces[-1] != b"--\r\n":
        return b"malformed multipart body"
    lines = []
    for piece in pieces[1:-1]:
        if not piece.startswith(b"\r\n") or not piece.endswith(b"\r\n"):
            return b"malformed part"
        header, separator, content = piece[2:-2].partition(b"\r\n\r\n")
        if not separator:
            return b"part without header end"
        lines.append(header.replace(b"\r\n", b" | ") + b" => " + content.hex().encode())
    return b"\n".join(lines)


def answer(connection, port, method, target, headers, body, raw):
    path, _, query = target.partition(b"?")
    send = connection.sendall
    if path == b"/hello":
        send(response(b"200 OK", b"Hello, world"))
    elif path == b"/echo-request":
        send(response(b"200 OK", raw + body))
    elif path == b"/empty":
        send(response(b"200 OK", b""))
    elif path == b"/missing":
        send(response(b"404 Not Found", b"no such page"))
    elif path == b"/binary":
        send(response(b"200 OK", b"AB\x00CD\xff\x00EF"))
    elif path == b"/chunked":
        # Chunks with extensions, written in small pieces so the client sees
        # the size lines split.
        reply = (b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                 b"1a;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n"
                 b"5\r\nHELLO\r\n0\r\n\r\n")
        for offset in range(0, len(reply), 7):
            send(reply[offset:offset + 7])
            time.sleep(0.002)
    elif path == b"/duplicate":
        send(b"HTTP/1.1 200 OK\r\nX-Joined: ab\r\nX-JOINED: cd\r\nX-Folded: one\r\n\ttwo\r\n"
             b"Content-Length: 2\r\n\r\nok")
    elif path == b"/early-close":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b")
        return False
    elif path == b"/early-close-chunked":
        send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nonly ")
        return False
    elif path == b"/no-framing":
        send(b"HTTP/1.1 200 OK\r\n\r\nbody until close")
        return False
    elif path == b"/big-header":
        send(b"HTTP/1.1 200 OK\r\n" + b"X-Filler: " + b"x" * (70 * 1024) + b"\r\nContent-Length: 0\r\n\r\n")
        return False
    elif path == b"/large":
        send(response(b"200 OK", LARGE_BODY))
    elif path == b"/huge":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: " + str(HUGE_BODY).encode() + b"\r\n\r\n")
        block = b"z" * (1024 * 1024)
        sent = 0
        try:
            while sent < HUGE_BODY:
                piece = block[:min(len(block), HUGE_BODY - sent)]
                send(piece)
                sent += len(piece)
        except OSError:
            pass
        return False
    elif path == b"/redirect":
        send(response(b"302 Found", b"", b"Location: http://127.0.0.1:" + str(port).encode() + b"/hello\r\n"))
    elif path == b"/redirect-relative":
        send(response(b"301 Moved Permanently", b"", b"Location: /sub/../hello\r\n"))
    elif path == b"/loop":
        send(response(b"307 Temporary Redirect", b"", b"Location: /loop\r\n"))
    elif path.startswith(b"/say/"):
        # A stand-in save server: /say/INFO-REPLY/UPLOAD-REPLY answers the
        # info request and the upload with the given texts; downloads fail.
        info, _, upload = path[len(b"/say/"):].partition(b"/")
        if method == b"POST":
            send(response(b"200 OK", urllib.parse.unquote_to_bytes(upload)))
        elif b"mode=down" in query:
            send(response(b"404 Not Found", b"no such file"))
        else:
            send(response(b"200 OK", urllib.parse.unquote_to_bytes(info)))
    elif path == b"/silent":
        time.sleep(5)
        return False
    elif path == b"/upload":
        send(response(b"200 OK", parse_multipart(headers.get(b"content-type", b""), body)))
    else:
        send(response(b"500 Internal Server Error", b"unknown test path " + path))
    return True


def serve_connection(connection, port):
    with connection:
        try:
            while True:
                request = read_request(connection)
                if request is None or not answer(connection, port, *request):
                    return
        except (OSError, ssl.SSLError):
            return


def main():
    context = None
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    port = listener.getsockname()[1]
    print(port, flush=True)

    def end_when_input_closes():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_when_input_closes, daemon=True).start()
    threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0)).start()
    while True:
        connection, _ = listener.accept()
        if context is not None:
            try:
                connection.settimeout(10)
                connection = context.wrap_socket(connection, server_side=True)
                connection.settimeout(None)
            except (OSError, ssl.SSLError):
                connection.close()
                continue
        threading.Thread(target=serve_connection, args=(connection, port), daemon=True).start()


if __name__ == "__main__":
    main()
