#!/usr/bin/env python3
"""Writes src/sheet/TfrmTeste.ui, the Marwen Glade view's layout, from the tables below.

Every number of the layout lives in these tables, one row per row of the sheet's layout
description, so that a reviewer can check a row by eye. The .ui is generated output: change a
table and run this script again; `--check` fails when the committed file is out of date.

    tools/layout/gerar_layout.py            # rewrites src/sheet/TfrmTeste.ui
    tools/layout/gerar_layout.py --check    # exit status 1 when the file differs

What the .ui holds beyond Qt's standard properties (dynamic properties, stdset="0"):
  fontPixelSize  the character height in pixels (a .ui font has point sizes only)
  fontCharset    the font's character set where the layout names one (ANSI_CHARSET)
  color          "clInfoBk" where the background is the system's tooltip background
  dataSource     CaixadeTexto / Página2 / Página3, the form's data sources
  dataField      the bound field's name, blanks and accents as stored
  numeroMaximo, espacamento, brushVerdadeiro, brushFalso, brushFundo   dot settings
  center, stretch, proporcional, otimizarDesenho, popupMenu            portrait settings
  picture        the Qt resource of a background picture
  autoScroll     the form's automatic scroll bars
"""

import argparse
import pathlib
import sys
from xml.sax.saxutils import escape, quoteattr

RAIZ = pathlib.Path(__file__).resolve().parents[2]
DESTINO = RAIZ / "src" / "sheet" / "TfrmTeste.ui"

# Colours as red, green, blue.
VERDE = (0x00, 0x80, 0x00)
AZUL = (0x00, 0x00, 0xFF)
VERMELHO = (0xFF, 0x00, 0x00)
MARROM = (0x80, 0x00, 0x00)
PRETO = (0x00, 0x00, 0x00)
BRANCO = (0xFF, 0xFF, 0xFF)
CREME = (0xFF, 0xFB, 0xF0)

# Backgrounds: None is the window background (the edit box's default).
JANELA = None
INFO = "clInfoBk"
FUNDO_CREME = CREME

# Fonts: (family, pixel height, bold[, character set]). Edit boxes default to ModMatrix 21, no
# style, the default character set.
MODMATRIX = ("ModMatrix", 21, False)
MODMATRIX_NEGRITO = ("ModMatrix", 21, True)
MATRIX = ("Matrix", 21, False)
MATRIX_NOME = ("Matrix", 24, True, "ANSI_CHARSET")
CALIGRAFIA = ("Lucida Calligraphy", 16, False, "ANSI_CHARSET")

ALTURA_EDIT = 30
CAIXA, PAGINA2, PAGINA3 = "CaixadeTexto", "Página2", "Página3"

# ----------------------------------------------------------------------------------------------
# Form, page control and pages

FORM = dict(name="frmTeste", geometry=(-37, 0, 1032, 780), font=("Tahoma", 11, False))
PAGE_CONTROL = dict(name="PageControl1", geometry=(-1, 0, 1000, 1065))
# (page, caption, own font and colour or None)
PAGINAS = [
    ("TabSheet1", "Página 1", None),
    ("TabSheet2", "Página 2", (("Tahoma", 21, False), VERDE)),
    ("TabSheet3", "Página 3", None),
]
FUNDO_GEOMETRIA = (0, 0, 997, 1040)

# ----------------------------------------------------------------------------------------------
# Page 1 (CaixadeTexto)

RETRATO = dict(field="Foto", geometry=(644, 8, 344, 247))

# Dot rows in creation order: (field, left, top); every row is 123 x 55.
BOLINHAS = [
    ("Bolinhas 19", 97, 980),
    ("Bolinhas 20", 218, 980),
    ("Bolinhas 21", 722, 978),
    ("Bolinhas 22", 843, 978),
    ("Bolinhas 2", 511, 297),
    ("Bolinhas", 390, 297),
    ("Bolinhas 4", 511, 337),
    ("Bolinhas 3", 390, 337),
    ("Bolinhas 5", 390, 377),
    ("Bolinhas 6", 511, 377),
    ("Bolinhas 7", 390, 414),
    ("Bolinhas 8", 511, 414),
    ("Bolinhas 9", 390, 453),
    ("Bolinhas  10", 511, 453),
    ("Bolinhas 11", 390, 547),
    ("Bolinhas 12", 511, 547),
    ("Bolinhas 13", 390, 587),
    ("Bolinhas 14", 511, 587),
    ("Bolinhas 15", 390, 625),
    ("Bolinhas 16", 511, 625),
    ("Bolinhas 17", 390, 662),
    ("Bolinhas 18", 511, 662),
]
BOLINHA_TAMANHO = (123, 55)

