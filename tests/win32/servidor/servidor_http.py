#!/usr/bin/env python3
"""Runs a command with a loopback HTTP server beside it:
    servidor_http.py COMMAND [ARGS...]
The server listens on a free port of 127.0.0.1 chosen by the system; the command finds it in
KELD_SERVIDOR_TESTE ("http://127.0.0.1:PORT"). Paths:
    /retrato.png  200, a 3000-byte body (bytes 0..255 repeated), image/png
    /ausente      404 with a short body
    /lento        200 announcing 1 MB, sending 1000 bytes every 50 ms until the client goes
Exits with the command's status."""
import http.server
import os
import subprocess
import sys
import threading
import time

CORPO = bytes(i % 256 for i in range(3000))


class Tratador(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def responder(self, codigo, corpo, tipo, anunciado=None):
        self.send_response(codigo)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(corpo) if anunciado is None else anunciado))
        self.end_headers()
        self.wfile.write(corpo)

    def do_GET(self):
        try:
            if self.path == "/retrato.png":
                self.responder(200, CORPO, "image/png")
            elif self.path == "/lento":
                self.responder(200, b"", "application/octet-stream", anunciado=1000000)
                for _ in range(200):  # 10 s at most
                    self.wfile.write(b"x" * 1000)
                    self.wfile.flush()
                    time.sleep(0.05)
            else:
                self.responder(404, b"nada aqui", "text/plain")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
    servidor.daemon_threads = True
    threading.Thread(target=servidor.serve_forever, daemon=True).start()
    ambiente = dict(os.environ, KELD_SERVIDOR_TESTE="http://127.0.0.1:%d" % servidor.server_address[1])
    sys.exit(subprocess.call(sys.argv[1:], env=ambiente))


if __name__ == "__main__":
    main()
