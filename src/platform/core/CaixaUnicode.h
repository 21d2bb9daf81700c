// Letter case of single code points, from the Unicode Character Database: the simple (one-to-one)
// mappings, so a string keeps its length in UTF-16 units when its case changes ("ß" stays "ß").
#pragma once

// The code point's simple upper-case and lower-case mappings; itself when it has none.
char32_t ParaMaiuscula(char32_t c);
char32_t ParaMinuscula(char32_t c);
// The simple case folding, which case-insensitive comparisons compare ("ẞ", "ß"; "ſ", "s", "S").
char32_t DobrarCaixa(char32_t c);
