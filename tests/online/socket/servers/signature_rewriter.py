"""A TCP relay on 127.0.0.1 in front of a TLS 1.2 server: it prints its port and passes everything on, except
that with "long-length" it writes the signature of the server's ServerKeyExchange with the length of its DER
sequence in the long form (0x81 and the length byte): the same r and s, but no longer DER. Serves one client
at a time until stdin closes.

Usage: signature_rewriter.py UPSTREAM_PORT pass|long-length
"""
import os
import socket
import struct
import sys
import threading

upstream = int(sys.argv[1])
mode = sys.argv[2]

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)


def rewrite_key_exchange(body):
    # ECParameters (curve type, named curve), the point, then the scheme and the signature.
    point_end = 4 + body[3]
    scheme = body[point_end:point_end + 2]
    (sig_len,) = struct.unpack(">H", body[point_end + 2:point_end + 4])
    sig = body[point_end + 4:point_end + 4 + sig_len]
    if sig[0] != 0x30 or sig[1] >= 0x80:
        return body
    sig = b"\x30\x81" + sig[1:]
    return body[:point_end] + scheme + struct.pack(">H", len(sig)) + sig + body[point_end + 4 + sig_len:]


def relay_client_to_server(client, up):
    try:
        while True:
            data = client.recv(65536)
            if not data:
                break
            up.sendall(data)
    except OSError:
        pass
    finally:
        try:
            up.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def relay_server_to_client(up, client):
    records = b""
    handshake = b""
    plain = mode == "pass"
    try:
        while True:
            data = up.recv(65536)
            if not data:
                break
            if plain:
                client.sendall(data)
                continue
            records += data
            out = b""
            while len(records) >= 5:
                kind, version, length = records[0], records[1:3], struct.unpack(">H", records[3:5])[0]
                if len(records) < 5 + length:
                    break
                fragment, records = records[5:5 + length], records[5 + length:]
                if kind != 22:
                    # From the change of cipher spec on the records are protected: pass them unchanged.
                    out += bytes([kind]) + version + struct.pack(">H", length) + fragment + records
                    records = b""
                    plain = True
                    break
                handshake += fragment
                messages = b""
                while len(handshake) >= 4:
                    size = int.from_bytes(handshake[1:4], "big")
                    if len(handshake) < 4 + size:
                        break
                    kind_hs, body = handshake[0], handshake[4:4 + size]
                    handshake = handshake[4 + size:]
                    if kind_hs == 12:
                        body = rewrite_key_exchange(body)
                    messages += bytes([kind_hs]) + len(body).to_bytes(3, "big") + body
                if messages:
                    out += bytes([22]) + version + struct.pack(">H", len(messages)) + messages
            if out:
                client.sendall(out)
    except OSError:
        pass
    finally:
        try:
            client.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve():
    while True:
        client, _ = server.accept()
        up = socket.create_connection(("127.0.0.1", upstream))
        threading.Thread(target=relay_client_to_server, args=(client, up), daemon=True).start()
        threading.Thread(target=relay_server_to_client, args=(up, client), daemon=True).start()


threading.Thread(target=serve, daemon=True).start()
sys.stdin.read()
os._exit(0)
