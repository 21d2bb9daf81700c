#include "data/KELDFormatoFicha.h"

#include "platform/core/AnsiStrings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace {

// The bytes of a block's names, one after another: one allocation for all of them instead of
// one each, grown without being zero-filled.
class TNomesDoBloco {
public:
  // Room for Tamanho more bytes after the first Usados, which are kept. Grows by more than
  // asked, but never beyond Limite.
  char* Espaco(std::size_t Usados, std::size_t Tamanho, std::size_t Sugerido, std::size_t Limite) {
    if (Usados + Tamanho > FCapacidade) {
      const std::size_t capacidade = std::min(std::max(Usados + Tamanho, 2 * FCapacidade + Sugerido), Limite);
      auto bytes = std::make_unique_for_overwrite<char[]>(capacidade);
      if (Usados > 0) std::memcpy(bytes.get(), FBytes.get(), Usados);
      FBytes = std::move(bytes);
      FCapacidade = capacidade;
    }
    return FBytes.get() + Usados;
  }
  const char* Dados() const { return FBytes.get(); }

private:
  std::unique_ptr<char[]> FBytes;
  std::size_t FCapacidade = 0;
};

// The block's descriptors. Their names are views of Nomes.
std::vector<TDescritorCampo> LerDescritores(TLeitorStream& Leitor, TNomesDoBloco& Nomes) {
  const std::int64_t posicao = Leitor.Posicao();
  const std::int32_t quantidade = Leitor.LerInteiro();
  VerificarContagem(Leitor, posicao, quantidade, kMenorDescritor, "campos");
  std::vector<TDescritorCampo> campos(static_cast<std::size_t>(quantidade));
  std::vector<std::pair<std::size_t, std::int32_t>> nomes(campos.size());  // where each is, its length
  std::size_t usados = 0;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const auto tamanho = static_cast<std::size_t>(Leitor.LerTamanhoString());
    char* destino =
        Nomes.Espaco(usados, tamanho, 32 * campos.size(), usados + static_cast<std::size_t>(Leitor.Restantes()));
    Leitor.LerBytes(destino, static_cast<std::int64_t>(tamanho));
    nomes[i] = {usados, static_cast<std::int32_t>(tamanho)};
    usados += tamanho;
    campos[i].Tipo = Leitor.LerWord();
  }
  for (std::size_t i = 0; i < campos.size(); ++i)
    campos[i].Nome = std::string_view(Nomes.Dados() + nomes[i].first, static_cast<std::size_t>(nomes[i].second));
  return campos;
}

// A block's descriptors as read, the bytes they were read from (their count first) and the
// storage their names view.
struct TSecaoDeDescritores {
  std::vector<char> Bytes;
  TNomesDoBloco Nomes;
  std::vector<TDescritorCampo> Campos;
};
using TSecaoLida = std::shared_ptr<const TSecaoDeDescritores>;

// The saved form of Campos, as the writer puts it.
std::vector<char> BytesDaSecao(const std::vector<TDescritorCampo>& Campos) {
  std::vector<char> bytes;
  const auto acrescentar = [&bytes](const void* dados, std::size_t tamanho) {
    const auto* inicio = static_cast<const char*>(dados);
    bytes.insert(bytes.end(), inicio, inicio + tamanho);
  };
  const auto quantidade = static_cast<std::int32_t>(Campos.size());
  acrescentar(&quantidade, sizeof(quantidade));
  for (const TDescritorCampo& campo : Campos) {
    const auto tamanho = static_cast<std::int32_t>(campo.Nome.size());
    acrescentar(&tamanho, sizeof(tamanho));
    acrescentar(campo.Nome.data(), static_cast<std::size_t>(tamanho));
    acrescentar(&campo.Tipo, sizeof(campo.Tipo));
  }
  return bytes;
}

// The descriptor sections read last, by block name, shared by every thread that loads (a kept
// section is never changed). Every sheet saved with the same fields repeats them byte for byte,
// so a section found again whole in the reader's buffer is compared and taken as it was read
// before instead of being read again; the checks it passed then hold for the same bytes now.
// Sections longer than the reader's buffer could never be found in it. A static object, not a
// thread's: a thread's object with a destructor would keep the library from being unloaded.
class TSecoesLidas {
public:
  static constexpr std::size_t kMaximoDeBlocos = 16;
  static constexpr std::size_t kMaiorSecao = 16384;

