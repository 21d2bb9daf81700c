#!/usr/bin/env python3
"""Writes a view's stored description, a C++ table, from its Qt Designer file (.ui).

    tools/layout/gerar_descricao.py LAYOUT.ui OUTPUT.inc [--tabela NAME]

The build runs it on src/sheet/TfrmTeste.ui; the output is not committed. The table lists the
form (entry 0) and then every widget in the file's order, which is the creation and stacking
order, each with its parent's entry and its settings under the names the module's classes
publish through SetProperty (platform/core/ComponentReader.h):

  geometry                           Left, Top, Width, Height
  cursor                             Cursor (crHandPoint, crArrow, crIBeam)
  font: family, bold, italic,        Font.Name, Font.Style
        underline, strikeout
  fontPixelSize N                    Font.Height -N
  fontCharset                        Font.Charset
  palette: Text or WindowText        Font.Color
           Base                      Color
  color (clInfoBk ...)               Color
  vertical/horizontalScrollBarPolicy ScrollBars (ssNone, ssVertical, ssHorizontal, ssBoth)
  currentIndex                       ActivePageIndex
  a page's title, its place          Caption, PageIndex (a QWidget in a TPageControl: TTabSheet)
  <tabstops>                         TabOrder: the place among the tab stops of the same parent
  picture ":/name"                   Picture "name" (an embedded picture by its resource name)
  brushX: style and colour           BrushX.Style (bsSolid, bsClear), BrushX.Color
  and the module's own settings by their names with a capital (dataSource: DataSource ...).

Anything else (a class, a property, a font or palette detail it does not know, a layout, a stacking
order, an action, a signal connection) stops it with the widget's and the property's names: a
setting made in Designer is never dropped silently.
"""

import argparse
import pathlib
import sys
import xml.etree.ElementTree as ET


class ErroDescricao(Exception):
    """A .ui this generator cannot turn into a description; the message names the place."""


# ----------------------------------------------------------------------------------------------
# Values: (kind, C++ value) pairs; the kinds are TPropertyValue's factories.

def inteiro(n):
    return ("Integer", str(int(n)))


def booleano(b):
    return ("Boolean", "true" if b else "false")


def texto(s):
    return ("Str", literal(s))


def identificador(s):
    return ("Ident", literal(s))


def conjunto(membros):
    return ("Set", literal(", ".join(membros)))


def literal(s):
    """A C++ UTF-16 literal; anything outside printable ASCII is escaped."""
    partes = []
    for c in s:
        n = ord(c)
        if c in '"\\':
            partes.append("\\" + c)
        elif 0x20 <= n < 0x7F:
            partes.append(c)
        elif n <= 0xFFFF:
            partes.append(f"\\u{n:04X}")
        else:
            partes.append(f"\\U{n:08X}")
    return 'u"' + "".join(partes) + '"'


def cor(r, g, b):
    """A colour as a TColor number: red in the low byte, then green, then blue."""
    return ("Integer", f"0x{r | g << 8 | b << 16:06X}")


# ----------------------------------------------------------------------------------------------
# Reading the value elements of a .ui


class Lugar:
    """Where a value is read: the widget and the property, for messages."""

    def __init__(self, widget, propriedade):
        self.widget = widget
        self.propriedade = propriedade

    def erro(self, detalhe):
        return ErroDescricao(f"{self.widget}: {self.propriedade}: {detalhe}")

    def filho(self, sub):
        return Lugar(self.widget, f"{self.propriedade}.{sub}")


def unico_valor(elemento, lugar):
    filhos = list(elemento)
    if len(filhos) != 1:
        raise lugar.erro("expected one value element")
    return filhos[0]


def ler_numero(valor, lugar):
    if valor.tag != "number":
        raise lugar.erro(f"expected <number>, found <{valor.tag}>")
    try:
        return int(valor.text)
    except (TypeError, ValueError):
        raise lugar.erro(f"not a number: {valor.text!r}") from None


def ler_bool(valor, lugar, marca="bool"):
    if valor.tag != marca or valor.text not in ("true", "false"):
        raise lugar.erro(f"expected <{marca}>true</{marca}> or <{marca}>false</{marca}>")
    return valor.text == "true"


