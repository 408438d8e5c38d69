#!/usr/bin/python3
# Local servers for the URL-stream tests. Prints "<port> <pid>" on its first line, then serves until killed.
#   url_server.py file PATH [CERT KEY]   serve PATH for any request (https with CERT and KEY)
#   url_server.py silent                 accept connections and never answer
#   url_server.py drop PATH BYTES        send the first BYTES of PATH without a length, then hang up
import http.server
import os
import socket
import ssl
import sys
import threading
import time


def announce(port):
    print(port, os.getpid(), flush=True)


def serve_file(path, cert=None, key=None):
    data = open(path, "rb").read()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "audio/wav")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                self.wfile.write(data)
            except OSError:
                pass

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    announce(server.server_address[1])
    server.serve_forever()


def serve_drop(path, count):
    data = open(path, "rb").read()[: int(count)]
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    announce(s.getsockname()[1])
    while True:
        conn, _ = s.accept()
        conn.recv(65536)
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/wav\r\n\r\n" + data)
        conn.close()


def serve_silent():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    announce(s.getsockname()[1])
    held = []
    while True:
        conn, _ = s.accept()
        held.append(conn)


if __name__ == "__main__":
    if sys.argv[1] == "file":
        serve_file(*sys.argv[2:])
    elif sys.argv[1] == "drop":
        serve_drop(*sys.argv[2:])
    else:
        serve_silent()