  TSecaoLida Achar(const AnsiString& Bloco, const TLeitorStream& Leitor) const {
    const TSecaoLida secao = Guardada(Bloco);
    if (!secao) return nullptr;
    const char* bytes = Leitor.Espiar(static_cast<std::int64_t>(secao->Bytes.size()));
    return bytes && std::memcmp(bytes, secao->Bytes.data(), secao->Bytes.size()) == 0 ? secao : nullptr;
  }
  void Guardar(const AnsiString& Bloco, TSecaoLida Secao) {
    if (Secao->Bytes.size() > kMaiorSecao) return;
    const std::lock_guard trava(FTrava);
    for (auto& [nome, secao] : FSecoes)
      if (nome == Bloco) {
        secao = std::move(Secao);
        return;
      }
    if (FSecoes.size() == kMaximoDeBlocos) FSecoes.erase(FSecoes.begin());
    FSecoes.emplace_back(Bloco, std::move(Secao));
  }

private:
  TSecaoLida Guardada(const AnsiString& Bloco) const {
    const std::lock_guard trava(FTrava);
    for (const auto& [nome, secao] : FSecoes)
      if (nome == Bloco) return secao;
    return nullptr;
  }

  mutable std::mutex FTrava;
  std::vector<std::pair<AnsiString, TSecaoLida>> FSecoes;  // the oldest first
};

// The block's descriptors: as read before when the same bytes follow, else read and kept.
TSecaoLida LerSecaoDeDescritores(TLeitorStream& Leitor, const AnsiString& Bloco) {
  static TSecoesLidas lidas;
  if (TSecaoLida secao = lidas.Achar(Bloco, Leitor)) {
    Leitor.Pular(static_cast<std::int64_t>(secao->Bytes.size()));
    return secao;
  }
  auto secao = std::make_shared<TSecaoDeDescritores>();
  secao->Campos = LerDescritores(Leitor, secao->Nomes);
  secao->Bytes = BytesDaSecao(secao->Campos);
  lidas.Guardar(Bloco, secao);
  return secao;
}

// Each record takes one byte a value at least; without descriptors nothing bounds the count.
std::int32_t LerContagemDeRegistros(TLeitorStream& Leitor, std::size_t Campos) {
  const std::int64_t posicao = Leitor.Posicao();
  const std::int32_t registros = Leitor.LerInteiro();
  VerificarContagem(Leitor, posicao, registros, static_cast<std::int64_t>(Campos), "registros");
  if (Campos == 0 && registros > kMaximoRegistrosSemCampos)
    throw EFichaDanificada(
        String(u"%1 registros sem nenhum campo passam do máximo de %2").Arg(registros).Arg(kMaximoRegistrosSemCampos),
        posicao);
  return registros;
}

// One record; damage while it is read names the field and drops the record.
void LerRegistro(TLeitorStream& Leitor, const std::vector<TDescritorCampo>& Campos, TVisitanteFicha* Visitante) {
  if (Visitante) Visitante->IniciarRegistro();
  std::size_t i = 0;
  try {
    for (; i < Campos.size(); ++i) {
      TValorLido valor(Leitor, Campos[i].Tipo, Leitor.LerByte());
      if (Visitante) Visitante->Valor(i, valor);
      valor.Terminar();
    }
  } catch (const EFichaDanificada& e) {
    if (Visitante) Visitante->AbandonarRegistro();
    throw e.NoCampo(DeAnsi(Campos[i].Nome));
  }
  if (Visitante) Visitante->TerminarRegistro();
}

void LerBloco(TLeitorStream& Leitor, TVisitanteFicha& Visitante, TOrcamentoDeCarga& Orcamento) {
  const AnsiString nome = Leitor.LerString();
  Visitante.IniciarBloco(nome);
  try {
    const TSecaoLida secao = LerSecaoDeDescritores(Leitor, nome);  // held until the block ends
    const std::vector<TDescritorCampo>& campos = secao->Campos;
    const std::int64_t tamanho = Visitante.Descritores(campos);
    const std::int64_t posicao = Leitor.Posicao();
    const std::int32_t registros = LerContagemDeRegistros(Leitor, campos.size());
    TVisitanteFicha* visitante = tamanho == TVisitanteFicha::kLerPorCima ? nullptr : &Visitante;
    if (visitante) {
      Orcamento.Reservar(posicao, registros, tamanho);
      visitante->IniciarRegistros(registros);
    }
    for (std::int32_t r = 0; r < registros; ++r) LerRegistro(Leitor, campos, visitante);
    Visitante.TerminarBloco(Leitor.LerInteiro());
  } catch (const EFichaDanificada& e) {
    throw e.NoBloco(DeAnsi(nome));
  }
}

