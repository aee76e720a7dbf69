#pragma once
// The JSON of the web slip service: which dataset column fills which member of a title or of a print
// request, with which JSON type, and what a missing column sends; the bank's observation cut into
// the eight message lines of a slip.
//
//   const QString titulos = collection::MontaJSONTitulos(collection::MapaTitulos(), *Q_Titulos, *Q_Obs);
//   const QString pedido = collection::MontaJSONImpressao(*Q_Titulos, collection::MapaImpressao(), {id});
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {
class TDataSet;
class TQuery;
}  // namespace db

namespace collection {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One member of a map: the dataset column (empty: none feeds it), its JSON type and its name.
class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(const QString& coluna, TJSONTipoCampo tipo, const QString& nomeApi)
      : NomeColunaDataSet(coluna), TipoDoCampoJSON(tipo), NomeColunaAPI(nomeApi) {}
  void SetNomeColunaDataSet(const QString& v) { NomeColunaDataSet = v; }
  void SetTipoDoCampoJSON(TJSONTipoCampo v) { TipoDoCampoJSON = v; }
  void SetNomeColunaAPI(const QString& v) { NomeColunaAPI = v; }
  QString NomeColunaDataSet;
  TJSONTipoCampo TipoDoCampoJSON;
  QString NomeColunaAPI;
};

// The entries in their order of insertion, each filed under its column; the map owns them.
class TMapaJSON {
 public:
  void Adiciona(const QString& coluna, TJSONTipoCampo tipo, const QString& nomeApi);
  const std::vector<std::unique_ptr<TDeDadosParaJSON>>& Entradas() const { return entradas_; }
  // The entry of a column (the first one filed under it), nullptr when none.
  const TDeDadosParaJSON* Da(const QString& coluna) const;

 private:
  std::vector<std::unique_ptr<TDeDadosParaJSON>> entradas_;
};

// The 58 members of a title and the one member of a print request; built once and read-only after.
const TMapaJSON& MapaTitulos();
const TMapaJSON& MapaImpressao();

// Renders one entry from the dataset's current row into the object (or leaves the member out where
// the type says so).
void RenderizaEntrada(const TDeDadosParaJSON& entrada, const db::TDataSet& dados, QJsonObject& objeto);

// The text reduced to plain ASCII: letters lose their accents and cedilla, anything else outside
// ASCII becomes "?".
QString ParaAscii(const QString& texto);

// What the observation's placeholders read of the title beyond the title dataset. A look-up that
// failed leaves its placeholders as they are.
struct TDadosObservacaoWeb {
  bool TemNota = false, TemPedido = false, TemTitulo = false;
  QString NotaSaida, NumeroPedido, CodigoCliente, CodigoRepresentante;
};
TDadosObservacaoWeb LeDadosObservacaoWeb(double sequencialTitulo);
// The placeholders replaced, in their order.
QString SubstituiObservacaoWeb(QString texto, const TDadosObservacaoWeb& dados, double descontoAbatimento, double valorMulta,
                               double diasProtesto);
// The messages of an observation: up to eight sentences, each up to its first ".", trimmed, at most
// 70 characters, in plain ASCII. A blank observation gives none.
QStringList MensagensObservacao(const QString& observacao);

// An array with one object per row of the title dataset (from the first row); the observation
// query is reopened for every row (its parameters follow the title: BANCO from CODIGO_BANCO and
// SEQUENCIAL_CONTA_CORRENTE from SEQ_CONTA_CORRENTE_DEFAULT). Compact JSON text.
QString MontaJSONTitulos(const TMapaJSON& mapa, db::TDataSet& titulos, db::TQuery& observacao);
// One object: the print map's members from the current row plus "Boletos", the integration ids.
QString MontaJSONImpressao(const db::TDataSet& titulos, const TMapaJSON& mapa, const QStringList& ids);

// The service's answers are read leniently: inside arrays a bare word that is no JSON literal or
// number is taken as a text. Returns the text with those words quoted.
QString AspasEmTextosSoltos(const QString& json);

}  // namespace collection
