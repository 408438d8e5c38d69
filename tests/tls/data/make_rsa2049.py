#!/usr/bin/python3
# Builds an RSA key of exactly 2049 bits (a 1025-bit and a 1024-bit prime from `openssl prime`), which
# `openssl genrsa` does not produce, and writes it as a traditional PEM key to the path given.
import subprocess
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import rsa


def prime(bits):
    out = subprocess.run(["openssl", "prime", "-generate", "-bits", str(bits)], check=True, capture_output=True)
    return int(out.stdout.strip())


e = 65537
while True:
    p, q = prime(1025), prime(1024)
    n = p * q
    phi = (p - 1) * (q - 1)
    if n.bit_length() == 2049 and phi % e != 0:
        break
d = pow(e, -1, phi)
numbers = rsa.RSAPrivateNumbers(p, q, d, d % (p - 1), d % (q - 1), pow(q, -1, p), rsa.RSAPublicNumbers(e, n))
key = numbers.private_key()
with open(sys.argv[1], "wb") as f:
    f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                              serialization.NoEncryption()))