# Single dots in creation order: (field, left, top); every single dot is 30 x 22.
BOLINHAS_UNICAS = [
    ("Limit Breack 2", 61, 997),
    ("Limit Breack 1", 24, 997),
]
BOLINHA_UNICA_TAMANHO = (30, 22)

# Header edit boxes, all green: (tab, field, left, top, width, font).
CABECALHO = [
    (0, "Nome", 119, 74, 512, MATRIX_NOME),
    (1, "Raça", 119, 112, 127, MATRIX),
    (2, "Classe", 391, 112, 240, MATRIX),
    (3, "Elemento", 119, 150, 127, MATRIX),
    (4, "Alinhamento", 391, 150, 240, MATRIX),
    (5, "Idade", 119, 188, 127, MODMATRIX),
    (6, "PVs", 331, 188, 109, MODMATRIX),
    (7, "PMs", 533, 188, 98, MODMATRIX),
    (8, "PMs Atuais", 533, 225, 98, MODMATRIX),
    (9, "PVs Atuais", 331, 225, 109, MODMATRIX),
    (10, "Nível", 119, 225, 127, MODMATRIX),
]

# Memo of page 1: (tab, field, left, top, width, height, font, colour).
MEMO_PROGRESSAO = (11, "Progressão", 704, 830, 282, 114, MODMATRIX_NEGRITO, VERDE)

# Attribute grid: (row, top, left field, tab, right field, tab); left column x 146 green,
# right column x 200 blue, both 48 wide.
ATRIBUTOS = [
    (1, 301, "ForçaReal", 12, "ForçaModif", 13),
    (2, 339, "MagiaReal", 14, "MagiaModif", 24),
    (3, 377, "AgilidadeReal", 15, "AgilidadeModf", 25),
    (4, 414, "ResistênciaReal", 16, "ResistênciaModif", 26),
    (5, 452, "InteligênciaReal", 17, "InteligênciaModif", 27),
    (6, 490, "PercepçãoReal", 18, "PercepçãoModif", 28),
    (7, 528, "CarismaReal", 19, "CarismaModif", 29),
    (8, 566, "VontadeReal", 20, "VontadeModif", 30),
    (9, 603, "SorteReal", 21, "SorteModif", 31),
    (10, 641, "DefesaFísicaReal", 22, "DefesaFísicaModif", 32),
    (11, 679, "DefesaMágicaReal", 23, "DefesaMágicaModif", 33),
]
ATRIBUTO_ESQUERDA = (146, 48, VERDE)
ATRIBUTO_DIREITA = (200, 48, AZUL)

# Skills: the pair with number N sits at the top of attribute row N.
# (N, tab of "Habilidade N", tab of "Habilidade Nível N")
HABILIDADES = [(1, 45, 34)] + [(n, n + 33, n + 44) for n in range(2, 12)]
HABILIDADE = (644, 302)      # green, bold
HABILIDADE_NIVEL = (952, 36)  # blue

# Equipment, red: (top, item, tab, description, tab); items x 147 width 199, descriptions
# x 352 width 342 bold.
EQUIPAMENTO = [
    (755, "Mão Direita", 56, "Mão Direita Descrição", 61),
    (792, "Mão Esquerda", 57, "Mão Esquerda Descrição", 62),
    (830, "Relíquia 1", 58, "Relíquia 1 Descrição", 63),
    (868, "Relíquia 2", 59, "Relíquia 2 Descrição", 64),
    (906, "Proteção", 60, "Proteção Descrição", 65),
]
EQUIPAMENTO_ITEM = (147, 199)
EQUIPAMENTO_DESCRICAO = (352, 342)