// Where a data field's stored value is, and the type it is stored in.
struct TLugarGravado {
  bool Blob;
  std::size_t Indice;  // in Blobs for a blob, else in Campos
  std::uint16_t Tipo;
};

std::vector<TLugarGravado> LugaresGravados(const TDataSet& DataSet) {
  std::vector<TLugarGravado> lugares;
  for (const TField* campo : DataSet.FieldList()) {
    if (campo->FieldKind() != fkData) continue;
    const bool blob = campo->IsBlob();
    lugares.push_back({blob, static_cast<std::size_t>(blob ? campo->Offset() : campo->FieldNo() - 1),
                       TipoVariantDoCampo(campo->DataType())});
  }
  return lugares;
}

void EscreverRegistro(TEscritorStream& Escritor, const TBufferRecord& Registro,
                      const std::vector<TLugarGravado>& Lugares) {
  for (const TLugarGravado& lugar : Lugares) {
    if (lugar.Blob) {
      const TKMemoryStream* blob = lugar.Indice < Registro.Blobs.size() ? Registro.Blobs[lugar.Indice].get() : nullptr;
      EscreverBlob(Escritor, blob ? &blob->Dados() : nullptr);
    } else if (lugar.Indice < Registro.Campos.size()) {
      EscreverValorCampo(Escritor, Registro.Campos[lugar.Indice], lugar.Tipo);
    } else {
      Escritor.EscreverByte(kValorAusente);
    }
  }
}

// A hint that the line holding Endereco is read soon; it changes nothing else.
inline void Antecipar(const void* Endereco) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(Endereco);
#endif
}

// A store that outgrows the caches has each record's values, and each text they hold, come from
// memory on its own: asked for ahead (the values two records ahead, their texts one ahead), they
// arrive while the records before them are written, instead of one line after another.
constexpr std::int32_t kValoresAdiante = 2;
constexpr std::int32_t kTextosAdiante = 1;
constexpr std::size_t kLinhaDeCache = 64;

void AnteciparValores(const TBufferRecord& Registro) {
  const auto* inicio = reinterpret_cast<const char*>(Registro.Campos.data());
  const std::size_t bytes = Registro.Campos.size() * sizeof(Variant);
  for (std::size_t i = 0; i < bytes; i += kLinhaDeCache) Antecipar(inicio + i);
}

void AnteciparTextos(const TBufferRecord& Registro) {
  for (const Variant& valor : Registro.Campos)
    if (const AnsiString* texto = valor.Conteudo<AnsiString>()) Antecipar(texto->Data());
}

using TChaveCampos = std::pair<std::type_index, String>;

std::map<TChaveCampos, std::unique_ptr<TCamposSalvos>>& CamposPorClasse() {
  static std::map<TChaveCampos, std::unique_ptr<TCamposSalvos>> campos;
  return campos;
}

}  // namespace

// ---- names -----------------------------------------------------------------------------------

TCamposSalvos::TCamposSalvos(const TDataSet& DataSet)
    : FNome(ParaAnsi(DataSet.Name())), FGeracaoServida(DataSet.GeracaoCampos()) {
  const std::vector<TField*>& campos = DataSet.FieldList();
  std::vector<std::size_t> inicios;  // where each data field's name starts in FNomesJuntos
  std::vector<std::uint16_t> tipos;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const TField* campo = campos[i];
    FCampos.push_back({campo->FieldName(), campo->FieldKind(), campo->DataType()});
    const AnsiString nome = ParaAnsi(campo->FieldName());
    if (DeAnsi(nome) == campo->FieldName()) FOrdenados.emplace_back(nome, static_cast<int>(i));
    FDescritorDoCampo.push_back(campo->FieldKind() == fkData ? static_cast<int>(tipos.size()) : -1);
    if (campo->FieldKind() != fkData) continue;
    inicios.push_back(static_cast<std::size_t>(FNomesJuntos.Length()));
    tipos.push_back(TipoGravado(campo));
    FNomesJuntos += nome;
  }
  // FNomesJuntos is complete: its bytes no longer move.
  inicios.push_back(static_cast<std::size_t>(FNomesJuntos.Length()));
  for (std::size_t d = 0; d < tipos.size(); ++d)
    FDescritores.push_back({FNomesJuntos.View().substr(inicios[d], inicios[d + 1] - inicios[d]), tipos[d]});
  std::stable_sort(FOrdenados.begin(), FOrdenados.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto repetidos = std::unique(FOrdenados.begin(), FOrdenados.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; });
  FOrdenados.erase(repetidos, FOrdenados.end());
  FCampoDoDescritor.assign(FDescritores.size(), -1);
  for (const auto& [nome, campo] : FOrdenados)
    if (FDescritorDoCampo[static_cast<std::size_t>(campo)] >= 0)
      FCampoDoDescritor[static_cast<std::size_t>(FDescritorDoCampo[static_cast<std::size_t>(campo)])] = campo;
}

