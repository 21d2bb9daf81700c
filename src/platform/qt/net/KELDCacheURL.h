// The local store of downloaded resources: one file per URL in a directory private to the user,
// named from a hash of the URL, written under a temporary name and renamed into place only when
// complete (so a crash never leaves a half file that a later lookup would trust), kept within a
// size bound by removing the least recently used copies first, and remembered with the validators
// the server gave (ETag, Last-Modified) so that a later request can revalidate it.
//
// The directory is trusted only when it is a real directory (not a symbolic link) owned by this
// user and writable by nobody else, and its temporary folder likewise; everything in it is then
// reached through the open directory, never through a symbolic link, and only files whose names
// the store makes itself are ever read, pruned or removed. When the directory cannot be trusted
// the store works without a cache: copies go to a private folder of its own, made afresh, and
// each is removed as soon as nobody reserves it; nothing is found there by a later lookup.
// All operations may be called from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

class TKELDCacheURL {
public:
  static constexpr qint64 kLimitePadrao = 64ll * 1024 * 1024;

  struct TValidadores {
    QByteArray ETag;
    QByteArray UltimaModificacao;
  };

  struct TEntrada {
    QString Arquivo;  // full path of the stored copy
    TValidadores Validadores;
  };

  // A new copy being written. Destroying it before it is concluded removes what was written.
  class TGravacao {
  public:
    ~TGravacao();
    TGravacao(const TGravacao&) = delete;
    TGravacao& operator=(const TGravacao&) = delete;
    // One write per call (repeated only when the system takes part of it).
    bool Gravar(const char* Dados, qint64 Tamanho);
    qint64 Tamanho() const { return FTamanho; }

  private:
    friend class TKELDCacheURL;
    TGravacao(TKELDCacheURL& Cache, QString NomeFinal, QByteArray Temporario, int Descritor);
    bool Fechar();

    TKELDCacheURL& FCache;
    const QString FNomeFinal;  // file name inside the cache directory
    QByteArray FTemporario;    // file name inside the temporary folder; empty once moved
    int FDescritor;
    qint64 FTamanho = 0;
  };

  // Keeps a stored file from being removed to respect the size bound while it lives.
  class TReserva {
  public:
    TReserva() = default;
    TReserva(TReserva&& Outra) noexcept { *this = std::move(Outra); }
    TReserva& operator=(TReserva&& Outra) noexcept;
    ~TReserva() { Soltar(); }
    void Soltar();

  private:
    friend class TKELDCacheURL;
    TReserva(TKELDCacheURL* Cache, QString Nome) : FCache(Cache), FNome(std::move(Nome)) {}

    TKELDCacheURL* FCache = nullptr;
    QString FNome;
  };

  // Creates the directory (and its parents) if needed and makes it private to the user, or works
  // without a cache when it cannot be trusted. Copies left half written by an earlier run are
  // removed.
  explicit TKELDCacheURL(QString Diretorio, qint64 LimiteBytes = kLimitePadrao);
  ~TKELDCacheURL();
  TKELDCacheURL(const TKELDCacheURL&) = delete;
  TKELDCacheURL& operator=(const TKELDCacheURL&) = delete;

  // The module's cache directory, under the user's cache location.
  static QString PastaPadrao();
  // The hexadecimal SHA-256 of the URL: the stem of every file stored for it.
  static QString NomeBase(const QString& URL);

  // False when the directory asked for could not be trusted: the store works without a cache.
  bool Persistente() const { return FPersistente; }
  // The directory in use: the one asked for, or the private folder that replaces it.
  const QString& Diretorio() const { return FDiretorio; }
  qint64 LimiteBytes() const;
  void SetLimiteBytes(qint64 Valor);

  // The complete stored copy of URL, if there is one, marked as just used.
  std::optional<TEntrada> Consultar(const QString& URL);
  // Starts a new copy of URL; Extensao (lower case letters and digits, at most 8) ends the
  // stored file's name so that readers can tell its type. Null when no file can be created.
  std::unique_ptr<TGravacao> IniciarGravacao(const QString& URL, const QString& Extensao);
  // Makes the written bytes the stored copy of URL, replacing any earlier one, and removes the
  // least recently used copies beyond the bound (never this one nor a reserved one). Answers the
  // stored file's full path, or an empty string when it could not be stored.
  QString Concluir(TGravacao& Gravacao, const TValidadores& Validadores);
  TReserva Reservar(const QString& Arquivo);

private:
  // What the directory holds for one URL: its body, its record and strays of the same stem.
  struct TCopia {
    qint64 Tamanho = 0;
    qint64 Uso = 0;        // ms since the epoch
    QStringList Arquivos;  // names inside the directory
  };

  bool AbrirPastas(const QString& Diretorio);
  void AbrirPastaPrivada();
  void FecharPastas();
  int CriarTemporario(QByteArray& Nome) const;
  QByteArray GravarMetaTemporaria(const QString& NomeCorpo, qint64 Tamanho, const TValidadores& Validadores) const;
  void LerDiretorio();
  void Indexar(const QString& Base, const QStringList& Arquivos, qint64 Uso);
  bool Reservada(const TCopia& Copia) const;
  void Podar(const QString& Manter);
  void RemoverCopia(const QString& Base);
  qint64 MarcarUso(const QString& Nome);
  void LimparTemporarios();
  void RemoverTemporario(const QByteArray& Nome) const;
  void SoltarReserva(const QString& Nome);
  QString Caminho(const QString& Nome) const;

  QString FDiretorio;
  bool FPersistente = true;
  int FPasta = -1;            // the directory, opened without following a link; -1 when unusable
  int FTemporaria = -1;       // its temporary folder, likewise
  mutable std::mutex FTrava;  // guards everything below and the directory's contents
  qint64 FLimiteBytes;
  std::map<QString, int> FReservas;  // file name -> holders
  std::map<QString, TCopia> FCopias;  // stem -> copy; read from the directory once, then kept
  qint64 FTotal = 0;                  // bytes of all copies
  qint64 FUltimoUso = 0;             // ms since the epoch; keeps use stamps strictly increasing
};