# Further edit boxes, green: (tab, field, left, top, width, font). Tab 67 lies below the page.
OUTROS = [
    (66, "Experiência", 705, 755, 281, MODMATRIX_NEGRITO),
    (67, "Dinheiro", 358, 1051, 336, MATRIX),
    (68, "Dinheiro", 358, 992, 336, MODMATRIX),
]

# ----------------------------------------------------------------------------------------------
# Page 2 (Página2)

BOLINHA_OCULTA = (56, 997)  # no data source, no field, default cursor, under the picture

# Spell rows: (row, top, name, tab, X, tab, PM, tab). The PM box of row 9 is one pixel higher.
MAGIAS = [
    (1, 150, "Magia", 0, "Magia X 1", 1, "Magia PM 1", 2),
    (2, 186, "Magia 1", 3, "Magia X 2", 19, "Magia PM 2", 20),
    (3, 222, "Magia 2", 4, "Magia X 3", 21, "Magia PM 3", 33),
    (4, 258, "Magia 3", 5, "Magia X 4", 22, "Magia PM 4", 34),
    (5, 294, "Magia 4", 6, "Magia X 5", 23, "Magia PM 5", 35),
    (6, 330, "Magia 5", 7, "Magia X 6", 24, "Magia PM 6", 36),
    (7, 366, "Magia 6", 8, "Magia X 7", 25, "Magia PM 7", 37),
    (8, 402, "Magia 7", 9, "Magia X 8", 26, "Magia PM 8", 38),
    (9, 439, "Magia 8", 10, "Magia X 9", 27, "Magia PM 9", 39),
    (10, 475, "Magia 9", 11, "Magia X 10", 28, "Magia PM 10", 40),
    (11, 511, "Magia 10", 12, "Magia X 11", 29, "Magia PM 11", 41),
    (12, 547, "Magia 11", 13, "Magia X 12", 30, "Magia PM 12", 42),
    (13, 583, "Magia 12", 14, "Magia X 13", 31, "Magia PM 13", 43),
    (14, 619, "Magia 13", 15, "Magia X 14", 32, "Magia PM 14", 44),
]
MAGIA_PM_TOPO_EXCECAO = {9: 438}
# (left, width, background, font colour)
MAGIA_NOME = (10, 379, INFO, AZUL)
MAGIA_X = (396, 39, JANELA, VERMELHO)
MAGIA_PM = (448, 39, JANELA, VERDE)

# Status boxes, info background, blue: (tab, field, left, top, width).
STATUS = [
    (16, "Status ", 256, 655, 231),
    (17, "Status Duração", 112, 694, 138),
    (18, "Status Efeito", 112, 732, 375),
    (99, "Status Antídoto", 360, 694, 127),
]

# GF rows N = 1..11: (N, top, tab of GF, tab of X, tab of PM).
GF_TOPOS = {n: 150 + 36 * (n - 1) for n in range(1, 10)} | {10: 475, 11: 511}
GF_LINHAS = [(1, GF_TOPOS[1], 45, 46, 47)] + [
    (n, GF_TOPOS[n], n + 46, n + 56, n + 66) for n in range(2, 12)
]
GF = (509, 377, INFO, AZUL)
GF_X = (892, 40, JANELA, VERMELHO)
GF_PM = (944, 40, JANELA, VERDE)

# Point totals, info background, green: (tab, field, left, top, width).
PONTOS = [
    (78, "Tech Points Acumulados", 511, 619, 135),
    (79, "Tech Points Gastos", 698, 619, 114),
    (80, "Tech Points Total", 866, 619, 120),
    (81, "MP Extra Gastos", 698, 732, 114),
    (82, "MP Extra Acumulados", 511, 732, 135),
    (83, "MP Extra Total", 866, 732, 120),
]

# LB rows N = 1..5 at top 847 + 36 (N - 1): (N, tab of LB, tab of X, tab of Nível).
LB_LINHAS = [(1, 84, 85, 86)] + [(n, n + 85, n + 89, n + 93) for n in range(2, 6)]
LB = (10, 837, INFO, VERMELHO)
LB_X = (876, 44, JANELA, VERDE)
LB_NIVEL = (935, 45, JANELA, AZUL)


def campo_lb_x(n):
    return "LB X 4 " if n == 4 else f"LB X {n}"  # row 4 keeps its trailing blank


