#!/usr/bin/python3
"""A local radio stream for the live-source tests, on 127.0.0.1.

/tone.wav  an endless 440 Hz sine (amplitude 0.5, 44.1 kHz stereo 16-bit WAV), sent chunked at about
           real-time pace after a two-second head start, as an internet radio sends.
A second port accepts connections and never answers; a third is closed (nothing listens there).
Prints "PORTS <stream> <silent> <closed>" once everything listens, then serves until killed.
"""
import http.server
import math
import socket
import struct
import sys
import threading
import time

RATE = 44100
FREQ = 440.0


def wav_header():
    size = 0x7FFFFFF0
    return (b"RIFF" + struct.pack("<I", size + 36) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16) + b"data" + struct.pack("<I", size))


def tone_block(start, frames):
    out = bytearray()
    for n in range(start, start + frames):
        v = int(0.5 * 32767 * math.sin(2 * math.pi * FREQ * n / RATE))
        out += struct.pack("<hh", v, v)
    return bytes(out)


PERIOD = tone_block(0, RATE // 10 * 1)  # 0.1 s; 440 Hz fits 44 whole cycles into it


class Stream(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def chunk(self, data):
        self.wfile.write(b"%x\r\n" % len(data) + data + b"\r\n")

    def do_GET(self):
        if self.path != "/tone.wav":
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "audio/wav")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            self.chunk(wav_header())
            for _ in range(20):
                self.chunk(PERIOD)
            start = time.monotonic()
            sent = 0
            while True:
                self.chunk(PERIOD)
                sent += 1
                ahead = sent * 0.1 - (time.monotonic() - start)
                if ahead > 0:
                    time.sleep(ahead)
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass


def silent(listener):
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)  # never read, never answered


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Stream)
    server.daemon_threads = True
    quiet = socket.socket()
    quiet.bind(("127.0.0.1", 0))
    quiet.listen(8)
    closed = socket.socket()
    closed.bind(("127.0.0.1", 0))
    closed_port = closed.getsockname()[1]
    closed.close()
    threading.Thread(target=silent, args=(quiet,), daemon=True).start()
    print("PORTS %d %d %d" % (server.server_address[1], quiet.getsockname()[1], closed_port), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
