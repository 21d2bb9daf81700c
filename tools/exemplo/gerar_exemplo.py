#!/usr/bin/env python3
"""Writes the example character of examples/: its saved sheet as keld-ficha JSON
(examples/Aelin.json, every page filled) and its portrait (examples/retrato.png).

The portrait's address in the JSON is "retrato.png", relative to the JSON file; keld-ficha build
turns it into the file:// URL of that file when it builds the character file.

    tools/exemplo/gerar_exemplo.py    # rewrites both files
"""
import json
import math
import pathlib
import struct
import zlib

RAIZ = pathlib.Path(__file__).resolve().parents[2]
TEXTO, INTEIRO = 256, 3


def faixa(radical, primeiro, ultimo):
    return [f"{radical} {n}" for n in range(primeiro, ultimo + 1)]


def caixa_de_texto():
    c = [("Nome", "Aelin Vasquarel"), ("Raça", "Meio-elfa"), ("Classe", "Arcanista"),
         ("Elemento", "Vento"), ("Alinhamento", "Neutra e boa"), ("Idade", 27), ("Nível", 7),
         ("PVs", 64), ("PMs", 88), ("PVs Atuais", 51), ("PMs Atuais", 70),
         ("Progressão", "Nível 5: Tempestade menor.\nNível 6: +2 em Inteligência.\nNível 7: Asas de vento."),
         ("Foto", "retrato.png")]
    atributos = ["Força", "Magia", "Agilidade", "Resistência", "Inteligência", "Percepção", "Vontade",
                 "Sorte", "DefesaFísica", "DefesaMágica", "Carisma"]
    c += [(a + "Real", 8 + i % 5) for i, a in enumerate(atributos)]
    modif = ["ForçaModif", "MagiaModif", "AgilidadeModf", "ResistênciaModif", "InteligênciaModif",
             "PercepçãoModif", "CarismaModif", "VontadeModif", "DefesaFísicaModif", "DefesaMágicaModif",
             "SorteModif"]
    c += [(m, i % 3) for i, m in enumerate(modif)]
    habilidades = ["Leitura de runas", "Voo planado", "Escudo de ar", "Sopro gélido", "Passo leve",
                   "Empatia animal", "Rajada", "Cura menor", "Sentir magia", "Disfarce", "Meditação"]
    nomes = faixa("Habilidade", 1, 6) + faixa("Habilidade", 8, 11) + ["Habilidade 7"]
    ordem = list(range(6)) + list(range(7, 11)) + [6]
    c += [(n, habilidades[i]) for n, i in zip(nomes, ordem)]
    c += [(n, 1 + i % 4) for i, n in enumerate(faixa("Habilidade Nível", 1, 11))]
    c += [("Mão Direita", "Cajado de freixo"), ("Mão Esquerda", "Adaga rúnica"),
          ("Relíquia 1", "Amuleto do vento"), ("Relíquia 2", "Anel de prata"), ("Proteção", "Manto de viagem"),
          ("Mão Direita Descrição", "+2 em Magia; canaliza rajadas"), ("Mão Esquerda Descrição", "1d4, fere espíritos"),
          ("Relíquia 1 Descrição", "Uma vez por dia, voo por um minuto"),
          ("Relíquia 2 Descrição", "Herança da mãe; brilha perto de mortos-vivos"),
          ("Proteção Descrição", "+1 em Defesa Mágica"), ("Experiência", "7.450"), ("Dinheiro", "312 peças de ouro")]
    dots = ["Bolinhas"] + faixa("Bolinhas", 2, 9) + ["Bolinhas  10"] + faixa("Bolinhas", 11, 22)
    c += [(n, (3 + i * 2) % 6) for i, n in enumerate(dots)]
    c += [("Limit Breack 1", "T"), ("Limit Breack 2", "F")]
    return c


