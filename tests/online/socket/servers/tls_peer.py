"""A TLS peer for the blocking-call tests. Prints its port, serves one connection at a time until stdin closes.

Usage: tls_peer.py CERT KEY MODE [ARGS]
  split HEX1 HEX2   after the handshake send HEX1, pause, send HEX2, then echo
  echo              echo everything
  silent            read and discard, never send
  close             close the session shortly after the handshake
  starttls          read one plain line, answer "OK\n" in plain, then run TLS and echo
"""
import os
import socket
import ssl
import sys
import threading
import time

cert, key, mode = sys.argv[1:4]
args = sys.argv[4:]

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)


def echo(conn):
    while True:
        data = conn.recv(65536)
        if not data:
            break
        conn.sendall(data)


def handle(raw):
    try:
        if mode == "starttls":
            line = b""
            while not line.endswith(b"\n"):
                part = raw.recv(1)
                if not part:
                    return
                line += part
            raw.sendall(b"OK\n")
        conn = context.wrap_socket(raw, server_side=True)
        if mode == "split":
            conn.sendall(bytes.fromhex(args[0]))
            time.sleep(0.3)
            conn.sendall(bytes.fromhex(args[1]))
            echo(conn)
        elif mode in ("echo", "starttls"):
            echo(conn)
        elif mode == "silent":
            while conn.recv(65536):
                pass
        elif mode == "close":
            time.sleep(0.3)
            conn.unwrap()
        conn.close()
    except (OSError, ssl.SSLError):
        pass
    finally:
        raw.close()


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
while True:
    c, _ = server.accept()
    threading.Thread(target=handle, args=(c,), daemon=True).start()
