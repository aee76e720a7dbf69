// The contract window's titles tabs: adding a title to the contract and changing one of its titles
// through the title windows, whose lists stay hidden.
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/ui/application.h"

// Handles adding and changing titles from the contract's two titles tabs. The payable buttons
// create a hidden title list, give it the contract's data and let the detail window do the
// editing; the receivable buttons call the functions held in the single object returned here.
// Adding first saves a contract still under insertion, because the new title carries its
// ID_CONTRATO. Once title work starts, a local guard calls VoltaDosTitulos on the way out, even
// after an exception.
TTitulosReceberContrato& TitulosReceberContrato() {
  static TTitulosReceberContrato h;
  return h;
}

namespace {

// Releases the hidden titles payable list when the step ends, whatever happened.
struct ListaPagar {
  // Sets the global F_Titulo_Pagar that the handlers read, so two of these must not overlap.
  // Declared after the Volta guard, it is destroyed first: the hidden list is gone before
  // VoltaDosTitulos runs.
  explicit ListaPagar(TF_Contrato_Detalhe* dono) { F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(dono); }
  ~ListaPagar() { ui::FreeAndNil(F_Titulo_Pagar); }
};

}  // namespace

// Acts only on a contract under insertion. If the save leaves the query in browse, it returns to
// edit so that the user can keep working on the contract.
void TF_Contrato_Detalhe::GravaContratoNovo() {
  db::TDataSet& c = *Lista->Q_Contrato;
  if (c.State() != db::TDataSetState::dsInsert) return;
  Grava();
  if (c.State() == db::TDataSetState::dsBrowse) c.Edit();
}

// Counts the contract's payable titles and adds one, so the first title gets 1.
int TF_Contrato_Detalhe::ProximoTituloPagar() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ COUNT(1) quantidade FROM kolva_fin.titulo_pagar t, kolva_fin.contrato c\n"
      " WHERE t.id_contrato = :p_id_contrato AND t.id_contrato = c.id_contrato"));
  q.ParamByName(QStringLiteral("p_id_contrato")).SetValue(Lista->Q_Contrato->FieldValue(QStringLiteral("ID_CONTRATO")));
  q.Open();
  return static_cast<int>(q.Fields(0).AsInteger()) + 1;
}

void TF_Contrato_Detalhe::VoltaDosTitulos() {
  MainTable = Lista->Q_Contrato;
  AbreTitulos();
}

void TF_Contrato_Detalhe::b_add_pagarClick(ui::TObject*) {
  GravaContratoNovo();
  struct Volta {
    TF_Contrato_Detalhe* w;
    ~Volta() { w->VoltaDosTitulos(); }
  } volta{this};
  ListaPagar lista(this);
  db::TDataSet& c = *Lista->Q_Contrato;
  auto contrato = [&](const char* n) { return c.FieldValue(QString::fromLatin1(n)); };
  TF_Titulo_Pagar& l = *F_Titulo_Pagar;
  // The list is never shown, so its show handler is called by hand.
  l.FormShow(nullptr);
  l.v_CadastroContrato = true;
  l.v_ValorContrato = c.FieldByName(QStringLiteral("VALOR")).AsFloat();
  l.AbreTitulo(0, 0);
  l.NovoTitulo();
  db::TDataSet& t = *l.Q_TituloPagar;
  auto titulo = [&](const char* n) -> db::TField& { return t.FieldByName(QString::fromLatin1(n)); };
  titulo("ID_CONTRATO").SetValue(contrato("ID_CONTRATO"));
  titulo("CODIGO_FORNECEDOR").SetValue(contrato("CODIGO_FORNECEDOR"));
  titulo("CODIGO_EMPRESA").SetValue(contrato("CODIGO_EMPRESA"));
  titulo("ORIGEM").SetAsString(Lista->tipoContrato == QStringLiteral("DP") ? QStringLiteral("P") : QStringLiteral("T"));
  titulo("RAZAO_SOCIAL_FORNECEDOR").SetValue(contrato("RAZAO_SOCIAL_FORNECEDOR"));
  // Contract 812 with 2 titles so far gives 812-3.
  titulo("NUMERO_TITULO").SetAsString(c.FieldByName(QStringLiteral("ID_CONTRATO")).AsString() + QStringLiteral("-") +
                                      QString::number(ProximoTituloPagar()));
  // Value and date go together: when the value is zero, neither is copied.
  if (c.FieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")).AsFloat() != 0) {
    titulo("VALOR_FECHAMENTO_CAMBIO").SetValue(contrato("VALOR_FECHAMENTO_CAMBIO"));
    titulo("DATA_FECHAMENTO_CAMBIO").SetValue(contrato("DATA_FECHAMENTO_CAMBIO"));
  }
  {
    db::TQuery e;
    e.SQL.SetText(QStringLiteral(
        "select /*PRG#3558*/ codigo_especie from (\n"
        "select codigo_especie from kolva_fin.especie_titulo\n"
        "where codigo_especie = 'DUP' \n"
        "union all  \n"
        "select codigo_especie from kolva_fin.especie_titulo\n"
        "where codigo_especie = 'TIT' \n"
        "union all  \n"
        "select codigo_especie from kolva_fin.especie_titulo\n"
        "where codigo_especie not in ('DUP','TIT') \n"
        ")\n"
        "where rownum = 1"));
    e.Open();
    // The select yields one row and is written to prefer DUP, then TIT, then another code; with no
    // row the field keeps what it had.
    if (!e.IsEmpty()) titulo("CODIGO_ESPECIE").SetValue(e.Fields(0).Value());
  }
  F_Titulo_Pagar_Detalhe->AtivaOuDesativa = true;
  F_Titulo_Pagar_Detalhe->ShowModal();
  // A record still being edited after the window closes was not posted, so it is dropped.
  if (::Editando(t)) t.Cancel();
}