# ----------------------------------------------------------------------------------------------
# Page 3 (Página3): every edit box has the cream background; rows N = 1..11 at 150 + 36 (N - 1).

# (left, width, font colour, field of row N, tab of row N)
COLUNAS_PAGINA3 = [
    (10, 423, VERMELHO, lambda n: "Ítem 1" if n == 1 else f"Item {n}", lambda n: n - 1),
    (443, 39, AZUL, lambda n: f"Item X {n}", lambda n: n + 17),
    (502, 423, VERMELHO, lambda n: f"Relíquia {n}", lambda n: n + 28),
    (937, 39, AZUL, lambda n: f"Relíquia X {n}", lambda n: n + 39),
]
# "Equipamento N" at x 10, top 625 + 36 (N - 1), width 971, green, tab N + 10.
EQUIPAMENTO_PAGINA3 = (10, 625, 971, VERDE)

# Memos: (tab, field, left, top, width, height, font, colour).
MEMOS_PAGINA3 = [
    (16, "História", 10, 848, 477, 177, CALIGRAFIA, MARROM),
    (17, "Anotações", 502, 848, 477, 177, MODMATRIX, AZUL),
]


# ----------------------------------------------------------------------------------------------
# Controls, built from the tables in creation order

class Controle:
    """One widget of the .ui: its class, geometry and properties in the order written."""

    def __init__(self, classe, geometria):
        self.classe = classe
        self.nome = None
        self.geometria = geometria
        self.propriedades = []  # (name, xml value, standard?)
        self.tab = None

    def padrao(self, nome, valor):
        self.propriedades.append((nome, valor, True))
        return self

    def dinamica(self, nome, valor):
        self.propriedades.append((nome, valor, False))
        return self


def xml_texto(texto):
    return f'<string notr="true">{escape(texto)}</string>'


def xml_cor(rgb):
    r, g, b = rgb
    return f'<color alpha="255"><red>{r}</red><green>{g}</green><blue>{b}</blue></color>'


def xml_pincel(rgb, estilo):
    return f'<brush brushstyle="{estilo}">{xml_cor(rgb)}</brush>'


def xml_paleta(papeis):
    """A palette that sets the given roles in the active and inactive groups."""
    def grupo(nome):
        linhas = "".join(f'<colorrole role="{papel}">{xml_pincel(rgb, "SolidPattern")}</colorrole>'
                         for papel, rgb in papeis)
        return f"<{nome}>{linhas}</{nome}>"
    return f"<palette>{grupo('active')}{grupo('inactive')}<disabled/></palette>"


def com_fonte(controle, fonte):
    familia, altura, negrito, *conjunto = fonte
    controle.padrao("font", f"<font><family>{escape(familia)}</family>"
                            f"<bold>{'true' if negrito else 'false'}</bold></font>")
    controle.dinamica("fontPixelSize", f"<number>{altura}</number>")
    for nome in conjunto:
        controle.dinamica("fontCharset", xml_texto(nome))
    return controle


def com_cores(controle, texto, fundo):
    papeis = [("Text", texto)]
    if isinstance(fundo, tuple):
        papeis.append(("Base", fundo))
    controle.padrao("palette", xml_paleta(papeis))
    if fundo == INFO:
        controle.dinamica("color", xml_texto(INFO))
    return controle


def mao(controle):
    return controle.padrao("cursor", "<cursorShape>PointingHandCursor</cursorShape>")


def ligado(controle, fonte_dados, campo):
    controle.dinamica("dataSource", xml_texto(fonte_dados))
    controle.dinamica("dataField", xml_texto(campo))
    return controle


def edit(tab, fonte_dados, campo, esquerda, topo, largura, cor, fundo=JANELA, fonte=MODMATRIX):
    c = Controle("TDBEdit", (esquerda, topo, largura, ALTURA_EDIT))
    mao(c)
    com_fonte(c, fonte)
    com_cores(c, cor, fundo)
    ligado(c, fonte_dados, campo)
    c.tab = tab
    return c


def memo(tab, fonte_dados, campo, esquerda, topo, largura, altura, fonte, cor):
    c = Controle("TDBMemo", (esquerda, topo, largura, altura))
    com_fonte(c, fonte)
    com_cores(c, cor, JANELA)
    c.padrao("verticalScrollBarPolicy", "<enum>Qt::ScrollBarAlwaysOn</enum>")
    c.padrao("horizontalScrollBarPolicy", "<enum>Qt::ScrollBarAlwaysOff</enum>")
    ligado(c, fonte_dados, campo)
    c.tab = tab
    return c


