/*
 * Decides which addresses a transfer may fetch, words its failures and judges when a running one
 * is too slow. EnderecoAceito is the gate: it trims the text, refuses control characters, then
 * takes it as a plain path or splits off the scheme and checks the rest. EnderecoDeArquivo goes
 * the other way, turning an absolute path into an address the gate reads back. TVigiaTransferencia
 * keeps only a reference to its limits, so they must outlive it.
 */
#include "platform/net/KELDTransferenciaURL.h"

#include <string>

namespace {

constexpr int kPortaMaxima = 65535;

bool Letra(WideChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool Digito(WideChar c) {
  return c >= u'0' && c <= u'9';
}

bool Controle(WideChar c) {
  return c < u' ' || c == u'\x7f';
}

int ValorHexadecimal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The scheme before the first ':' (a letter, then letters, digits, '+', '-' or '.'), in lower
// case; empty when the text begins with none.
String Esquema(const String& Texto) {
  const NativeInt doisPontos = Texto.IndexOf(u':');
  if (doisPontos <= 0 || !Letra(Texto[0])) return {};
  for (NativeInt i = 1; i < doisPontos; ++i) {
    const WideChar c = Texto[i];
    if (!Letra(c) && !Digito(c) && c != u'+' && c != u'-' && c != u'.') return {};
  }
  return Texto.Left(doisPontos).LowerCase();
}

std::optional<TEsquemaURL> EsquemaAceito(const String& Nome) {
  if (Nome == u"http") return TEsquemaURL::HTTP;
  if (Nome == u"https") return TEsquemaURL::HTTPS;
  if (Nome == u"ftp") return TEsquemaURL::FTP;
  if (Nome == u"file") return TEsquemaURL::Arquivo;
  return std::nullopt;
}

// Where the authority that follows "//" ends: at the path, the query or the fragment.
NativeInt FimAutoridade(const String& Texto, NativeInt Inicio) {
  NativeInt fim = Inicio;
  while (fim < Texto.Length() && Texto[fim] != u'/' && Texto[fim] != u'?' && Texto[fim] != u'#') ++fim;
  return fim;
}

// Empty, or a decimal number up to 65535.
bool PortaValida(const String& Porta) {
  // The length is checked before the conversion, which so never sees more than 99999: "65536"
  // fails on its value, "000080" on its length.
  if (Porta.Length() > 5) return false;
  for (const WideChar c : Porta)
    if (!Digito(c)) return false;
  return Porta.IsEmpty() || Porta.ToInt() <= kPortaMaxima;
}

// [user information@]host[:port], the host a name or an address in brackets.
bool AutoridadeValida(const String& Autoridade) {
  // The last '@' ends the user information, so one inside a password does not cut it short; with
  // none, -1 + 1 keeps the whole text.
  String servidor = Autoridade.Mid(Autoridade.LastIndexOf(u'@') + 1);
  String porta;
  if (servidor.StartsWith(u'[')) {
    // An address in brackets has colons of its own, so the port is sought after the closing one:
    // "[::1]:8080" gives "::1" and "8080", while "[::1]80" is refused.
    const NativeInt fecho = servidor.IndexOf(u']');
    if (fecho < 0) return false;
    porta = servidor.Mid(fecho + 1);
    servidor = servidor.Mid(1, fecho - 1);
    if (!porta.IsEmpty() && !porta.StartsWith(u':')) return false;
    porta = porta.Mid(1);
  } else if (const NativeInt doisPontos = servidor.IndexOf(u':'); doisPontos >= 0) {
    porta = servidor.Mid(doisPontos + 1);
    servidor = servidor.Left(doisPontos);
  }
  return !servidor.IsEmpty() && !servidor.Contains(u' ') && PortaValida(porta);
}

// The path of a file: URL with its escapes decoded as UTF-8 ("%" without two hexadecimal digits
// after it stays as it is). Empty when an escape gives a NUL.
String CaminhoDecodificado(const String& Caminho) {
  const std::string bytes = Caminho.ToUtf8();
  std::string decodificado;
  decodificado.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end is copied as it is; "%41" gives 4 *
    // 16 + 1 = 65, the letter A. The work is done on bytes because one character may span several
    // escapes.
    const int alto = bytes[i] == '%' && i + 2 < bytes.size() ? ValorHexadecimal(bytes[i + 1]) : -1;
    const int baixo = alto >= 0 ? ValorHexadecimal(bytes[i + 2]) : -1;
    if (baixo < 0) {
      decodificado += bytes[i];
      continue;
    }
    if (alto == 0 && baixo == 0) return {};
    decodificado += static_cast<char>(alto * 16 + baixo);
    i += 2;
  }
  return String::FromUtf8(decodificado);
}

// "//authority/path" or "/path" after "file:": the authority names this machine (nothing, or
// localhost); the query and the fragment are not part of the path.
std::optional<String> CaminhoDeArquivo(const String& Resto) {
  NativeInt inicio = 0;
  if (Resto.StartsWith(u"//")) {
    // In "//localhost/tmp/a%20b?x" the authority ends at 11, where the path's slash stands, and
    // the loop below stops at the "?", leaving "/tmp/a%20b" to decode.
    inicio = FimAutoridade(Resto, 2);
    const String servidor = Resto.Mid(2, inicio - 2);
    if (!servidor.IsEmpty() && servidor.Compare(u"localhost", CaseInsensitive) != 0) return std::nullopt;
  }
  NativeInt fim = inicio;
  while (fim < Resto.Length() && Resto[fim] != u'?' && Resto[fim] != u'#') ++fim;
  const String caminho = CaminhoDecodificado(Resto.Mid(inicio, fim - inicio));
  // This also refuses the empty text that CaminhoDecodificado gives for a NUL.
  if (!caminho.StartsWith(u'/')) return std::nullopt;
  return caminho;
}

}  // namespace

