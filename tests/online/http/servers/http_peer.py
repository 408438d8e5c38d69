#!/usr/bin/python3
"""A scripted HTTP server on 127.0.0.1 for the HTTP client's tests.

Usage: http_peer.py SCRIPT.json LOG [CERT.pem KEY.pem]
With a certificate and key every connection runs TLS.
Prints its port on stdout. Every request (head and body) is appended to LOG as one JSON line
{"conn": n, "at": seconds since the epoch, "request": base64}. SCRIPT: {"routes": {path: [reply, ...]}, "default": reply}; a route's
list gives the replies to its first, second, ... request (the last repeats). A reply:
  {"status": 200, "reason": "OK", "headers": [[name, value]], "body": text, "body_b64": b64,
   "body_size": n (that many bytes of a fixed pattern), "chunked": bool, "chunk_size": n,
   "body_random": n (that many seeded random bytes), "gzip": bool, "gzip_cut": n (keep only the
   first n bytes of the compressed body), "raw_b64": b64 (sent as it stands), "per_write": n, "delay_ms": ms,
   "close": bool (close after the reply), "silent": bool (never answer), "truncate": n (send only
   the first n bytes of the reply, then close), "endless": bool (a chunked body of 64 KiB chunks that
   never ends, until the client goes)}
A reply without "close" keeps the connection open for the next request. "$PORT" in a text body becomes the
server's own port (a reply that names the site's own address). SCRIPT's "tls_switch": {"when_exists": path,
"cert": pem, "key": pem} gives every connection made while that file exists this other certificate (a site
whose certificate runs out between two requests).
"""
import base64, gzip, json, os, socket, ssl, sys, threading, time

script = json.load(open(sys.argv[1]))
log_path = sys.argv[2]
log_lock = threading.Lock()
tls_context = None
if len(sys.argv) > 4:
    tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls_context.load_cert_chain(sys.argv[3], sys.argv[4])
switch_context = None
if tls_context and "tls_switch" in script:
    switch_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    switch_context.load_cert_chain(script["tls_switch"]["cert"], script["tls_switch"]["key"])
counts = {}
conn_counter = [0]
own_port = [0]


built = {}


def build(reply):
    key = json.dumps(reply, sort_keys=True)
    if key not in built:
        built[key] = make(reply)
    return built[key]


def make(reply):
    if "raw_b64" in reply:
        return base64.b64decode(reply["raw_b64"])
    if "body_b64" in reply:
        body = base64.b64decode(reply["body_b64"])
    elif "body_random" in reply:
        import random
        body = random.Random(7).randbytes(reply["body_random"])
    elif "body_size" in reply:
        n = reply["body_size"]
        block = bytes(range(256)) * 4096
        body = (block * (n // len(block) + 1))[:n]
    else:
        body = reply.get("body", "").replace("$PORT", str(own_port[0])).encode("utf-8")
    headers = list(reply.get("headers", []))
    if reply.get("gzip"):
        body = gzip.compress(body)
        if "gzip_cut" in reply:
            body = body[:reply["gzip_cut"]]
        headers.append(["Content-Encoding", "gzip"])
    if reply.get("chunked"):
        size = reply.get("chunk_size", 5)
        out = b""
        for i in range(0, len(body), size):
            piece = body[i:i + size]
            out += b"%x\r\n" % len(piece) + piece + b"\r\n"
        body = out + b"0\r\n\r\n"
        headers.append(["Transfer-Encoding", "chunked"])
    elif not reply.get("no_length"):
        headers.append(["Content-Length", str(len(body))])
    head = "HTTP/1.1 %d %s\r\n" % (reply.get("status", 200), reply.get("reason", "OK"))
    for name, value in headers:
        head += "%s: %s\r\n" % (name, value)
    return head.encode("utf-8") + b"\r\n" + body


def read_request(conn, buf):
    while b"\r\n\r\n" not in buf:
        data = conn.recv(65536)
        if not data:
            return None, buf
        buf += data
    end = buf.index(b"\r\n\r\n") + 4
    head = buf[:end]
    length = 0
    for line in head.split(b"\r\n")[1:]:
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1].strip())
    while len(buf) < end + length:
        data = conn.recv(65536)
        if not data:
            break
        buf += data
    return buf[:end + length], buf[end + length:]


def serve(conn):
    if tls_context:
        context = tls_context
        if switch_context and os.path.exists(script["tls_switch"]["when_exists"]):
            context = switch_context
        try:
            conn = context.wrap_socket(conn, server_side=True)
        except (OSError, ssl.SSLError):
            conn.close()
            return
    conn_counter[0] += 1
    number = conn_counter[0]
    buf = b""
    try:
        while True:
            request, buf = read_request(conn, buf)
            if request is None:
                return
            with log_lock:
                with open(log_path, "a") as log:
                    log.write(json.dumps({"conn": number, "at": time.time(), "request": base64.b64encode(request).decode()}) + "\n")
                path = request.split(b" ")[1].decode("latin-1")
                key = path if path in script.get("routes", {}) else None
                if key is None:
                    reply = script.get("default", {"status": 404, "reason": "Not Found"})
                else:
                    replies = script["routes"][key]
                    index = counts.get(key, 0)
                    counts[key] = index + 1
                    reply = replies[min(index, len(replies) - 1)]
            if reply.get("silent"):
                time.sleep(60)
                return
            if reply.get("endless"):
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             b"Transfer-Encoding: chunked\r\n\r\n")
                chunk = b"%x\r\n" % 65536 + b"7" * 65536 + b"\r\n"
                while True:
                    conn.sendall(chunk)
            data = build(reply)
            if request.startswith(b"HEAD ") and "raw_b64" not in reply:
                data = data[:data.index(b"\r\n\r\n") + 4]
            if "truncate" in reply:
                data = data[:reply["truncate"]]
            step = reply.get("per_write", 0) or len(data)
            for i in range(0, len(data), step):
                conn.sendall(data[i:i + step])
                if reply.get("delay_ms"):
                    time.sleep(reply["delay_ms"] / 1000.0)
            if reply.get("close") or "truncate" in reply:
                return
    except OSError:
        pass
    finally:
        conn.close()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    own_port[0] = server.getsockname()[1]
    print(own_port[0], flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    while True:
        try:
            conn, _ = server.accept()
        except OSError:
            break
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