def pinceis_bolinha(controle):
    controle.dinamica("brushVerdadeiro", xml_pincel(PRETO, "SolidPattern"))
    controle.dinamica("brushFalso", xml_pincel(BRANCO, "NoBrush"))
    controle.dinamica("brushFundo", xml_pincel(BRANCO, "NoBrush"))
    return controle


def fila_de_bolinhas(campo, esquerda, topo):
    c = Controle("TKDBBolinhaNumerica", (esquerda, topo) + BOLINHA_TAMANHO)
    mao(c)
    ligado(c, CAIXA, campo)
    c.dinamica("numeroMaximo", "<number>5</number>")
    c.dinamica("espacamento", "<number>4</number>")
    return pinceis_bolinha(c)


def bolinha_unica(campo, esquerda, topo):
    c = Controle("TKDBBolinhaBooleana", (esquerda, topo) + BOLINHA_UNICA_TAMANHO)
    if campo is None:
        return pinceis_bolinha(c)
    mao(c)
    ligado(c, CAIXA, campo)
    return pinceis_bolinha(c)


def fundo(pagina):
    c = Controle("TImage", FUNDO_GEOMETRIA)
    return c.dinamica("picture", xml_texto(f":/fundos/pagina{pagina}.tif"))


def retrato():
    c = Controle("TKDBUrlImage", RETRATO["geometry"])
    mao(c)
    ligado(c, CAIXA, RETRATO["field"])
    c.dinamica("popupMenu", xml_texto("PopupMenu1"))
    for nome, valor in (("center", True), ("stretch", False), ("proporcional", False),
                        ("otimizarDesenho", True)):
        c.dinamica(nome, f"<bool>{'true' if valor else 'false'}</bool>")
    return c


def em_ordem_de_tab(controles):
    """The page's tabbed controls sorted by tab number, which must run 0, 1, 2... unbroken."""
    ordenados = sorted(controles, key=lambda c: c.tab)
    tabs = [c.tab for c in ordenados]
    assert tabs == list(range(len(tabs))), f"tab numbers not 0..n-1: {tabs}"
    return ordenados


def pagina1():
    tabulados = [edit(tab, CAIXA, campo, x, y, w, VERDE, fonte=f)
                 for tab, campo, x, y, w, f in CABECALHO]
    tab, campo, x, y, w, h, f, cor = MEMO_PROGRESSAO
    tabulados.append(memo(tab, CAIXA, campo, x, y, w, h, f, cor))
    for _, topo, real, tab_real, modif, tab_modif in ATRIBUTOS:
        tabulados.append(edit(tab_real, CAIXA, real, ATRIBUTO_ESQUERDA[0], topo,
                              ATRIBUTO_ESQUERDA[1], ATRIBUTO_ESQUERDA[2]))
        tabulados.append(edit(tab_modif, CAIXA, modif, ATRIBUTO_DIREITA[0], topo,
                              ATRIBUTO_DIREITA[1], ATRIBUTO_DIREITA[2]))
    topos = {linha: topo for linha, topo, *_ in ATRIBUTOS}
    for n, tab_hab, tab_nivel in HABILIDADES:
        tabulados.append(edit(tab_hab, CAIXA, f"Habilidade {n}", HABILIDADE[0], topos[n],
                              HABILIDADE[1], VERDE, fonte=MODMATRIX_NEGRITO))
        tabulados.append(edit(tab_nivel, CAIXA, f"Habilidade Nível {n}", HABILIDADE_NIVEL[0],
                              topos[n], HABILIDADE_NIVEL[1], AZUL))
    for topo, item, tab_item, descricao, tab_descricao in EQUIPAMENTO:
        tabulados.append(edit(tab_item, CAIXA, item, EQUIPAMENTO_ITEM[0], topo,
                              EQUIPAMENTO_ITEM[1], VERMELHO))
        tabulados.append(edit(tab_descricao, CAIXA, descricao, EQUIPAMENTO_DESCRICAO[0], topo,
                              EQUIPAMENTO_DESCRICAO[1], VERMELHO, fonte=MODMATRIX_NEGRITO))
    tabulados += [edit(tab, CAIXA, campo, x, y, w, VERDE, fonte=f) for tab, campo, x, y, w, f in OUTROS]

    return ([fundo(1), retrato()]
            + [fila_de_bolinhas(*linha) for linha in BOLINHAS]
            + [bolinha_unica(*linha) for linha in BOLINHAS_UNICAS]
            + em_ordem_de_tab(tabulados))