def ler_texto(valor, lugar):
    if valor.tag != "string":
        raise lugar.erro(f"expected <string>, found <{valor.tag}>")
    return valor.text or ""


def ler_cor(elemento, lugar):
    if elemento.tag != "color":
        raise lugar.erro(f"expected <color>, found <{elemento.tag}>")
    if elemento.get("alpha", "255") != "255":
        raise lugar.erro("a colour with transparency is not kept")
    try:
        componentes = {filho.tag: int(filho.text) for filho in elemento}
    except (TypeError, ValueError):
        raise lugar.erro("a colour component is not a number") from None
    if set(componentes) != {"red", "green", "blue"}:
        raise lugar.erro(f"expected red, green and blue, found {sorted(componentes)}")
    return componentes["red"], componentes["green"], componentes["blue"]


ESTILOS_PINCEL = {"SolidPattern": "bsSolid", "NoBrush": "bsClear"}


def ler_pincel(valor, lugar):
    """(style, colour) of a <brush>."""
    if valor.tag != "brush":
        raise lugar.erro(f"expected <brush>, found <{valor.tag}>")
    estilo = valor.get("brushstyle", "SolidPattern")
    if estilo not in ESTILOS_PINCEL:
        raise lugar.erro(f"brush style {estilo} is not kept (SolidPattern or NoBrush)")
    return ESTILOS_PINCEL[estilo], ler_cor(unico_valor(valor, lugar), lugar)


ESTILOS_FONTE = {"bold": "fsBold", "italic": "fsItalic", "underline": "fsUnderline", "strikeout": "fsStrikeOut"}


def ler_fonte(valor, lugar):
    if valor.tag != "font":
        raise lugar.erro(f"expected <font>, found <{valor.tag}>")
    saida = []
    estilos = []
    com_estilo = False
    for filho in valor:
        if filho.tag == "family":
            saida.append(("Font.Name", texto(filho.text or "")))
        elif filho.tag in ESTILOS_FONTE:
            com_estilo = True
            if ler_bool(filho, lugar.filho(filho.tag), filho.tag):
                estilos.append(ESTILOS_FONTE[filho.tag])
        else:
            raise lugar.filho(filho.tag).erro("not kept (sizes are given by fontPixelSize)")
    if com_estilo:
        saida.append(("Font.Style", conjunto(sorted(estilos, key=list(ESTILOS_FONTE.values()).index))))
    return saida


PAPEIS = {"Text": "Font.Color", "WindowText": "Font.Color", "Base": "Color"}


def ler_paleta(valor, lugar):
    """Font.Color and Color from the roles the active and inactive groups set alike."""
    if valor.tag != "palette":
        raise lugar.erro(f"expected <palette>, found <{valor.tag}>")
    grupos = {}
    for grupo in valor:
        if grupo.tag not in ("active", "inactive", "disabled"):
            raise lugar.filho(grupo.tag).erro("not a palette group")
        papeis = {}
        for papel in grupo:
            nome = papel.get("role")
            onde = lugar.filho(f"{grupo.tag}.{nome}")
            if papel.tag != "colorrole" or nome not in PAPEIS:
                raise onde.erro("not kept (Text, WindowText and Base are)")
            estilo, rgb = ler_pincel(unico_valor(papel, onde), onde)
            if estilo != "bsSolid":
                raise onde.erro("only solid colours are kept")
            papeis[nome] = rgb
        grupos[grupo.tag] = papeis
    if grupos.get("disabled"):
        raise lugar.filho("disabled").erro("the disabled group is not kept")
    ativo, inativo = grupos.get("active", {}), grupos.get("inactive", {})
    if ativo != inativo:
        raise lugar.erro("the active and inactive groups differ")
    saida = {}
    for papel, rgb in ativo.items():
        nome = PAPEIS[papel]
        if saida.get(nome, rgb) != rgb:
            raise lugar.erro("Text and WindowText differ")
        saida[nome] = rgb
    return [(nome, cor(*rgb)) for nome, rgb in saida.items()]


CURSORES = {"PointingHandCursor": "crHandPoint", "ArrowCursor": "crArrow", "IBeamCursor": "crIBeam"}


def ler_cursor(valor, lugar):
    if valor.tag != "cursorShape" or valor.text not in CURSORES:
        raise lugar.erro(f"cursor {valor.text} is not kept ({', '.join(CURSORES)} are)")
    return [("Cursor", identificador(CURSORES[valor.text]))]


