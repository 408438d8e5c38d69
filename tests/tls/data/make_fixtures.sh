#!/bin/sh
# Regenerates the key, certificate and signature fixtures of the TLS tests with the openssl command.
set -e
cd "$(dirname "$0")"
printf 'Stingrack signature fixture: jingles & beds\n' > message.txt
for bits in 2047 2048 2049; do
  if [ $bits = 2049 ]; then
    /usr/bin/python3 ./make_rsa2049.py rsa$bits.pem
  else
    openssl genrsa -traditional -out rsa$bits.pem $bits 2>/dev/null
  fi
  openssl rsa -in rsa$bits.pem -traditional -outform DER -out rsa$bits.key.der 2>/dev/null
  openssl req -x509 -new -key rsa$bits.pem -subj "/CN=rsa$bits.test" -days 36500 -outform DER -out rsa$bits.crt.der
  openssl dgst -sha256 -sign rsa$bits.pem -out rsa$bits.pkcs1-sha256.sig message.txt
  openssl dgst -sha256 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:digest -sign rsa$bits.pem \
    -out rsa$bits.pss-sha256.sig message.txt
done
openssl dgst -sha384 -sign rsa2048.pem -out rsa2048.pkcs1-sha384.sig message.txt
openssl dgst -sha512 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:digest -sign rsa2048.pem \
  -out rsa2048.pss-sha512.sig message.txt
openssl pkcs8 -topk8 -nocrypt -in rsa2048.pem -outform DER -out rsa2048.pk8.der
openssl pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 -passout pass:studio -in rsa2048.pem -outform DER \
  -out rsa2048.pk8enc.der
for curve in 256 384; do
  name=prime256v1; [ $curve = 384 ] && name=secp384r1
  openssl ecparam -name $name -genkey -noout -out p$curve.pem
  openssl ec -in p$curve.pem -outform DER -out p$curve.key.der 2>/dev/null
  openssl req -x509 -new -key p$curve.pem -subj "/CN=p$curve.test" -days 36500 -outform DER -out p$curve.crt.der
  openssl dgst -sha$curve -sign p$curve.pem -out p$curve.ecdsa-sha$curve.sig message.txt
done
openssl pkcs8 -topk8 -nocrypt -in p256.pem -outform DER -out p256.pk8.der
rm -f ./*.pem
chmod 644 ./*.der ./*.sig