def linha_pagina2(tab, campo, coluna, topo):
    esquerda, largura, fundo_caixa, cor = coluna
    return edit(tab, PAGINA2, campo, esquerda, topo, largura, cor, fundo_caixa)


def pagina2():
    tabulados = []
    for linha, topo, nome, tab_nome, x, tab_x, pm, tab_pm in MAGIAS:
        tabulados.append(linha_pagina2(tab_nome, nome, MAGIA_NOME, topo))
        tabulados.append(linha_pagina2(tab_x, x, MAGIA_X, topo))
        tabulados.append(linha_pagina2(tab_pm, pm, MAGIA_PM, MAGIA_PM_TOPO_EXCECAO.get(linha, topo)))
    tabulados += [edit(tab, PAGINA2, campo, x, y, w, AZUL, INFO) for tab, campo, x, y, w in STATUS]
    for n, topo, tab_gf, tab_x, tab_pm in GF_LINHAS:
        tabulados.append(linha_pagina2(tab_gf, f"GF {n}", GF, topo))
        tabulados.append(linha_pagina2(tab_x, f"GF X {n}", GF_X, topo))
        tabulados.append(linha_pagina2(tab_pm, f"GF PM {n}", GF_PM, topo))
    tabulados += [edit(tab, PAGINA2, campo, x, y, w, VERDE, INFO) for tab, campo, x, y, w in PONTOS]
    for n, tab_lb, tab_x, tab_nivel in LB_LINHAS:
        topo = 847 + 36 * (n - 1)
        tabulados.append(linha_pagina2(tab_lb, f"LB {n}", LB, topo))
        tabulados.append(linha_pagina2(tab_x, campo_lb_x(n), LB_X, topo))
        tabulados.append(linha_pagina2(tab_nivel, f"LB Nível {n}", LB_NIVEL, topo))
    return [bolinha_unica(None, *BOLINHA_OCULTA), fundo(2)] + em_ordem_de_tab(tabulados)


def pagina3():
    tabulados = []
    for n in range(1, 12):
        topo = 150 + 36 * (n - 1)
        for esquerda, largura, cor, campo, tab in COLUNAS_PAGINA3:
            tabulados.append(edit(tab(n), PAGINA3, campo(n), esquerda, topo, largura, cor,
                                  FUNDO_CREME))
    esquerda, topo0, largura, cor = EQUIPAMENTO_PAGINA3
    for n in range(1, 6):
        tabulados.append(edit(n + 10, PAGINA3, f"Equipamento {n}", esquerda, topo0 + 36 * (n - 1),
                              largura, cor, FUNDO_CREME))
    tabulados += [memo(tab, PAGINA3, *resto) for tab, *resto in MEMOS_PAGINA3]
    return [fundo(3)] + em_ordem_de_tab(tabulados)


def nomear(paginas):
    """Names every control after its class without the T and a counter in creation order."""
    contadores = {}
    for controles in paginas:
        for c in controles:
            prefixo = c.classe[1:]
            contadores[prefixo] = contadores.get(prefixo, 0) + 1
            c.nome = f"{prefixo}{contadores[prefixo]}"


# ----------------------------------------------------------------------------------------------
# Writing the .ui

CLASSES = [
    ("TPageControl", "QTabWidget", "platform/gui/ComCtrls.h", True),
    ("TImage", "QWidget", "platform/gui/ExtCtrls.h", False),
    ("TDBEdit", "QLineEdit", "platform/gui/DBCtrls.h", False),
    ("TDBMemo", "QPlainTextEdit", "platform/gui/DBCtrls.h", False),
    ("TKDBBolinhaNumerica", "QWidget", "controls/KELDDBControls.h", False),
    ("TKDBBolinhaBooleana", "QWidget", "controls/KELDDBControls.h", False),
    ("TKDBUrlImage", "QWidget", "controls/KELDDBControls.h", False),
]


