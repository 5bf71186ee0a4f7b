# Listeners for the preview's wall check: TCP and UDP on each address given,
# a TURN server that answers an allocation with 401 (so that a client would
# send its user name next), every byte heard written to the log.
# Usage: wall_listeners.py LOG PORTFILE ADDRESS...
import socket
import struct
import sys
import threading

log_path, port_path, addresses = sys.argv[1], sys.argv[2], sys.argv[3:]
lock = threading.Lock()


def heard(what):
    with lock, open(log_path, 'a') as log:
        log.write(what + '\n')


def turn_401(data):
    if len(data) < 20 or struct.unpack('>I', data[4:8])[0] != 0x2112A442:
        return None
    def attr(kind, value):
        return struct.pack('>HH', kind, len(value)) + value + b'\0' * ((4 - len(value) % 4) % 4)
    body = attr(0x0009, struct.pack('>HBB', 0, 4, 1) + b'Unauthorized') + attr(0x0014, b'zkl') + attr(0x0015, b'nonce')
    return struct.pack('>HHI', struct.unpack('>H', data[:2])[0] | 0x0110, len(body), 0x2112A442) + data[8:20] + body


def serve_tcp(sock, where):
    while True:
        conn, peer = sock.accept()
        def talk(conn=conn, peer=peer):
            heard('tcp %s from %s' % (where, peer))
            try:
                conn.settimeout(10)
                while True:
                    data = conn.recv(65536)
                    if not data:
                        break
                    heard('tcp %s %r' % (where, data[:200]))
                    answer = turn_401(data)
                    if answer:
                        conn.sendall(answer)
            except OSError:
                pass
            conn.close()
        threading.Thread(target=talk, daemon=True).start()


def serve_udp(sock, where):
    while True:
        data, peer = sock.recvfrom(65536)
        heard('udp %s from %s %r' % (where, peer, data[:200]))
        answer = turn_401(data)
        if answer:
            sock.sendto(answer, peer)


# One port for all: TCP and UDP on it, on every address.
for _ in range(50):
    probe = socket.socket()
    probe.bind((addresses[0], 0))
    port = probe.getsockname()[1]
    probe.close()
    try:
        socks = []
        for address in addresses:
            t = socket.socket()
            t.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            t.bind((address, port))
            t.listen(20)
            u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            u.bind((address, port))
            socks.append((t, u, '%s:%d' % (address, port)))
        break
    except OSError:
        continue
for t, u, where in socks:
    threading.Thread(target=serve_tcp, args=(t, where), daemon=True).start()
    threading.Thread(target=serve_udp, args=(u, where), daemon=True).start()
with open(port_path, 'w') as f:
    f.write('%d\n' % port)
threading.Event().wait()
