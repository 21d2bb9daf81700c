/*
 * Checks the names in a saved sheet against a live TficTeste object. NomesForaDaFicha builds one
 * reference sheet per call, looks up each block as a component and each field in that dataset, and
 * collects a sentence for each name it cannot match.
 */
#include "EsquemaFicha.h"

#include "platform/core/AnsiStrings.h"
#include "sheet/ficTeste.h"

namespace {

// A Marwen Glade sheet without a host, freed with the object.
class TFichaDeReferencia {
public:
  // Takes one reference, which the destructor gives back; copying is deleted because a copy would
  // release it a second time.
  TFichaDeReferencia() : FFicha(CriarFichaDaClasse<TficTeste>(nullptr)) { FFicha->_AddRef(); }
  ~TFichaDeReferencia() { FFicha->_Release(); }
  TFichaDeReferencia(const TFichaDeReferencia&) = delete;
  TFichaDeReferencia& operator=(const TFichaDeReferencia&) = delete;

  // The dataset the sheet loads a block of this name into, or null.
  TKELDDataSet* DataSet(const QString& nome) const { return dynamic_cast<TKELDDataSet*>(FFicha->FindComponent(nome)); }

private:
  TKELDFicha* FFicha;
};

std::string Frase(const QString& texto) {
  return texto.toUtf8().toStdString();
}

}  // namespace

std::vector<std::string> NomesForaDaFicha(const std::vector<TBlocoSalvo>& Blocos) {
  const TFichaDeReferencia ficha;
  std::vector<std::string> nomes;
  for (const TBlocoSalvo& bloco : Blocos) {
    const QString nomeBloco = DeAnsi(bloco.Nome);
    // Null also when a component has this name but is not a dataset.
    const TKELDDataSet* dataset = ficha.DataSet(nomeBloco);
    if (!dataset) {
      nomes.push_back(
          Frase(QStringLiteral("o conjunto de dados \"%1\" não existe na ficha Marwen Glade").arg(nomeBloco)));
      // With no dataset to ask, the block's fields are not reported one by one.
      continue;
    }
    for (const auto& campo : bloco.Campos) {
      const TField* field = dataset->FindField(DeAnsi(campo.first));
      // A field that exists but is not a data field counts as lacking too.
      if (!field || field->FieldKind() != fkData)
        nomes.push_back(
            Frase(QStringLiteral("conjunto de dados \"%1\": o campo \"%2\" não existe na ficha Marwen Glade")
                      .arg(nomeBloco, DeAnsi(campo.first))));
    }
  }
  return nomes;
}
