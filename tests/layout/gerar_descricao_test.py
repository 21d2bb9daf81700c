#!/usr/bin/env python3
"""tools/layout/gerar_descricao.py on small layouts: every setting it maps, the table it writes,
and a stop naming the widget and the property for each thing it does not know."""

import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

RAIZ = pathlib.Path(__file__).resolve().parents[2]
GERADOR = RAIZ / "tools" / "layout" / "gerar_descricao.py"

especificacao = importlib.util.spec_from_file_location("gerar_descricao", GERADOR)
gerador = importlib.util.module_from_spec(especificacao)
especificacao.loader.exec_module(gerador)


def cor(r, g, b):
    return f'<color alpha="255"><red>{r}</red><green>{g}</green><blue>{b}</blue></color>'


def paleta(*papeis, grupos=("active", "inactive")):
    linhas = "".join(f'<colorrole role="{p}"><brush brushstyle="SolidPattern">{cor(*rgb)}</brush></colorrole>'
                     for p, rgb in papeis)
    return "<palette>" + "".join(f"<{g}>{linhas}</{g}>" for g in grupos) + "<disabled/></palette>"


def ui(filhos, raiz_props="", tabstops=""):
    return (f'<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>TfrmX</class>'
            f'<widget class="QWidget" name="frmX">{raiz_props}{filhos}</widget>'
            f"<customwidgets/><tabstops>{tabstops}</tabstops><resources/><connections/></ui>")


def prop(nome, valor, dinamica=False):
    stdset = ' stdset="0"' if dinamica else ""
    return f'<property name="{nome}"{stdset}>{valor}</property>'


def texto(s):
    return f'<string notr="true">{s}</string>'


GEOMETRIA = prop("geometry", "<rect><x>1</x><y>2</y><width>3</width><height>4</height></rect>")

# One of each kind of widget, with every setting the view's layout uses.
COMPLETO = ui(
    raiz_props=GEOMETRIA + prop("font", "<font><family>Tahoma</family><bold>false</bold></font>")
    + prop("fontPixelSize", "<number>11</number>", True) + prop("autoScroll", "<bool>true</bool>", True),
    filhos=(
        '<widget class="TPageControl" name="Paginas">' + GEOMETRIA
        + prop("cursor", "<cursorShape>PointingHandCursor</cursorShape>") + prop("currentIndex", "<number>1</number>")
        + '<widget class="QWidget" name="Folha1"><attribute name="title">' + texto("Página 1") + "</attribute>"
        + '<widget class="TImage" name="Fundo">' + GEOMETRIA + prop("picture", texto(":/fundos/p1.tif"), True)
        + "</widget>"
        + '<widget class="TDBEdit" name="Nome">' + GEOMETRIA
        + prop("font", "<font><family>Matrix</family><bold>true</bold><italic>true</italic></font>")
        + prop("fontPixelSize", "<number>24</number>", True) + prop("fontCharset", texto("ANSI_CHARSET"), True)
        + prop("palette", paleta(("Text", (0, 128, 0)), ("Base", (255, 251, 240))))
        + prop("color", texto("clInfoBk"), True)
        + prop("dataSource", texto("Caixa"), True) + prop("dataField", texto('Nome "x"'), True) + "</widget>"
        + '<widget class="TDBMemo" name="Notas">' + GEOMETRIA
        + prop("horizontalScrollBarPolicy", "<enum>Qt::ScrollBarAlwaysOff</enum>")
        + prop("verticalScrollBarPolicy", "<enum>Qt::ScrollBarAlwaysOn</enum>") + "</widget>"
        + "</widget>"
        + '<widget class="QWidget" name="Folha2"><attribute name="title">' + texto("Página 2") + "</attribute>"
        + prop("palette", paleta(("WindowText", (0, 0, 255)), ("Text", (0, 0, 255))))
        + '<widget class="TKDBBolinhaNumerica" name="Linha">' + GEOMETRIA
        + prop("numeroMaximo", "<number>5</number>", True) + prop("espacamento", "<number>4</number>", True)
        + prop("brushFalso", f'<brush brushstyle="NoBrush">{cor(255, 255, 255)}</brush>', True) + "</widget>"
        + '<widget class="TKDBUrlImage" name="Retrato">' + GEOMETRIA + prop("center", "<bool>false</bool>", True)
        + prop("popupMenu", texto("Menu1"), True) + "</widget>"
        + '<widget class="TDBEdit" name="Outra">' + GEOMETRIA + "</widget>"
        + "</widget></widget>"),
    tabstops="<tabstop>Notas</tabstop><tabstop>Outra</tabstop><tabstop>Nome</tabstop>")