def ler_geometria(valor, lugar):
    if valor.tag != "rect":
        raise lugar.erro(f"expected <rect>, found <{valor.tag}>")
    campos = {}
    for filho in valor:
        try:
            campos[filho.tag] = int(filho.text)
        except (TypeError, ValueError):
            raise lugar.filho(filho.tag).erro(f"not a number: {filho.text!r}") from None
    if set(campos) != {"x", "y", "width", "height"}:
        raise lugar.erro("expected x, y, width and height")
    return [("Left", inteiro(campos["x"])), ("Top", inteiro(campos["y"])),
            ("Width", inteiro(campos["width"])), ("Height", inteiro(campos["height"]))]


POLITICAS = {"Qt::ScrollBarAlwaysOn": True, "Qt::ScrollBarAlwaysOff": False}


def ler_politica(valor, lugar):
    if valor.tag != "enum" or valor.text not in POLITICAS:
        raise lugar.erro(f"{valor.text} is not kept (Qt::ScrollBarAlwaysOn or Qt::ScrollBarAlwaysOff)")
    return POLITICAS[valor.text]


def barras(vertical, horizontal):
    if vertical:
        return "ssBoth" if horizontal else "ssVertical"
    return "ssHorizontal" if horizontal else "ssNone"


def ler_figura(valor, lugar):
    caminho = ler_texto(valor, lugar)
    nome = caminho[2:] if caminho.startswith(":/") else caminho
    return [("Picture", texto(nome))]


def ler_cor_nomeada(valor, lugar):
    nome = ler_texto(valor, lugar)
    if not (nome.startswith("cl") and nome[2:].isalnum()):
        raise lugar.erro(f"{nome!r} is not a colour's name (clInfoBk ...)")
    return [("Color", identificador(nome))]


def ler_charset(valor, lugar):
    nome = ler_texto(valor, lugar)
    if not (nome.endswith("_CHARSET") and nome[:-8].isalpha()):
        raise lugar.erro(f"{nome!r} is not a character set's name (ANSI_CHARSET ...)")
    return [("Font.Charset", identificador(nome))]


def simples(nome, leitor, fazer):
    """A property whose one value element becomes one setting."""
    return lambda valor, lugar: [(nome, fazer(leitor(valor, lugar)))]


def pincel(nome):
    def ler(valor, lugar):
        estilo, rgb = ler_pincel(valor, lugar)
        return [(f"{nome}.Style", identificador(estilo)), (f"{nome}.Color", cor(*rgb))]
    return ler


# ----------------------------------------------------------------------------------------------
# What each class may carry: .ui property -> reader of its value element, giving settings.

COMUNS = {
    "geometry": ler_geometria,
    "cursor": ler_cursor,
    "font": ler_fonte,
    "fontPixelSize": simples("Font.Height", ler_numero, lambda n: inteiro(-n)),
    "fontCharset": ler_charset,
    "palette": ler_paleta,
    "popupMenu": simples("PopupMenu", ler_texto, identificador),
}
LIGACAO = {
    "dataSource": simples("DataSource", ler_texto, identificador),
    "dataField": simples("DataField", ler_texto, texto),
}
BOLINHA = COMUNS | LIGACAO | {
    "brushVerdadeiro": pincel("BrushVerdadeiro"),
    "brushFalso": pincel("BrushFalso"),
    "brushFundo": pincel("BrushFundo"),
}
CAIXA = COMUNS | LIGACAO | {"color": ler_cor_nomeada}
BARRAS = ("verticalScrollBarPolicy", "horizontalScrollBarPolicy")  # read together: ScrollBars


def bool_chamado(nome):
    return simples(nome, ler_bool, booleano)


