#!/usr/bin/env python3
"""Runs a command with a loopback HTTP server beside it:
    servidor_http.py COMMAND [ARGS...]
The server listens on a free port of 127.0.0.1 chosen by the system; the command finds it in
KELD_SERVIDOR_TESTE ("http://127.0.0.1:PORT"), in KELD_SERVIDOR_FECHADO the address of a
port that is bound but never listens, so connecting to it is refused, and in KELD_SERVIDOR_MUDO
the address of a port that takes connections (the system's backlog) but never answers. Paths:
    /retrato.png  200, a 3000-byte body (bytes 0..255 repeated), image/png
    /quadrado.png 200, a true PNG: 40 x 40 pixels of one colour, RGB (200, 30, 60)
    /ausente      404 with a short body
    /lento        200 announcing 1 MB, sending 1000 bytes every 50 ms for 10 s or until the
                  client goes
    /lento/estado how the last /lento went: "enviando", "interrompido" (the client went) or
                  "completo"
Exits with the command's status."""
import http.server
import os
import socket
import subprocess
import sys
import struct
import threading
import time
import zlib

CORPO = bytes(i % 256 for i in range(3000))


def png_de_uma_cor(largura, altura, rgb):
    def pedaco(tipo, dados):
        return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados))
    linhas = b"".join(b"\0" + bytes(rgb) * largura for _ in range(altura))
    return (b"\x89PNG\r\n\x1a\n" + pedaco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 2, 0, 0, 0)) +
            pedaco(b"IDAT", zlib.compress(linhas)) + pedaco(b"IEND", b""))


QUADRADO = png_de_uma_cor(40, 40, (200, 30, 60))
estado_lento = b"nenhum"


class Tratador(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def responder(self, codigo, corpo, tipo, anunciado=None):
        self.send_response(codigo)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(corpo) if anunciado is None else anunciado))
        self.end_headers()
        self.wfile.write(corpo)

    def lento(self):
        global estado_lento
        estado_lento = b"enviando"
        try:
            self.responder(200, b"", "application/octet-stream", anunciado=1000000)
            for _ in range(200):
                self.wfile.write(b"x" * 1000)
                self.wfile.flush()
                time.sleep(0.05)
            estado_lento = b"completo"
        except (BrokenPipeError, ConnectionResetError):
            estado_lento = b"interrompido"

    def do_GET(self):
        try:
            if self.path == "/retrato.png":
                self.responder(200, CORPO, "image/png")
            elif self.path == "/quadrado.png":
                self.responder(200, QUADRADO, "image/png")
            elif self.path == "/lento":
                self.lento()
            elif self.path == "/lento/estado":
                self.responder(200, estado_lento, "text/plain")
            else:
                self.responder(404, b"nada aqui", "text/plain")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
    servidor.daemon_threads = True
    threading.Thread(target=servidor.serve_forever, daemon=True).start()
    fechado = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    fechado.bind(("127.0.0.1", 0))
    mudo = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    mudo.bind(("127.0.0.1", 0))
    mudo.listen(16)
    ambiente = dict(os.environ, KELD_SERVIDOR_TESTE="http://127.0.0.1:%d" % servidor.server_address[1],
                    KELD_SERVIDOR_FECHADO="http://127.0.0.1:%d" % fechado.getsockname()[1],
                    KELD_SERVIDOR_MUDO="http://127.0.0.1:%d" % mudo.getsockname()[1])
    sys.exit(subprocess.call(sys.argv[1:], env=ambiente))


if __name__ == "__main__":
    main()
