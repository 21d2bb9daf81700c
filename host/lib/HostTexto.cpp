/*
 * Turns the module's Windows-1252 bytes into UTF-8 and the exception in flight into a message for
 * the user. Each byte becomes one UTF-16 unit, through the table or unchanged, and is then
 * encoded.
 */
#include "HostTexto.h"

#include <exception>
#include <new>

namespace {

// Windows-1252 is Latin-1 but for these printable characters in 0x80..0x9F.
constexpr char16_t Faixa80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Three bytes are enough, as neither the table nor Latin-1 yields a surrogate: 0x20AC becomes E2
// 82 AC.
void AcrescentarUtf8(std::string& texto, char16_t c) {
  if (c < 0x80) {
    texto += static_cast<char>(c);
  } else if (c < 0x800) {
    texto += static_cast<char>(0xC0 | (c >> 6));
    texto += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    texto += static_cast<char>(0xE0 | (c >> 12));
    texto += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    texto += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8DoWindows1252(const char* Texto) {
  std::string resultado;
  for (const char* c = Texto ? Texto : ""; *c; ++c) {
    // Unsigned first: a plain char above 0x7F may be negative and would miss the range test below.
    const auto byte = static_cast<unsigned char>(*c);
    AcrescentarUtf8(resultado, (byte >= 0x80 && byte < 0xA0) ? Faixa80[byte - 0x80] : char16_t{byte});
  }
  return resultado;
}

std::string TextoDaExcecaoAtual(const std::string& desconhecido) {
  try {
    // Rethrows what the caller's catch block holds, only to sort it by type; with no exception in
    // flight this would end in std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    return "não há memória suficiente";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return desconhecido;
  }
}