def pagina2():
    magias = ["Brisa curativa", "Lâmina de ar", "Redemoinho", "Silêncio", "Névoa", "Salto do falcão",
              "Trovão", "Escudo de vento", "Voz distante", "Asas", "Ciclone", "Tempestade menor",
              "Calmaria", "Olho da tormenta"]
    c = [(n, magias[i]) for i, n in enumerate(["Magia"] + faixa("Magia", 1, 13))]
    x = faixa("Magia X", 1, 11) + ["Magia X 13", "Magia X 14", "Magia X 12"]
    c += [(n, 1 + i % 3) for i, n in enumerate(x)]
    c += [(n, 2 + i) for i, n in enumerate(faixa("Magia PM", 1, 14))]
    golpes = ["Corte do vendaval", "Queda livre", "Mil penas", "Garra do céu", "Pulso", "Vórtice",
              "Espiral", "Sopro final", "Raio duplo", "Furacão", "Última brisa"]
    c += [(n, golpes[i]) for i, n in enumerate(faixa("GF", 1, 11))]
    c += [(n, 1 + i % 2) for i, n in enumerate(faixa("GF X", 1, 11))]
    c += [(n, 5 + i) for i, n in enumerate(faixa("GF PM", 1, 11))]
    c += [("Tech Points Acumulados", 40), ("Tech Points Gastos", 25), ("Tech Points Total", 15),
          ("MP Extra Acumulados", 30), ("MP Extra Gastos", 12), ("MP Extra Total", 18)]
    lbs = ["Céu partido: todos os inimigos à vista sofrem 4d10", "Asas da aurora: cura o grupo inteiro",
           "Olho do furacão: imóvel por três turnos", "Canção do vento: +3 em tudo por uma cena",
           "Último suspiro: volta com 1 PV uma vez"]
    c += [(n, lbs[i]) for i, n in enumerate(faixa("LB", 1, 5))]
    c += [(n, 1 + i % 3) for i, n in enumerate(faixa("LB X", 1, 3) + ["LB X 4 ", "LB X 5"])]
    c += [(n, 1 + i) for i, n in enumerate(faixa("LB Nível", 1, 5))]
    c += [("Status ", "Envenenada"), ("Status Duração", "3 turnos"), ("Status Antídoto", "Erva-luz"),
          ("Status Efeito", "-2 em Resistência enquanto durar")]
    return c


def pagina3():
    itens = ["Poção de cura", "Corda de seda", "Tocha", "Mapa do vale", "Pergaminho", "Giz rúnico",
             "Ração", "Cantil", "Pederneira", "Bússola", "Sino de prata"]
    c = [("Ítem 1", itens[0]),
         ("História", "Nascida em Marwen, filha de uma caçadora élfica e de um escriba.\n"
                      "Deixou a torre dos arcanistas depois da queda do mestre."),
         ("Anotações", "Deve um favor ao barqueiro.\nProcurar a irmã em Vel Durah.")]
    nomes = faixa("Item", 2, 5) + faixa("Item", 7, 11) + ["Item 6"]
    ordem = list(range(1, 5)) + list(range(6, 11)) + [5]
    c += [(n, itens[i]) for n, i in zip(nomes, ordem)]
    c += [(n, 1 + i % 4) for i, n in enumerate(faixa("Item X", 1, 11))]
    reliquias = ["Pena de grifo", "Pedra do eco", "Chave sem porta", "Moeda antiga", "Concha cantante",
                 "Fita azul", "Dente de dragão", "Vidro fosco", "Semente seca", "Sino partido", "Carta selada"]
    c += [(n, reliquias[i]) for i, n in enumerate(faixa("Relíquia", 1, 11))]
    c += [(n, 1) for n in faixa("Relíquia X", 1, 11)]
    equip = ["Mochila de couro", "Saco de dormir", "Kit de escrita", "Roupas de inverno", "Lanterna"]
    c += [(n, equip[i]) for i, n in enumerate(faixa("Equipamento", 1, 5))]
    return c


def bloco(nome, campos):
    return {"name": nome, "recno": 0,
            "fields": [{"name": n, "tag": INTEIRO if isinstance(v, int) else TEXTO} for n, v in campos],
            "records": [[v for _, v in campos]]}


def png(largura, altura, pixel):
    linhas = b"".join(b"\0" + bytes(c for x in range(largura) for c in pixel(x, y)) for y in range(altura))
    def pedaco(tipo, dados):
        return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados))
    return (b"\x89PNG\r\n\x1a\n" + pedaco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 2, 0, 0, 0))
            + pedaco(b"IDAT", zlib.compress(linhas, 9)) + pedaco(b"IEND", b""))


def retrato(x, y):
    """A hooded figure against a dusk sky, 240 x 240 (the portrait frame is 344 x 247)."""
    ceu = (int(60 + y * 0.6), int(70 + y * 0.4), int(130 + y * 0.25))
    dentro = lambda cx, cy, rx, ry: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1
    if dentro(120, 100, 42, 50):
        return (233, 196, 160) if dentro(120, 107, 31, 39) else (40, 90, 70)
    if dentro(120, 262, 105, 115):
        return (36, 84, 64)
    if dentro(182, 48, 20, 20):
        return (250, 236, 180)
    return ceu


def main():
    campos = [caixa_de_texto(), pagina2(), pagina3()]
    assert [len(c) for c in campos] == [93, 100, 51]
    doc = {"format": 1, "datasets": [bloco(n, c) for n, c in zip(["CaixadeTexto", "Página2", "Página3"], campos)]}
    (RAIZ / "examples/Aelin.json").write_text(json.dumps(doc, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    (RAIZ / "examples/retrato.png").write_bytes(png(240, 240, retrato))


if __name__ == "__main__":
    main()