std::optional<TEnderecoURL> EnderecoAceito(const String& Texto) {
  TEnderecoURL endereco;
  endereco.Texto = Texto.Trim();
  const String& texto = endereco.Texto;
  for (const WideChar c : texto)
    if (Controle(c)) return std::nullopt;
  if (texto.StartsWith(u'/')) {
    if (texto.StartsWith(u"//")) return std::nullopt;  // a host's share, not a path of this machine
    endereco.Esquema = TEsquemaURL::Arquivo;
    // A plain path is taken literally: "%20" stays three characters, and "?" or "#" belong to the
    // name.
    endereco.CaminhoLocal = texto;
    return endereco;
  }
  const String esquema = Esquema(texto);
  const std::optional<TEsquemaURL> aceito = EsquemaAceito(esquema);
  if (!aceito) return std::nullopt;
  endereco.Esquema = *aceito;
  const String resto = texto.Mid(esquema.Length() + 1);
  if (endereco.Esquema == TEsquemaURL::Arquivo) {
    const std::optional<String> caminho = CaminhoDeArquivo(resto);
    if (!caminho) return std::nullopt;
    endereco.CaminhoLocal = *caminho;
    return endereco;
  }
  if (!resto.StartsWith(u"//") || !AutoridadeValida(resto.Mid(2, FimAutoridade(resto, 2) - 2))) return std::nullopt;
  return endereco;
}

String EnderecoDeArquivo(const String& Caminho) {
  static constexpr char kHexadecimal[] = "0123456789ABCDEF";
  std::string endereco = "file://";
  for (const char c : Caminho.ToUtf8()) {
    // Unsigned, so that a byte above 127 cannot give a negative index into the digits: "é" is C3
    // A9 in UTF-8 and becomes "%C3%A9". The "%" is encoded too, so a name holding "%41" comes back
    // unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (Letra(byte) || Digito(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      endereco += c;
    } else {
      endereco += '%';
      endereco += kHexadecimal[byte >> 4];
      endereco += kHexadecimal[byte & 0xF];
    }
  }
  return String::FromUtf8(endereco);
}

