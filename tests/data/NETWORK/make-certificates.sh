#!/usr/bin/env bash
# Makes the certificates of the TLS tests: a test certificate authority, a
# server certificate it signs for the name "navarel.test", one it signs for
# another name, and a self-signed one for "navarel.test" that nobody trusts.
# Run it from this folder; the results are committed, valid for a century.
set -euo pipefail
days=36500
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

key ca.key
openssl req -x509 -new -key ca.key -sha256 -days "$days" -subj "/CN=Navarel Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem

sign() {  # name subject-alt-names
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days "$days" -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm "$1.csr" "$1.ext"
}
sign server "DNS:navarel.test,IP:127.0.0.1"
sign wrong-name "DNS:other.test"

key self-signed.key
openssl req -x509 -new -key self-signed.key -sha256 -days "$days" -subj "/CN=navarel.test" \
  -addext "subjectAltName=DNS:navarel.test" -out self-signed.pem
rm -f ca.key ca.srl