def configuracoes(entrada):
    return [(nome, tipo, valor) for nome, (tipo, valor) in entrada.configuracoes]


def limites(x=1, y=2, w=3, h=4):
    return [("Left", "Integer", str(x)), ("Top", "Integer", str(y)), ("Width", "Integer", str(w)),
            ("Height", "Integer", str(h))]


class MapeiaCadaConfiguracao(unittest.TestCase):
    def setUp(self):
        self.entradas = gerador.ler_ui(COMPLETO)
        self.por_nome = {e.nome: e for e in self.entradas}

    def test_the_form_comes_first_and_every_widget_in_the_files_order_with_its_parent(self):
        self.assertEqual([(e.classe, e.nome, e.pai) for e in self.entradas], [
            ("TfrmX", "frmX", -1), ("TPageControl", "Paginas", 0), ("TTabSheet", "Folha1", 1),
            ("TImage", "Fundo", 2), ("TDBEdit", "Nome", 2), ("TDBMemo", "Notas", 2), ("TTabSheet", "Folha2", 1),
            ("TKDBBolinhaNumerica", "Linha", 6), ("TKDBUrlImage", "Retrato", 6), ("TDBEdit", "Outra", 6)])

    def test_settings_take_the_names_the_classes_publish(self):
        esperado = {
            "frmX": limites() + [("Font.Name", "Str", 'u"Tahoma"'), ("Font.Style", "Set", 'u""'),
                                 ("Font.Height", "Integer", "-11"), ("AutoScroll", "Boolean", "true")],
            "Paginas": limites() + [("Cursor", "Ident", 'u"crHandPoint"'), ("ActivePageIndex", "Integer", "1")],
            "Folha1": [("Caption", "Str", 'u"P\\u00E1gina 1"'), ("PageIndex", "Integer", "0")],
            "Fundo": limites() + [("Picture", "Str", 'u"fundos/p1.tif"')],
            "Nome": limites() + [
                ("Font.Name", "Str", 'u"Matrix"'), ("Font.Style", "Set", 'u"fsBold, fsItalic"'),
                ("Font.Height", "Integer", "-24"), ("Font.Charset", "Ident", 'u"ANSI_CHARSET"'),
                ("Font.Color", "Integer", "0x008000"), ("Color", "Integer", "0xF0FBFF"),
                ("Color", "Ident", 'u"clInfoBk"'), ("DataSource", "Ident", 'u"Caixa"'),
                ("DataField", "Str", 'u"Nome \\"x\\""'), ("TabOrder", "Integer", "1")],
            "Notas": limites() + [("ScrollBars", "Ident", 'u"ssVertical"'), ("TabOrder", "Integer", "0")],
            "Folha2": [("Caption", "Str", 'u"P\\u00E1gina 2"'), ("PageIndex", "Integer", "1"),
                       ("Font.Color", "Integer", "0xFF0000")],
            "Linha": limites() + [("NumeroMaximo", "Integer", "5"), ("Espacamento", "Integer", "4"),
                                  ("BrushFalso.Style", "Ident", 'u"bsClear"'),
                                  ("BrushFalso.Color", "Integer", "0xFFFFFF")],
            "Retrato": limites() + [("Center", "Boolean", "false"), ("PopupMenu", "Ident", 'u"Menu1"')],
            "Outra": limites() + [("TabOrder", "Integer", "0")],
        }
        for nome, configuracao in esperado.items():
            with self.subTest(nome):
                self.assertEqual(configuracoes(self.por_nome[nome]), configuracao)

    def test_the_table_lists_each_entry_with_its_settings(self):
        saida = gerador.escrever(self.entradas, "DescricaoTfrmX", "x.ui")
        self.assertIn("constexpr TComponentDescription DescricaoTfrmX[] = {", saida)
        self.assertIn('    {u"TfrmX", u"frmX", -1, P0},', saida)
        self.assertIn('    {u"TKDBUrlImage", u"Retrato", 6, P8},', saida)
        self.assertIn('constexpr TPropertyDescription P4[] = {  // Nome', saida)
        self.assertIn('    {u"Font.Color", TPropertyValue::Integer(0x008000)},', saida)

    def test_a_widget_without_settings_gets_an_empty_list(self):
        saida = gerador.escrever(gerador.ler_ui(ui('<widget class="TImage" name="Vazio"/>')), "D", "x.ui")
        self.assertIn('    {u"TImage", u"Vazio", 0, {}},', saida)
        self.assertNotIn("P1[]", saida)