CLASSES = {
    "TPageControl": COMUNS | {"currentIndex": simples("ActivePageIndex", ler_numero, inteiro)},
    "TTabSheet": COMUNS,
    "TImage": COMUNS | {"picture": ler_figura},
    "TDBEdit": CAIXA,
    "TDBMemo": CAIXA | {nome: None for nome in BARRAS},
    "TKDBBolinhaNumerica": BOLINHA | {
        "numeroMaximo": simples("NumeroMaximo", ler_numero, inteiro),
        "espacamento": simples("Espacamento", ler_numero, inteiro),
    },
    "TKDBBolinhaBooleana": BOLINHA,
    "TKDBUrlImage": COMUNS | LIGACAO | {
        "center": bool_chamado("Center"),
        "stretch": bool_chamado("Stretch"),
        "proporcional": bool_chamado("Proporcional"),
        "otimizarDesenho": bool_chamado("OtimizarDesenho"),
        "boaQualidade": bool_chamado("BoaQualidade"),
    },
}
RAIZ = COMUNS | {"autoScroll": bool_chamado("AutoScroll")}


# ----------------------------------------------------------------------------------------------
# Widgets


class Entrada:
    def __init__(self, classe, nome, pai):
        self.classe = classe
        self.nome = nome
        self.pai = pai
        self.configuracoes = []  # (name, (kind, value))


def ler_propriedades(widget, nome, leitores, entrada):
    politicas = {}
    posicao_barras = None
    for elemento in widget:
        if elemento.tag != "property":
            continue
        propriedade = elemento.get("name")
        lugar = Lugar(nome, propriedade)
        if propriedade not in leitores:
            raise lugar.erro(f"not a setting this generator knows for {entrada.classe}")
        valor = unico_valor(elemento, lugar)
        if propriedade in BARRAS:
            politicas[propriedade] = ler_politica(valor, lugar)
            if posicao_barras is None:
                posicao_barras = len(entrada.configuracoes)
                entrada.configuracoes.append(None)
            continue
        entrada.configuracoes.extend(leitores[propriedade](valor, lugar))
    if posicao_barras is not None:
        estilo = barras(politicas.get(BARRAS[0], False), politicas.get(BARRAS[1], False))
        entrada.configuracoes[posicao_barras] = ("ScrollBars", identificador(estilo))


def ler_atributos(widget, nome, conhecidos):
    """The widget's <attribute> values by name; one it does not know stops the generator."""
    atributos = {}
    for elemento in widget.findall("attribute"):
        lugar = Lugar(nome, elemento.get("name"))
        if elemento.get("name") not in conhecidos:
            raise lugar.erro("not an attribute this generator knows")
        atributos[elemento.get("name")] = ler_texto(unico_valor(elemento, lugar), lugar)
    return atributos


CONHECIDOS_NO_WIDGET = {"property", "attribute", "widget"}


def conferir_filhos(widget, nome):
    """Stops on anything inside a widget that is no setting or child widget (a stacking order,
    an action, a layout): uic would act on it, the description would not."""
    for filho in widget:
        if filho.tag == "layout":
            raise ErroDescricao(f"{filho.get('name', '?')}: layouts are not kept (controls sit at fixed places)")
        if filho.tag not in CONHECIDOS_NO_WIDGET:
            raise ErroDescricao(f"{nome}: <{filho.tag}>: not something this generator knows in a widget")


def ler_widgets(elemento, pai, classe_pai, entradas):
    paginas = 0
    conferir_filhos(elemento, elemento.get("name") or "")
    for widget in elemento:
        if widget.tag != "widget":
            continue
        nome = widget.get("name") or ""
        classe = widget.get("class")
        if classe_pai == "TPageControl":
            if classe != "QWidget":
                raise ErroDescricao(f"{nome}: a page of {classe_pai} must be a QWidget, not {classe}")
            classe = "TTabSheet"
        if classe not in CLASSES:
            raise ErroDescricao(f"{nome}: class {classe} is not one the view creates")
        entrada = Entrada(classe, nome, pai)
        atributos = ler_atributos(widget, nome, ("title",) if classe == "TTabSheet" else ())
        if classe == "TTabSheet":
            entrada.configuracoes += [("Caption", texto(atributos.get("title", ""))), ("PageIndex", inteiro(paginas))]
            paginas += 1
        ler_propriedades(widget, nome, CLASSES[classe], entrada)
        entradas.append(entrada)
        ler_widgets(widget, len(entradas) - 1, classe, entradas)


