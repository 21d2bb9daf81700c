#!/usr/bin/env python3
"""A large loopback download through the Windows build's URL-moniker transfer under Wine, against
`curl -o` on Linux, from the same server in the same run:
    comparar_download.py [--mb N] [--repeticoes N] COMMAND...
COMMAND runs bench_download_win32.exe (e.g. scripts/wine-run PREFIX build-win32/bench/...exe); it
is given the URL and the size and prints the seconds from its request to its complete file. The
server is python's threading http.server over an N MB file (256 by default) in a temporary
folder. One untimed round of each first, then the repetitions in turns; the ratio is of the
medians. Exits 1 when a download fails."""
import argparse
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class Tratador(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def criar_arquivo(caminho, megabytes):
    bloco = os.urandom(1 << 20)  # incompressible, and written fast
    with open(caminho, "wb") as arquivo:
        for _ in range(megabytes):
            arquivo.write(bloco)


def tempo_curl(url, destino):
    inicio = time.perf_counter()
    subprocess.run(["curl", "-s", "-f", "--noproxy", "*", "-o", destino, url], check=True)
    return time.perf_counter() - inicio


def tempo_nosso(comando, url, tamanho):
    saida = subprocess.run(comando + [url, str(tamanho)], capture_output=True, text=True)
    valores = dict(linha.split(None, 1) for linha in saida.stdout.splitlines() if " " in linha)
    if saida.returncode != 0 or "segundos" not in valores:
        sys.exit("the transfer failed (%d): %s %s" % (saida.returncode, saida.stdout, saida.stderr))
    return float(valores["segundos"]), float(valores.get("recebido", "-1"))


def main():
    opcoes = argparse.ArgumentParser()
    opcoes.add_argument("--mb", type=int, default=256)
    opcoes.add_argument("--repeticoes", type=int, default=5)
    opcoes.add_argument("comando", nargs=argparse.REMAINDER)
    args = opcoes.parse_args()
    with tempfile.TemporaryDirectory() as pasta:
        origem = os.path.join(pasta, "grande.bin")
        criar_arquivo(origem, args.mb)
        tamanho = os.path.getsize(origem)
        servidor = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), lambda *a, **k: Tratador(*a, directory=pasta, **k))
        servidor.daemon_threads = True
        threading.Thread(target=servidor.serve_forever, daemon=True).start()
        url = "http://127.0.0.1:%d/grande.bin" % servidor.server_address[1]
        destino = os.path.join(pasta, "curl.bin")
        tempo_curl(url, destino)
        tempo_nosso(args.comando, url, tamanho)
        curl, nosso, recebido = [], [], []
        for _ in range(args.repeticoes):
            curl.append(tempo_curl(url, destino))
            segundos, ultimo_byte = tempo_nosso(args.comando, url, tamanho)
            nosso.append(segundos)
            recebido.append(ultimo_byte)
        servidor.shutdown()
    print("%-40s %12s %12s %6s" % ("case", "median ms", "min ms", "reps"))
    for nome, tempos in (("CurlLinux", curl), ("URLMonikerWine", nosso), ("URLMonikerUltimoByte", recebido)):
        print("%-40s %12.1f %12.1f %6d" % (nome, statistics.median(tempos) * 1e3, min(tempos) * 1e3, len(tempos)))
    print("ratio  %-78s %6.2fx" % ("%d MB download, URL monikers under Wine / curl -o on Linux" % args.mb,
                                   statistics.median(nosso) / statistics.median(curl)))
    print("ratio  %-78s %6.2fx" % ("  of which urlmon's last byte / the file handed over",
                                   statistics.median(recebido) / statistics.median(nosso)))


if __name__ == "__main__":
    main()
