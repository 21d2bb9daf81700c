// The local store of downloaded resources: one file per URL in a directory private to the user,
// named from a hash of the URL, written under a temporary name and renamed into place only when
// complete (so a crash never leaves a half file that a later lookup would trust), kept within a
// size bound by removing the least recently used copies first, and remembered with the validators
// the server gave (ETag, Last-Modified) so that a later request can revalidate it.
// All operations may be called from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QTemporaryFile;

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
    bool Gravar(const char* Dados, qint64 Tamanho);
    qint64 Tamanho() const { return FTamanho; }

  private:
    friend class TKELDCacheURL;
    TGravacao(QString NomeFinal, std::unique_ptr<QTemporaryFile> Temporario);

    QString FNomeFinal;  // file name inside the cache directory
    std::unique_ptr<QTemporaryFile> FTemporario;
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

  // Creates the directory (and its parents) if needed and makes it private to the user. Copies
  // left half written by an earlier run are removed.
  explicit TKELDCacheURL(QString Diretorio, qint64 LimiteBytes = kLimitePadrao);
  ~TKELDCacheURL();
  TKELDCacheURL(const TKELDCacheURL&) = delete;
  TKELDCacheURL& operator=(const TKELDCacheURL&) = delete;

  // The module's store, under the user's cache location; created on first use.
  static TKELDCacheURL& Padrao();
  // The hexadecimal SHA-256 of the URL: the stem of every file stored for it.
  static QString NomeBase(const QString& URL);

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
    qint64 Uso = 0;  // ms since the epoch
    QStringList Arquivos;  // full paths
  };

  void LerDiretorio();
  void Indexar(const QString& Base, const QStringList& Arquivos, qint64 Uso);
  bool Reservada(const TCopia& Copia) const;
  void Podar(const QString& Manter);
  qint64 MarcarUso(const QString& Caminho);
  void LimparTemporarios();
  void SoltarReserva(const QString& Nome);
  QString Caminho(const QString& Nome) const;
  QString PastaTemporaria() const;

  const QString FDiretorio;
  mutable std::mutex FTrava;  // guards everything below and the directory's contents
  qint64 FLimiteBytes;
  std::map<QString, int> FReservas;  // file name -> holders
  std::map<QString, TCopia> FCopias;  // stem -> copy; read from the directory once, then kept
  qint64 FTotal = 0;                  // bytes of all copies
  qint64 FUltimoUso = 0;             // ms since the epoch; keeps use stamps strictly increasing
};