class Escritor:
    def __init__(self):
        self.linhas = []
        self.nivel = 0

    def linha(self, texto):
        self.linhas.append(" " * self.nivel + texto)

    def abrir(self, texto):
        self.linha(texto)
        self.nivel += 1

    def fechar(self, texto):
        self.nivel -= 1
        self.linha(texto)

    def propriedade(self, nome, valor, padrao=True):
        stdset = "" if padrao else ' stdset="0"'
        self.linha(f"<property name={quoteattr(nome)}{stdset}>{valor}</property>")

    def geometria(self, g):
        x, y, w, h = g
        self.propriedade("geometry", f"<rect><x>{x}</x><y>{y}</y><width>{w}</width>"
                                     f"<height>{h}</height></rect>")

    def controle(self, c):
        self.abrir(f"<widget class={quoteattr(c.classe)} name={quoteattr(c.nome)}>")
        self.geometria(c.geometria)
        for nome, valor, padrao in c.propriedades:
            self.propriedade(nome, valor, padrao)
        self.fechar("</widget>")


def gerar_ui():
    paginas = [pagina1(), pagina2(), pagina3()]
    nomear(paginas)
    e = Escritor()
    e.linha('<?xml version="1.0" encoding="UTF-8"?>')
    e.abrir('<ui version="4.0">')
    e.linha("<class>TfrmTeste</class>")
    e.abrir(f'<widget class="QWidget" name="{FORM["name"]}">')
    e.geometria(FORM["geometry"])
    form = Controle("QWidget", None)
    com_fonte(form, FORM["font"])
    form.dinamica("autoScroll", "<bool>true</bool>")
    for nome, valor, padrao in form.propriedades:
        e.propriedade(nome, valor, padrao)

    e.abrir(f'<widget class="TPageControl" name="{PAGE_CONTROL["name"]}">')
    e.geometria(PAGE_CONTROL["geometry"])
    e.propriedade("cursor", "<cursorShape>PointingHandCursor</cursorShape>")
    e.propriedade("currentIndex", "<number>0</number>")
    for (nome, titulo, propria), controles in zip(PAGINAS, paginas):
        e.abrir(f'<widget class="QWidget" name="{nome}">')
        if propria:
            pagina = Controle("QWidget", None)
            com_fonte(pagina, propria[0])
            pagina.padrao("palette", xml_paleta([("WindowText", propria[1]), ("Text", propria[1])]))
            for n, valor, padrao in pagina.propriedades:
                e.propriedade(n, valor, padrao)
        e.linha(f'<attribute name="title">{xml_texto(titulo)}</attribute>')
        for c in controles:
            e.controle(c)
        e.fechar("</widget>")
    e.fechar("</widget>")
    e.fechar("</widget>")

    e.abrir("<customwidgets>")
    for classe, base, cabecalho, conteiner in CLASSES:
        e.abrir("<customwidget>")
        e.linha(f"<class>{classe}</class>")
        e.linha(f"<extends>{base}</extends>")
        e.linha(f"<header>{cabecalho}</header>")
        if conteiner:
            e.linha("<container>1</container>")
        e.fechar("</customwidget>")
    e.fechar("</customwidgets>")

    # The focus chain runs through each page in its own tab order, page 1 first.
    e.abrir("<tabstops>")
    for controles in paginas:
        for c in controles:
            if c.tab is not None:
                e.linha(f"<tabstop>{c.nome}</tabstop>")
    e.fechar("</tabstops>")
    e.linha("<resources/>")
    e.linha("<connections/>")
    e.fechar("</ui>")
    return "\n".join(e.linhas) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed file instead of writing it")
    parser.add_argument("--output", type=pathlib.Path, default=DESTINO)
    args = parser.parse_args()
    texto = gerar_ui()
    if args.check:
        atual = args.output.read_text(encoding="utf-8") if args.output.exists() else ""
        if atual != texto:
            print(f"{args.output} is out of date: run {pathlib.Path(__file__).name}", file=sys.stderr)
            return 1
        return 0
    args.output.write_text(texto, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
