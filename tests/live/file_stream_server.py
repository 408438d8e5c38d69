#!/usr/bin/python3
"""Finite streams for the live-source tests, on 127.0.0.1 (stream_server.py sends the endless one).

/with/NAME     the file NAME of the folder given as the argument, with a Content-Length
/without/NAME  the same without a length: HTTP/1.0, the connection closed after the data
Prints "PORT <port>" once it listens, then serves until killed.
"""
import http.server
import os
import sys

FOLDER = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        try:
            if len(parts) == 2 and parts[0] in ("with", "without"):
                self.finite(os.path.join(FOLDER, os.path.basename(parts[1])), parts[0] == "with")
            else:
                self.send_error(404)
        except OSError:
            pass

    def finite(self, path, length):
        data = open(path, "rb").read()
        if not length:
            self.protocol_version = "HTTP/1.0"
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(len(data)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