String ArquivoDoEndereco(const String& Endereco) {
  const std::optional<TEnderecoURL> endereco = EnderecoAceito(Endereco);
  return endereco && endereco->Esquema == TEsquemaURL::Arquivo ? endereco->CaminhoLocal : String();
}

bool SemConexao(TFalhaTransferencia Falha) {
  return Falha == TFalhaTransferencia::Conexao || Falha == TFalhaTransferencia::Desconhecido ||
         Falha == TFalhaTransferencia::Recusada;
}

namespace {

// A server's refusal: its status under the protocol's name; without one, the words alone.
String RecusaDoServidor(long CodigoResposta, TEsquemaURL Esquema) {
  if (CodigoResposta <= 0) return u"erro do servidor";
  return String(Esquema == TEsquemaURL::FTP ? u"FTP " : u"HTTP ") + String::Number(CodigoResposta);
}

}  // namespace

String DescreverFalha(TFalhaTransferencia Falha, long CodigoResposta, TEsquemaURL Esquema) {
  switch (Falha) {
    case TFalhaTransferencia::Nenhuma: return {};
    case TFalhaTransferencia::Endereco: return u"endereço inválido";
    case TFalhaTransferencia::Conexao: return u"o servidor não respondeu";
    case TFalhaTransferencia::Desconhecido: return u"servidor não encontrado";
    case TFalhaTransferencia::Recusada: return u"conexão recusada";
    case TFalhaTransferencia::Servidor: return RecusaDoServidor(CodigoResposta, Esquema);
    case TFalhaTransferencia::Incompleta: return u"download incompleto";
    case TFalhaTransferencia::Parada: return u"o servidor parou de enviar";
    case TFalhaTransferencia::Lenta: return u"download lento demais";
    case TFalhaTransferencia::Excesso: return u"arquivo grande demais";
    case TFalhaTransferencia::ArquivoLocal: return u"arquivo não encontrado ou ilegível";
    case TFalhaTransferencia::Abortada: return u"download interrompido";
    case TFalhaTransferencia::Armazenamento: return u"não foi possível gravar o arquivo baixado";
    case TFalhaTransferencia::Indisponivel: return u"downloads indisponíveis nesta versão";
  }
  // Reached only by a value outside the enumeration; with no default above, a compiler can point
  // out a failure added without its words.
  return {};
}

// ---------------------------------------------------------------------------------------------
// TVigiaTransferencia

TVigiaTransferencia::TVigiaTransferencia(const TLimitesTransferencia& Limites, TRelogio::time_point Inicio)
    : FLimites(Limites), FInicio(Inicio), FUltimoByte(Inicio), FInicioJanela(Inicio) {}

void TVigiaTransferencia::Receber(std::int64_t Bytes, TRelogio::time_point Agora) {
  // The first window opens with the answer's first bytes, so waiting for the server does not count
  // as slowness. FBytes is noted before Bytes is added, so these bytes count towards that window.
  if (!FRespostaIniciada) {
    FRespostaIniciada = true;
    FInicioJanela = Agora;
    FBytesInicioJanela = FBytes;
  }
  FBytes += Bytes;
  FUltimoByte = Agora;
}

TFalhaTransferencia TVigiaTransferencia::Vigiar(TRelogio::time_point Agora) {
  if (Agora - FInicio > FLimites.Prazo) return TFalhaTransferencia::Lenta;
  if (Agora - FUltimoByte > FLimites.SemDados) return TFalhaTransferencia::Parada;
  if (!FRespostaIniciada || Agora - FInicioJanela < FLimites.JanelaVelocidade) return TFalhaTransferencia::Nenhuma;
  // With the default 15 s and 4096 bytes, an answer begun at 2 s is judged at the first call from
  // 17 s on: 4000 bytes fail, while 5000 pass and the next window asks for a total of 9096.
  if (FBytes - FBytesInicioJanela < FLimites.BytesPorJanela) return TFalhaTransferencia::Lenta;
  FInicioJanela = Agora;
  FBytesInicioJanela = FBytes;
  return TFalhaTransferencia::Nenhuma;
}