void TF_Contrato_Detalhe::b_modifica_pagarClick(ui::TObject*) {
  if (!Q_Pagar->Active() || Q_Pagar->IsEmpty()) return;
  const double chave = Q_Pagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
  struct Volta {
    TF_Contrato_Detalhe* w;
    ~Volta() { w->VoltaDosTitulos(); }
  } volta{this};
  ListaPagar lista(this);
  TF_Titulo_Pagar& l = *F_Titulo_Pagar;
  l.v_CadastroContrato = true;
  l.v_ValorContrato = Lista->Q_Contrato->FieldByName(QStringLiteral("VALOR")).AsFloat();
  l.AbreTitulo(chave, 0);
  bool fechada = false;
  if (Lista->tipoContrato == QStringLiteral("DP")) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(" select situacao  from kolva_mat.nota_entrada ne\n"
                                 " where ne.sequencial_titulo_pagar = :titulo and ne.id_contrato = :contrato"));
    q.ParamByName(QStringLiteral("titulo")).SetAsFloat(chave);
    q.ParamByName(QStringLiteral("contrato")).SetValue(Lista->Q_Contrato->FieldValue(QStringLiteral("ID_CONTRATO")));
    q.Open();
    // Stays false for contract types other than DP, when no entry note matches, and when the
    // note's situacao is not F.
    fechada = !q.IsEmpty() && q.Fields(0).AsString() == QStringLiteral("F");
  }
  F_Titulo_Pagar_Detalhe->v_nota_entrada_fechado = fechada;
  F_Titulo_Pagar_Detalhe->B_Novo->SetVisible(false);
  F_Titulo_Pagar_Detalhe->Novo1->SetVisible(false);
  F_Titulo_Pagar_Detalhe->Novo1->SetEnabled(false);
  // The list's own change button takes over from here, so the flags above are set before it is
  // pressed.
  l.B_Altera->Click();
}

void TF_Contrato_Detalhe::b_add_receberClick(ui::TObject*) {
  // Tested before the save, so that without an Adiciona function the click leaves the contract
  // untouched.
  if (!TitulosReceberContrato().Adiciona) return;
  GravaContratoNovo();
  struct Volta {
    TF_Contrato_Detalhe* w;
    ~Volta() { w->VoltaDosTitulos(); }
  } volta{this};
  TitulosReceberContrato().Adiciona(*this);
}

void TF_Contrato_Detalhe::b_modifica_receberClick(ui::TObject*) {
  // The current row supplies the key, so an open query with rows is required.
  if (!TitulosReceberContrato().Modifica || !Q_Receber->Active() || Q_Receber->IsEmpty()) return;
  const double chave = Q_Receber->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
  struct Volta {
    TF_Contrato_Detalhe* w;
    ~Volta() { w->VoltaDosTitulos(); }
  } volta{this};
  TitulosReceberContrato().Modifica(*this, chave);
}
