#!/usr/bin/env python3
"""Writes the PuTTY and SSH.COM key fixtures of the SSH tests from fresh
ssh-keygen keys. Run it in this folder; it needs ssh-keygen, openssl and the
argon2 command (Debian package argon2)."""
import base64, hashlib, hmac, os, struct, subprocess, tempfile

PASS = b"tessaly pass"

def u32(v): return struct.pack(">I", v)
def sstr(b): return u32(len(b)) + b
def mpint(v):
    if v == 0: return sstr(b"")
    b = v.to_bytes((v.bit_length() + 8) // 8, "big")
    return sstr(b)

class R:
    def __init__(self, b): self.b, self.p = b, 0
    def u32(self):
        v = struct.unpack(">I", self.b[self.p:self.p + 4])[0]; self.p += 4; return v
    def s(self):
        n = self.u32(); v = self.b[self.p:self.p + n]; self.p += n; return v
    def mp(self): return int.from_bytes(self.s(), "big")

def openssh_parts(path):
    text = open(path).read().split("\n")
    blob = base64.b64decode("".join(l for l in text if l and not l.startswith("-----")))
    assert blob.startswith(b"openssh-key-v1\0")
    r = R(blob[15:])
    assert r.s() == b"none"; r.s(); r.s(); assert r.u32() == 1
    pub = r.s(); priv = R(r.s()); priv.u32(); priv.u32()
    return pub, priv.s(), priv

def keygen(kind, path):
    subprocess.run(["ssh-keygen", "-q", "-t", kind, "-N", "", "-C", "tessaly-" + kind, "-f", path] +
                   (["-b", "2048"] if kind == "rsa" else []), check=True)

def enc(cipher, key, iv, data):
    return subprocess.run(["openssl", "enc", "-" + cipher, "-K", key.hex(), "-iv", iv.hex(), "-nopad"],
                          input=data, stdout=subprocess.PIPE, check=True).stdout

def lines(b64, width):
    return [b64[i:i + width] for i in range(0, len(b64), width)]

ARGON2_SALT = b"tessaly-salt-0001"

def argon2(passphrase):
    out = subprocess.run(["argon2", ARGON2_SALT.decode(), "-id", "-t", "3", "-k", "8192", "-p", "1",
                          "-l", "80", "-r"], input=passphrase, stdout=subprocess.PIPE, check=True)
    return bytes.fromhex(out.stdout.decode().strip())

def ppk(version, kind, pub, priv, comment, passphrase):
    encryption = "aes256-cbc" if passphrase else "none"
    if passphrase:
        priv += hashlib.sha1(priv).digest()[: (-len(priv)) % 16]
    mac_data = sstr(kind) + sstr(encryption.encode()) + sstr(comment) + sstr(pub) + sstr(priv)
    derived = argon2(passphrase) if version == 3 and passphrase else None
    if version == 2:
        mac_key = hashlib.sha1(b"putty-private-key-file-mac-key" + (passphrase or b"")).digest()
        mac = hmac.new(mac_key, mac_data, hashlib.sha1).hexdigest()
    else:
        mac = hmac.new(derived[48:80] if derived else b"", mac_data, hashlib.sha256).hexdigest()
    if passphrase and version == 2:
        key = (hashlib.sha1(b"\0\0\0\0" + passphrase).digest() +
               hashlib.sha1(b"\0\0\0\1" + passphrase).digest())[:32]
        priv = enc("aes-256-cbc", key, b"\0" * 16, priv)
    elif passphrase:
        priv = enc("aes-256-cbc", derived[:32], derived[32:48], priv)
    pl = lines(base64.b64encode(pub).decode(), 64)
    vl = lines(base64.b64encode(priv).decode(), 64)
    out = ["PuTTY-User-Key-File-%d: %s" % (version, kind.decode()), "Encryption: " + encryption,
           "Comment: " + comment.decode(), "Public-Lines: %d" % len(pl)] + pl
    if derived:
        out += ["Key-Derivation: Argon2id", "Argon2-Memory: 8192", "Argon2-Passes: 3",
                "Argon2-Parallelism: 1", "Argon2-Salt: " + ARGON2_SALT.hex()]
    out += ["Private-Lines: %d" % len(vl)] + vl + ["Private-MAC: " + mac]
    return "\r\n".join(out) + "\r\n"

def sshcom_mp(v): return u32(v.bit_length()) + v.to_bytes((v.bit_length() + 7) // 8, "big")

def sshcom(e, d, n, p, q, passphrase):
    u = pow(p, -1, q)
    data = sshcom_mp(e) + sshcom_mp(d) + sshcom_mp(n) + sshcom_mp(u) + sshcom_mp(p) + sshcom_mp(q)
    data = u32(len(data)) + data
    cipher = b"3des-cbc" if passphrase else b"none"
    if passphrase:
        data += b"\0" * ((-len(data)) % 8)
        h1 = hashlib.md5(passphrase).digest()
        key = (h1 + hashlib.md5(passphrase + h1).digest())[:24]
        data = enc("des-ede3-cbc", key, b"\0" * 8, data)
    body = sstr(b"if-modn{sign{rsa-pkcs1-sha1},encrypt{rsa-pkcs1v2-oaep}}") + sstr(cipher) + sstr(data)
    blob = u32(0x3f6ff9eb) + u32(8 + len(body)) + body
    out = ["---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----", 'Comment: "tessaly-sshcom"']
    out += lines(base64.b64encode(blob).decode(), 70) + ["---- END SSH2 ENCRYPTED PRIVATE KEY ----"]
    return "\n".join(out) + "\n"

def main():
    tmp = tempfile.mkdtemp()
    rsa = os.path.join(tmp, "rsa"); keygen("rsa", rsa)
    pub, kind, pr = openssh_parts(rsa)
    n, e, d, iqmp, p, q = pr.mp(), pr.mp(), pr.mp(), pr.mp(), pr.mp(), pr.mp()
    rsa_priv = mpint(d) + mpint(p) + mpint(q) + mpint(iqmp)
    rsa_pub_line = open(rsa + ".pub").read()
    open("rsa-v2.ppk", "w", newline="").write(ppk(2, kind, pub, rsa_priv, b"tessaly-rsa", None))
    open("rsa-v2-pass.ppk", "w", newline="").write(ppk(2, kind, pub, rsa_priv, b"tessaly-rsa", PASS))
    open("rsa-sshcom.key", "w").write(sshcom(e, d, n, p, q, None))
    open("rsa-sshcom-pass.key", "w").write(sshcom(e, d, n, p, q, PASS))
    open("rsa.pub", "w").write(rsa_pub_line)

    ed = os.path.join(tmp, "ed"); keygen("ed25519", ed)
    pub, kind, pr = openssh_parts(ed)
    pk = pr.s(); sk = pr.s()
    # PuTTY keeps the 32-byte secret as a little-endian number.
    seed = sk[:32].rstrip(b"\0")
    open("ed25519-v3.ppk", "w", newline="").write(ppk(3, kind, pub, sstr(seed), b"tessaly-ed25519", None))
    open("ed25519-v3-pass.ppk", "w", newline="").write(ppk(3, kind, pub, sstr(seed), b"tessaly-ed25519", PASS))
    open("ed25519.pub", "w").write(open(ed + ".pub").read())

if __name__ == "__main__":
    main()