def ordem_de_tab(raiz, entradas):
    """Appends TabOrder to every control that <tabstops> names: its place among its parent's."""
    elemento = raiz.find("tabstops")
    if elemento is None:
        return
    por_nome = {e.nome: e for e in entradas}
    contagem = {}
    for parada in elemento:
        nome = parada.text or ""
        if nome not in por_nome:
            raise ErroDescricao(f"{nome}: <tabstops> names no widget of the layout")
        entrada = por_nome[nome]
        if any(n == "TabOrder" for n, _ in entrada.configuracoes):
            raise ErroDescricao(f"{nome}: named twice in <tabstops>")
        entrada.configuracoes.append(("TabOrder", inteiro(contagem.get(entrada.pai, 0))))
        contagem[entrada.pai] = contagem.get(entrada.pai, 0) + 1


CONHECIDOS_NA_RAIZ = {"class", "widget", "customwidgets", "tabstops", "resources", "connections",
                      "layoutdefault", "author", "comment", "exportmacro", "pixmapfunction"}


def ler_ui(texto_ui):
    """The entries of a .ui: the form first, then its widgets in the file's order."""
    try:
        raiz = ET.fromstring(texto_ui)
    except ET.ParseError as erro:
        raise ErroDescricao(f"not a readable .ui: {erro}") from None
    for filho in raiz:
        if filho.tag not in CONHECIDOS_NA_RAIZ:
            raise ErroDescricao(f"<{filho.tag}>: not something this generator knows in a .ui")
    classe = (raiz.findtext("class") or "").strip()
    formulario = raiz.find("widget")
    if not classe or formulario is None:
        raise ErroDescricao("the .ui names no form class or has no form widget")
    nome = formulario.get("name") or ""
    if list(raiz.iterfind("connections/*")):
        raise ErroDescricao("<connections>: signal connections are not kept (the form wires its own events)")
    ler_atributos(formulario, nome, ())
    entrada = Entrada(classe, nome, -1)
    ler_propriedades(formulario, nome, RAIZ, entrada)
    entradas = [entrada]
    ler_widgets(formulario, 0, classe, entradas)
    nomes = [e.nome for e in entradas if e.nome]
    repetidos = sorted({n for n in nomes if nomes.count(n) > 1})
    if repetidos:
        raise ErroDescricao(f"{repetidos[0]}: two widgets have this name")
    ordem_de_tab(raiz, entradas)
    return entradas


# ----------------------------------------------------------------------------------------------
# Writing the table


def escrever(entradas, tabela, origem):
    linhas = [
        f"// Generated from {origem} by tools/layout/gerar_descricao.py: do not edit. The layout's",
        "// source is tools/layout/gerar_layout.py's tables (or the .ui itself, in Qt Designer).",
        "// Included where ComponentReader.h is, inside the unnamed namespace of its reader.",
        "",
    ]
    for i, e in enumerate(entradas):
        if not e.configuracoes:
            continue
        linhas.append(f"constexpr TPropertyDescription P{i}[] = {{  // {e.nome}")
        for nome, (tipo, valor) in e.configuracoes:
            linhas.append(f"    {{{literal(nome)}, TPropertyValue::{tipo}({valor})}},")
        linhas.append("};")
    linhas.append("")
    linhas.append(f"constexpr TComponentDescription {tabela}[] = {{")
    for i, e in enumerate(entradas):
        propriedades = f"P{i}" if e.configuracoes else "{}"
        linhas.append(f"    {{{literal(e.classe)}, {literal(e.nome)}, {e.pai}, {propriedades}}},")
    linhas.append("};")
    return "\n".join(linhas) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ui", type=pathlib.Path)
    parser.add_argument("saida", type=pathlib.Path)
    parser.add_argument("--tabela", help="the table's name (default: Descricao followed by the form class)")
    args = parser.parse_args()
    try:
        entradas = ler_ui(args.ui.read_bytes())
    except (ErroDescricao, OSError) as erro:
        print(f"{args.ui}: {erro}", file=sys.stderr)
        return 1
    texto_saida = escrever(entradas, args.tabela or f"Descricao{entradas[0].classe}", args.ui.name)
    args.saida.parent.mkdir(parents=True, exist_ok=True)
    # Rewritten only on a change, so that an unchanged layout compiles nothing again.
    if not args.saida.exists() or args.saida.read_text(encoding="utf-8") != texto_saida:
        args.saida.write_text(texto_saida, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
