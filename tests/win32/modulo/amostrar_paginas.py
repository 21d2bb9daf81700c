#!/usr/bin/env python3
"""Takes the sample points of the view's three pages from the Linux build, for the Windows
build's comparison of its own screenshots (PaginasDllTest.cpp):
    amostrar_paginas.py KELD-HOST MODULE.so OUTPUT
runs KELD-HOST --screenshot of a new character on each page (under xvfb-run, on a screen large
enough for a whole page) and writes one line per sample point: "PAGE X Y RRGGBB", X and Y from
the page's top-left corner. A point is kept where the 7 x 7 pixels around it are of one colour
(within 2 levels), away from text and edges, whose drawing differs between the platforms'
fonts and frames. A box of the system's tooltip colour is written as "info" instead of its
colour: each system shows its own."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

CANTO = (244, 234, 213)  # the pages' pictures begin with this colour at their top-left corner
COR_DICA = (255, 255, 220)  # Qt's tooltip colour, where the view asks for the system's
PASSO = 24
PAGINA = (997, 1040)


def ler_png(caminho):
    dados = open(caminho, "rb").read()
    pos, idat = 8, b""
    while pos < len(dados):
        n, tipo = struct.unpack(">I4s", dados[pos:pos + 8])
        corpo = dados[pos + 8:pos + 8 + n]
        if tipo == b"IHDR":
            largura, altura, profundidade, cor = struct.unpack(">IIBB", corpo[:10])
        elif tipo == b"IDAT":
            idat += corpo
        pos += 12 + n
    assert profundidade == 8 and cor in (2, 6), "8-bit RGB or RGBA only"
    bpp = 3 if cor == 2 else 4
    passo = largura * bpp
    cru = zlib.decompress(idat)
    anterior = bytearray(passo)
    linhas = []
    for y in range(altura):
        filtro = cru[y * (passo + 1)]
        linha = bytearray(cru[y * (passo + 1) + 1:(y + 1) * (passo + 1)])
        for i in range(passo):
            a = linha[i - bpp] if i >= bpp else 0
            b = anterior[i]
            c = anterior[i - bpp] if i >= bpp else 0
            if filtro == 1:
                linha[i] = (linha[i] + a) & 255
            elif filtro == 2:
                linha[i] = (linha[i] + b) & 255
            elif filtro == 3:
                linha[i] = (linha[i] + (a + b) // 2) & 255
            elif filtro == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                linha[i] = (linha[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        linhas.append([tuple(linha[x * bpp:x * bpp + 3]) for x in range(largura)])
        anterior = linha
    return linhas


def origem(pixels):
    for y in range(300):
        for x in range(100):
            if pixels[y][x] == CANTO and pixels[y + 2][x + 2] != CANTO:
                return x, y
    raise SystemExit("the page's corner is not in the screenshot")


def plano(pixels, x, y):
    c = pixels[y][x]
    return all(max(abs(a - b) for a, b in zip(pixels[yy][xx], c)) <= 2
               for yy in range(y - 3, y + 4) for xx in range(x - 3, x + 4))


def main():
    host, modulo, saida = sys.argv[1:4]
    linhas = []
    with tempfile.TemporaryDirectory() as pasta:
        for pagina in (1, 2, 3):
            png = os.path.join(pasta, "pagina%d.png" % pagina)
            subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1400x1300x24", "env", "QT_QPA_PLATFORM=xcb", host,
                            "--module", modulo, "--screenshot", png, "--page", str(pagina)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            pixels = ler_png(png)
            ox, oy = origem(pixels)
            for y in range(4, PAGINA[1] - 4, PASSO):
                for x in range(4, PAGINA[0] - 4, PASSO):
                    if not plano(pixels, ox + x, oy + y):
                        continue
                    cor = pixels[oy + y][ox + x]
                    valor = "info" if cor == COR_DICA else "%02X%02X%02X" % cor
                    linhas.append("%d %d %d %s" % (pagina, x, y, valor))
    with open(saida, "w") as arquivo:
        arquivo.write("\n".join(linhas) + "\n")


if __name__ == "__main__":
    main()