def caixa(*props):
    return ui('<widget class="TDBEdit" name="Caixa1">' + "".join(props) + "</widget>")


RECUSADOS = [
    ("a class the view does not create", ui('<widget class="QPushButton" name="Botao1"/>'),
     "Botao1: class QPushButton is not one the view creates"),
    ("a standard property", caixa(prop("toolTip", texto("dica"))),
     "Caixa1: toolTip: not a setting this generator knows for TDBEdit"),
    ("a dynamic property", caixa(prop("dataSorce", texto("Caixa"), True)),
     "Caixa1: dataSorce: not a setting this generator knows for TDBEdit"),
    ("another class's setting", caixa(prop("numeroMaximo", "<number>5</number>", True)),
     "Caixa1: numeroMaximo: not a setting this generator knows for TDBEdit"),
    ("a font size in points", caixa(prop("font", "<font><family>Matrix</family><pointsize>9</pointsize></font>")),
     "Caixa1: font.pointsize: not kept (sizes are given by fontPixelSize)"),
    ("a palette role", caixa(prop("palette", paleta(("Highlight", (1, 2, 3))))),
     "Caixa1: palette.active.Highlight: not kept (Text, WindowText and Base are)"),
    ("groups that differ", caixa(prop("palette", paleta(("Text", (1, 2, 3)), grupos=("active",)))),
     "Caixa1: palette: the active and inactive groups differ"),
    ("a disabled colour",
     caixa(prop("palette", paleta(("Text", (1, 2, 3)), grupos=("active", "inactive", "disabled")).replace(
         "<disabled/>", ""))),
     "Caixa1: palette.disabled: the disabled group is not kept"),
    ("a cursor", caixa(prop("cursor", "<cursorShape>WaitCursor</cursorShape>")),
     "Caixa1: cursor: cursor WaitCursor is not kept"),
    ("a colour's name", caixa(prop("color", texto("vermelho"), True)),
     "Caixa1: color: 'vermelho' is not a colour's name"),
    ("a character set", caixa(prop("fontCharset", texto("ANSI"), True)),
     "Caixa1: fontCharset: 'ANSI' is not a character set's name"),
    ("a scroll bar shown as needed",
     ui('<widget class="TDBMemo" name="Memo1">' + prop("verticalScrollBarPolicy", "<enum>Qt::ScrollBarAsNeeded</enum>")
        + "</widget>"),
     "Memo1: verticalScrollBarPolicy: Qt::ScrollBarAsNeeded is not kept"),
    ("a pattern brush",
     ui('<widget class="TKDBBolinhaBooleana" name="B1">'
        + prop("brushFundo", f'<brush brushstyle="Dense4Pattern">{cor(0, 0, 0)}</brush>', True) + "</widget>"),
     "B1: brushFundo: brush style Dense4Pattern is not kept"),
    ("a transparent colour",
     ui('<widget class="TKDBBolinhaBooleana" name="B1">'
        + prop("brushFundo", '<brush brushstyle="NoBrush"><color alpha="0"><red>0</red><green>0</green>'
               '<blue>0</blue></color></brush>', True) + "</widget>"),
     "B1: brushFundo: a colour with transparency is not kept"),
    ("a number that is none", caixa(prop("fontPixelSize", "<number>grande</number>", True)),
     "Caixa1: fontPixelSize: not a number: 'grande'"),
    ("a value of another kind", caixa(prop("dataField", "<number>3</number>", True)),
     "Caixa1: dataField: expected <string>, found <number>"),
    ("a layout", ui('<layout class="QVBoxLayout" name="vertical"/>'),
     "vertical: layouts are not kept"),
    ("a page that is no plain widget",
     ui('<widget class="TPageControl" name="P"><widget class="TImage" name="F"/></widget>'),
     "F: a page of TPageControl must be a QWidget, not TImage"),
    ("a page's attribute", ui('<widget class="TPageControl" name="P"><widget class="QWidget" name="F">'
                              '<attribute name="icon">' + texto("x") + "</attribute></widget></widget>"),
     "F: icon: not an attribute this generator knows"),
    ("two widgets of one name", ui('<widget class="TImage" name="Fundo"/><widget class="TImage" name="Fundo"/>'),
     "Fundo: two widgets have this name"),
    ("a stacking order", ui('<widget class="TImage" name="Fundo"><zorder>Outro</zorder></widget>'),
     "Fundo: <zorder>: not something this generator knows in a widget"),
    ("an action of the form", ui('<action name="Abrir"/>'),
     "frmX: <action>: not something this generator knows in a widget"),
    ("an attribute of the form", ui("", raiz_props='<attribute name="title">' + texto("x") + "</attribute>"),
     "frmX: title: not an attribute this generator knows"),
    ("a signal connection", ui('<widget class="TImage" name="Fundo"/>').replace(
        "<connections/>", "<connections><connection><sender>Fundo</sender></connection></connections>"),
     "<connections>: signal connections are not kept"),
    ("a tab stop that names nothing", ui('<widget class="TImage" name="Fundo"/>', tabstops="<tabstop>Nada</tabstop>"),
     "Nada: <tabstops> names no widget of the layout"),
]