const TCamposSalvos& TCamposSalvos::De(const TDataSet& DataSet) {
  const TComponent* dono = DataSet.Owner();
  const TChaveCampos chave{dono ? std::type_index(typeid(*dono)) : std::type_index(typeid(DataSet)), DataSet.Name()};
  std::unique_ptr<TCamposSalvos>& campos = CamposPorClasse()[chave];
  if (!campos || !campos->ServePara(DataSet)) campos.reset(new TCamposSalvos(DataSet));
  return *campos;
}

bool TCamposSalvos::ServePara(const TDataSet& DataSet) const {
  if (DataSet.GeracaoCampos() == FGeracaoServida) return true;
  const std::vector<TField*>& campos = DataSet.FieldList();
  if (campos.size() != FCampos.size()) return false;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const TField* campo = campos[i];
    const TCampo& feito = FCampos[i];
    const bool mesmoNome = campo->FieldName() == feito.Nome;
    if (!mesmoNome || campo->FieldKind() != feito.Categoria || campo->DataType() != feito.DataType) return false;
  }
  FGeracaoServida = DataSet.GeracaoCampos();
  return true;
}

// The reader keeps a block's names one after another; when they are, and are the dataset's
// names, one comparison finds every field.
bool TCamposSalvos::NomesDoDataSet(const std::vector<TDescritorCampo>& Descritores) const {
  if (Descritores.size() != FDescritores.size() || Descritores.empty()) return false;
  const char* proximo = Descritores.front().Nome.data();
  for (std::size_t i = 0; i < Descritores.size(); ++i) {
    const std::string_view nome = Descritores[i].Nome;
    if (nome.data() != proximo || nome.size() != FDescritores[i].Nome.size() || FCampoDoDescritor[i] < 0) return false;
    proximo += nome.size();
  }
  return std::memcmp(Descritores.front().Nome.data(), FNomesJuntos.Data(),
                     static_cast<std::size_t>(FNomesJuntos.Length())) == 0;
}

void TCamposSalvos::ProcurarTodos(const TDataSet& DataSet, const std::vector<TDescritorCampo>& Descritores,
                                  std::vector<TField*>& Campos) const {
  Campos.clear();
  Campos.reserve(Descritores.size());
  if (NomesDoDataSet(Descritores)) {
    for (int campo : FCampoDoDescritor) Campos.push_back(DataSet.Fields(campo));
    return;
  }
  std::size_t proximo = 0;
  for (const TDescritorCampo& descritor : Descritores) Campos.push_back(Procurar(DataSet, descritor.Nome, proximo));
}

TField* TCamposSalvos::Procurar(const TDataSet& DataSet, std::string_view Nome, std::size_t& Proximo) const {
  if (Proximo < FDescritores.size() && FCampoDoDescritor[Proximo] >= 0 && FDescritores[Proximo].Nome == Nome)
    return DataSet.Fields(FCampoDoDescritor[Proximo++]);
  const auto achado =
      std::lower_bound(FOrdenados.begin(), FOrdenados.end(), Nome,
                       [](const auto& item, std::string_view nome) { return item.first.View() < nome; });
  if (achado == FOrdenados.end() || achado->first.View() != Nome) return DataSet.FindField(DeAnsi(Nome));
  const int descritor = FDescritorDoCampo[static_cast<std::size_t>(achado->second)];
  if (descritor >= 0) Proximo = static_cast<std::size_t>(descritor) + 1;
  return DataSet.Fields(achado->second);
}

