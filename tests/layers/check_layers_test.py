#!/usr/bin/env python3
"""scripts/check-layers on a small tree that breaks each of its rules once, with its own list of
pending files: it must name exactly the breaks listed in esperado.txt, and fail."""
import pathlib
import subprocess
import sys

aqui = pathlib.Path(__file__).resolve().parent
verificador = aqui.parent.parent / "scripts" / "check-layers"
saida = subprocess.run([sys.executable, str(verificador), "--pendentes", str(aqui / "pendentes.txt"), str(aqui / "arvore")],
                       capture_output=True, text=True)
esperado = (aqui / "esperado.txt").read_text(encoding="utf-8")
if saida.returncode != 1 or saida.stdout != esperado:
    print(f"exit code {saida.returncode}; reported:\n{saida.stdout}{saida.stderr}expected:\n{esperado}")
    sys.exit(1)
