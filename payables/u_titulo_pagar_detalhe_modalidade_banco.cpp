// The payment modality window's bank fields: the paying bank's exit, the supplier-bank fields of the
// credit and slip sub-tabs with their four kinds of exit, and "&Atualizar Fornecedor".
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_banco_fornecedor.h"
#include "payables/u_chave_pix.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

QString L(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

enum class Saida { Nome, NomeOuLimpa, Estrita, Boleto };

struct CampoBanco {
  const char* campo;
  Saida tipo;
  const char* rotulo = nullptr;     // slip: the bank's name label
  const char* tipoCodBar = nullptr; // slip: the bar-code type field
  bool mensagem = false;            // Bradesco CNAB 240: "Banco não encontrado. Verifique!"
};

const CampoBanco kCampos[] = {
    {"DBEdit19", Saida::Nome},
    {"DBEdit6", Saida::Nome},
    {"DBEdit115", Saida::Nome},
    {"dbeCodBancoForn", Saida::NomeOuLimpa},
    {"dbeCodBancoFornReal", Saida::NomeOuLimpa},
    {"dbeCodBancoFornUnb", Saida::NomeOuLimpa},
    {"dbeCodBancoFornCtb", Saida::NomeOuLimpa},
    {"dbeCodBancoFornItau", Saida::NomeOuLimpa},
    {"dbeCodBancoFornSantander", Saida::NomeOuLimpa},
    {"dbeCodBancoFornBradesco", Saida::NomeOuLimpa, nullptr, nullptr, true},
    {"DBEdit156", Saida::Estrita},
    {"edtBanrisulBancoFornecedor", Saida::Estrita},
    {"edtSafraBancoFornecedor", Saida::Estrita},
    {"edtSofisaBancoFornecedor", Saida::Estrita},
    {"edBanco", Saida::Boleto, "lbbanco", "dbtTipoCodBar"},
    {"DBEdit13", Saida::Boleto, "Label21", "dbtTipoCodBarHSBC"},
    {"dbtCodBancoFornBB", Saida::Boleto, "lblBancoForn", "dbtTipoCodBarBB"},
    {"dbtCodBancoFornReal", Saida::Boleto, "lblBancoFornReal", "dbtTipoCodBarReal"},
    {"dbtCodBancoFornUnb", Saida::Boleto, "lblBancoFornUnb", "dbtTipoCodBarUnb"},
    {"dbtCodBancoFornCtb", Saida::Boleto, "lblBancoFornCtb", "dbtTipoCodBarCtb"},
    {"dbtCodBancoFornItau", Saida::Boleto, "lblBancoFornItau", "dbtTipoCodBarItau"},
    {"dbtCodBancoFornSantander", Saida::Boleto, "lblBancoFornSantander", "dbtTipoCodBarSantander"},
    {"dbtCodBancoFornBradesco", Saida::Boleto, "lblBancoFornBradesco", "dbtTipoCodBarBradesco", true},
    {"DBEdtCodBancoFornSicoob", Saida::Boleto, "LblBancoFornSicoob", "DBEdTipoCodBarSicoob"},
    {"edtBanrisulBancoFornecedorTT", Saida::Boleto, "LblBancoFornBanrisul", "edtBanrisulTipoCodBarraTT"},
    {"edtSafraBancoFornecedorTT", Saida::Boleto, "LblBancoFornSafra", "edtSafraTipoCodBarraTT"},
    {"edtSofisaBancoFornecedorTT", Saida::Boleto, "LblBancoFornSofisa", "edtSofisaTipoCodBarraTT"},
};

// The name of a bank of the register (empty when there is none).
QString NomeBanco(const rtl::Variant& banco) {
  if (banco.isNull()) return {};
  return BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), QString(), banco).toString();
}

}  // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::LigaCamposBanco() {
  for (const CampoBanco& c : kCampos)
    if (auto* ed = Controle(L(c.campo))) {
      const CampoBanco* campo = &c;
      ed->OnExit = [this, campo](ui::TObject* s) { SaiBancoFornecedor(s, campo->campo); };
    }
  for (const CampoBanco& c : kCampos)
    if (c.tipoCodBar)
      if (auto* t = Controle(L(c.tipoCodBar))) t->OnExit = [this](ui::TObject*) { MontaCamposBoleto(); };
  DBEdit2->OnExit = [this](ui::TObject*) { DBEdit2Exit(); };
  B_AtualizaCadForn->OnClick = [this](ui::TObject*) { B_AtualizaCadFornClick(); };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit() {
  if (!MainTable || !MainTable->Active()) return;
  db::TDataSet& m = *MainTable;
  const rtl::Variant banco = m.FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
  if (!banco.isNull() && banco.toFloat() != 0) {
    if (Editando(m)) {
      const rtl::Variant padrao = BancoPadraoFornecedor(m.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")),
                                                        m.FieldValue(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")));
      db::TField& fornecedor = m.FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
      const bool novo = m.State() == db::TDataSetState::dsInsert;
      if (!padrao.isNull() && !fornecedor.ReadOnly && (!novo || fornecedor.IsNull())) fornecedor.SetValue(padrao);
      ui::SafeCall([&] { m.FieldByName(QStringLiteral("BANCO_CREDITO")).SetAsString(NomeBanco(fornecedor.Value())); });
    }
    const QString restricao = QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL");
    const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), restricao, banco);
    if (Editando(m)) m.FieldByName(QStringLiteral("BANCO_MODALIDADE")).SetValue(nome);
    leiaute_pagfor = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("LEIAUTE_PAGFOR"), QStringLiteral("CODIGO_BANCO"),
                                restricao, banco).toString();
    if (leiaute_pagfor.trimmed().isEmpty()) {
      for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Pages(i)->SetTabVisible(false);
      ui::Erro(QStringLiteral("Banco não Localizado! Por favor, verifique!"));
    }
  }
  MostraTabBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SaiBancoFornecedor(ui::TObject* Sender, const char* nome) {
  const CampoBanco* c = nullptr;
  for (const CampoBanco& x : kCampos)
    if (QLatin1String(x.campo) == QLatin1String(nome)) c = &x;
  auto* ed = dynamic_cast<ui::TControl*>(Sender);
  if (!c || !ed || !MainTable || !MainTable->Active()) return;
  db::TDataSet& m = *MainTable;
  const rtl::Variant banco = m.FieldValue(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
  const bool preenchido = !banco.isNull();
  auto grava = [&](const char* coluna, const rtl::Variant& v) {
    if (!Editando(m)) return;
    db::TField& f = m.FieldByName(L(coluna));
    if (v.isNull()) f.Clear();
    else f.SetValue(v);
  };
  auto naoEncontrado = [&] {
    ui::MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, ui::mbOK);
    if (ed->CanFocus()) ed->SetFocus();
  };
  switch (c->tipo) {
    case Saida::Nome: {
      if (QLatin1String(nome) == QLatin1String("DBEdit6") && (!preenchido || banco.toFloat() == 0)) return;
      ui::SafeCall([&] { grava("BANCO_CREDITO", NomeBanco(banco)); });
      if (QLatin1String(nome) == QLatin1String("DBEdit115"))
        if (auto* p = Controle(QStringLiteral("Panel14"))) p->SetVisible(preenchido && banco.toFloat() != 237);
      break;
    }
    case Saida::NomeOuLimpa: {
      const bool bb = QLatin1String(nome) == QLatin1String("dbeCodBancoForn");
      if (preenchido) {
        const QString n = NomeBanco(banco);
        grava("BANCO_CREDITO", n);
        if (c->mensagem && n.isEmpty()) naoEncontrado();
        if (bb && banco.toFloat() == 1 && Editando(m)) m.FieldByName(QStringLiteral("CODIGO_COMPENSACAO")).SetAsString(QString());
      } else if (!bb) {
        grava("BANCO_CREDITO", rtl::Variant());
      }
      break;
    }
    case Saida::Estrita: {
      if (ed->Text().trimmed().isEmpty()) return;
      const QString n = NomeBanco(banco);
      if (n.isEmpty()) {
        grava("BANCO_CREDITO", rtl::Variant());
        ui::Erro(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"));
      }
      grava("BANCO_CREDITO", n);
      break;
    }
    case Saida::Boleto: {
      const QString n = NomeBanco(banco);
      if (auto* r = Controle(L(c->rotulo))) r->SetCaption(n);
      if (c->mensagem && preenchido && n.isEmpty()) naoEncontrado();
      auto* tipo = Controle(L(c->tipoCodBar));
      const double codigo = preenchido ? banco.toFloat() : 0;
      if ((!ed->Text().trimmed().isEmpty() && codigo != NovoCodBanco) || m.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).IsNull()) {
        const double padrao = TipoCodBarPadrao(banco);
        NovoCodBanco = codigo;
        if (padrao > 0) {
          grava("ID_TIPO_CODBAR", padrao);
          if (tipo && tipo->OnExit) tipo->OnExit(tipo);
        }
      }
      if (tipo && tipo->OnExit) tipo->OnExit(tipo);
      break;
    }
  }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick() {
  if (ui::MessageDlg(QStringLiteral("Confirma a atualização dos dados referente\r a banco, agência e conta-corrente no cadastro do fornecedor?"),
                     ui::mtInformation, ui::mbYesNo) != ui::mrYes)
    return;
  db::TDataSet& m = *MainTable;
  const int banco = static_cast<int>(m.FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE")).toFloat());
  const QString forma = m.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString();
  const rtl::Variant fornecedor = Titulo().FieldValue(QStringLiteral("CODIGO_FORNECEDOR"));
  const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637) &&
                   (forma == QLatin1String("45") || forma == QLatin1String("47"));
  if (!pix) {
    try {
      AtualizaBancoFornecedor(m, fornecedor);
    } catch (const std::exception& e) {
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      ui::MessageDlg(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!\n") +
                         (re ? re->message() : QString::fromUtf8(e.what())),
                     ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    ui::MessageDlg(QStringLiteral("Dados atualizados!"), ui::mtWarning, ui::mbOK);
    return;
  }
  try {
    const QString chave = VerificaChavePix(m.FieldByName(QStringLiteral("TIPO_CHAVE")).AsString(), m.FieldByName(QStringLiteral("CHAVE_PIX")).AsString());
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("UPDATE /*PRG #6018 */ KOLVA_MAT.FORNECEDOR SET tipo_chave = :tipo_chave, chave_pix = :chave_pix "
                                 "WHERE codigo_fornecedor = :codigo_fornecedor"));
    q.ParamByName(QStringLiteral("tipo_chave")).SetAsString(m.FieldByName(QStringLiteral("TIPO_CHAVE")).AsString());
    q.ParamByName(QStringLiteral("chave_pix")).SetAsString(chave);
    q.ParamByName(QStringLiteral("codigo_fornecedor")).SetValue(fornecedor);
    q.ExecSQL();
  } catch (const std::exception&) {
    ui::MessageDlg(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
}