// ---- budget ----------------------------------------------------------------------------------

void TOrcamentoDeCarga::Reservar(std::int64_t Posicao, std::int32_t Registros, std::int64_t Tamanho) {
  const std::int64_t pedido = static_cast<std::int64_t>(Registros) * Tamanho;  // both below 2^31
  if (pedido > kLimite - FUsado)
    throw EFichaDanificada(String(u"%1 registros de %2 bytes passam do limite de %3 MiB de uma carga")
                               .Arg(Registros)
                               .Arg(Tamanho)
                               .Arg(kLimite >> 20),
                           Posicao);
  FUsado += pedido;
}

// ---- values ----------------------------------------------------------------------------------

Variant TValorLido::Valor() {
  if (!FPendente) return Presente() ? Variant() : Variant::Null();
  FPendente = false;
  return LerPayload(FLeitor, FTipo);
}

AnsiString TValorLido::Bruto() {
  if (!FPendente) return AnsiString();
  FPendente = false;
  return LerPayloadBruto(FLeitor, FTipo);
}

AnsiString TValorLido::Texto(std::int32_t Maximo) {
  FPendente = false;
  return FLeitor.LerAnsiString(Maximo);
}

AnsiString TValorLido::Texto(std::int32_t Maximo, TMemoriaDeTextos& Memoria) {
  FPendente = false;
  return FLeitor.LerAnsiString(Maximo, Memoria);
}

void TValorLido::Terminar() {
  if (!FPendente) return;
  FPendente = false;
  PularPayload(FLeitor, FTipo);
}

// ---- reading ---------------------------------------------------------------------------------

void LerFicha(IKELDStream* Stream, TVisitanteFicha& Visitante) {
  TLeitorStream leitor(Stream);
  TOrcamentoDeCarga orcamento;
  while (leitor.Restantes() > 0) LerBloco(leitor, Visitante, orcamento);
}

// ---- writing ---------------------------------------------------------------------------------

void TEscritorFicha::EscreverBlocoVazio(std::string_view Nome) {
  EscreverString(Nome);
  EscreverInteiro(0);
  EscreverInteiro(0);
  EscreverInteiro(kNumeroSemRegistros);
}

void TEscritorFicha::EscreverDescritores(const std::vector<TDescritorCampo>& Campos) {
  EscreverInteiro(static_cast<std::int32_t>(Campos.size()));
  for (const TDescritorCampo& campo : Campos) {
    EscreverString(campo.Nome);
    EscreverWord(campo.Tipo);
  }
}

void TEscritorFicha::EscreverValorBruto(std::uint16_t Tipo, std::uint8_t Presenca, std::string_view Payload) {
  EscreverByte(Presenca);
  if (Presenca == kValorAusente) return;
  if (TamanhoPayload(Tipo) < 0)
    EscreverString(Payload);
  else
    EscreverBytes(Payload.data(), static_cast<std::int64_t>(Payload.size()));
}

void TEscritorFicha::EscreverDataSet(TKCustomDataSet& DataSet) {
  const TCamposSalvos& campos = TCamposSalvos::De(DataSet);
  DataSet.BuscarTodos();
  const std::int32_t registros = DataSet.TamanhoBuffer();
  if (campos.Descritores().empty() && registros > kMaximoRegistrosSemCampos)
    throw Exception(String(u"%1: %2 registros sem nenhum campo passam do máximo de %3 que uma ficha guarda")
                        .Arg(DataSet.Name())
                        .Arg(registros)
                        .Arg(kMaximoRegistrosSemCampos));
  if (registros == 0) {
    EscreverBlocoVazio(campos.Nome());
    return;
  }
  const std::vector<TLugarGravado> lugares = LugaresGravados(DataSet);
  EscreverString(campos.Nome());
  EscreverDescritores(campos.Descritores());
  EscreverInteiro(registros);
  for (std::int32_t r = 0; r < registros; ++r) {
    if (r + kValoresAdiante < registros) AnteciparValores(DataSet.Registro(r + kValoresAdiante));
    if (r + kTextosAdiante < registros) AnteciparTextos(DataSet.Registro(r + kTextosAdiante));
    EscreverRegistro(*this, DataSet.Registro(r), lugares);
  }
  EscreverInteiro(DataSet.Registro(registros - 1).RecNo);
}
