"""Loopback peers for the socket tests. Prints its port, serves until stdin closes.

Modes:
  echo                 send back everything, close after the client closes
  send-close HEX       send the bytes, then close
  read-send-close HEX  read what the client sent first, send the bytes, then close
  silent               read and discard, never send
  split HEX1 HEX2      send HEX1, wait for one byte from the client, then send HEX2
"""
import os
import socket
import sys
import threading

mode = sys.argv[1]
args = sys.argv[2:]

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(512)
print(server.getsockname()[1], flush=True)


def drain(conn):
    while conn.recv(65536):
        pass


def handle(conn):
    try:
        if mode == "echo":
            while True:
                data = conn.recv(262144)
                if not data:
                    break
                conn.sendall(data)
        elif mode == "send-close":
            conn.sendall(bytes.fromhex(args[0]))
        elif mode == "read-send-close":
            conn.recv(65536)  # the client's first bytes are read, so the close is a plain one
            conn.sendall(bytes.fromhex(args[0]))
        elif mode == "silent":
            drain(conn)
        elif mode == "split":
            conn.sendall(bytes.fromhex(args[0]))
            if conn.recv(1):
                conn.sendall(bytes.fromhex(args[1]))
            drain(conn)
    except OSError:
        pass
    finally:
        conn.close()


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
while True:
    conn, _ = server.accept()
    threading.Thread(target=handle, args=(conn,), daemon=True).start()