class ParaNoQueNaoConhece(unittest.TestCase):
    def test_each_unknown_setting_stops_it_naming_the_widget_and_the_property(self):
        for caso, texto_ui, mensagem in RECUSADOS:
            with self.subTest(caso):
                with self.assertRaises(gerador.ErroDescricao) as erro:
                    gerador.ler_ui(texto_ui)
                self.assertTrue(str(erro.exception).startswith(mensagem), str(erro.exception))

    def test_the_command_fails_naming_the_file_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as pasta:
            entrada = pathlib.Path(pasta, "ruim.ui")
            entrada.write_text(RECUSADOS[1][1], encoding="utf-8")
            saida = pathlib.Path(pasta, "saida.inc")
            resultado = subprocess.run([sys.executable, GERADOR, entrada, saida], capture_output=True, text=True)
            self.assertEqual(resultado.returncode, 1)
            self.assertIn("ruim.ui: Caixa1: toolTip:", resultado.stderr)
            self.assertFalse(saida.exists())

    def test_the_command_writes_the_table_of_a_layout_it_knows(self):
        with tempfile.TemporaryDirectory() as pasta:
            entrada = pathlib.Path(pasta, "bom.ui")
            entrada.write_text(COMPLETO, encoding="utf-8")
            saida = pathlib.Path(pasta, "gerado", "bom.inc")
            resultado = subprocess.run([sys.executable, GERADOR, entrada, saida], capture_output=True, text=True)
            self.assertEqual(resultado.returncode, 0, resultado.stderr)
            self.assertIn("constexpr TComponentDescription DescricaoTfrmX[]", saida.read_text(encoding="utf-8"))


if __name__ == "__main__":
    unittest.main()
