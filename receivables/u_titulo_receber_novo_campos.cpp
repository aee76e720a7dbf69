// The title receivable window: the lookups and exits of its code fields, the account and ledger
// account checks, the fine and interest defaults and the currency display.
#include <cmath>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva_janelas.h"
#include "core/u_kolva.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {


// Runs a statement in its own query and returns the first column of the first row. A statement
// without rows and a row whose column is null both give a null Variant, so callers such as
// CotacaoIndice need a single null check. Parameters are bound by name after the text is set,
// because they belong to the current statement.
rtl::Variant Um(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

// Switches a field and its background together, so that a locked field looks like the panel behind
// it and an open one like an ordinary edit. Buttons such as b_banco have no such background to
// change and are switched with SetEnabled directly.
void Liga(ui::TControl* c, bool ligado) {
  c->SetEnabled(ligado);
  c->SetColor(ligado ? ui::clWindow : ui::clBtnFace);
}

// The condition "the company itself or a company whose branch it is" on an alias's CODIGO_EMPRESA.
QString EmpresaOuFilial(const QString& alias, const QString& parametro) {
  // The outer parentheses keep the OR together when callers append this text after an AND; without
  // them the branch half would escape the other filters. Both places use the same parameter name,
  // so a caller binds one value. With alias C and parameter CODIGO_EMPRESA the text starts with
  // (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR.
  return QStringLiteral("(%1.CODIGO_EMPRESA = :%2 OR %1.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOLVA_FIS.FILIAL F "
                        "WHERE F.CODIGO_EMPRESA_FILIAL = :%2))")
      .arg(alias, parametro);
}

// Reads a setting as trimmed upper-case text for comparison. A setting that can't be read doesn't
// stop the field exit: the result is then simply not METODO_C, and MoraPorMetodo and
// MultaPorMetodo take their other branch.
QString ConfigTexto(const QString& nome) {
  try {
    return ConfigKolva(nome).toString().trimmed().toUpper();
  } catch (const std::exception&) {
    return QString();
  }
}

// The classic lookup: the statement, the 1-based result column, whether a search word is bound.
rtl::Variant Pesquisa(const QString& sql, int resultado, bool palavra,
                      const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  // Stays null when the search window doesn't exist, which callers treat the same as a lookup
  // without a choice.
  rtl::Variant escolha;
  if (!F_PesquisaGlobal) return escolha;
  // The search window is shared by the lookups, so its statement, parameters, result column and
  // word flag are all set again here; one left out would carry over from the previous lookup. The
  // text goes in before the parameters, since those are found by name in the current statement.
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(sql);
  for (const auto& [nome, valor] : params) F_PesquisaGlobal->Query.ParamByName(nome).SetValue(valor);
  F_PesquisaGlobal->ResultField = resultado;
  F_PesquisaGlobal->WordSearch = palavra;
  F_PesquisaGlobal->Open(escolha);
  return escolha;
}

// The %1 takes an optional extra column and has to be filled with arg before use, with an empty
// text when no extra column is wanted. It stands after the code, so the code stays in result
// column 2 in both forms.
const QString kClientes = QStringLiteral(
    "SELECT /*PRG #4050*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\"%1 FROM KOLVA_FIN.Cliente C, "
    "KOLVA_VEN.V_ENTIDADE E WHERE E.ID_ENTIDADE = C.ID_ENTIDADE AND C.razao_social LIKE :wordsearch ORDER BY 1");

}  // namespace

// Gives the daily interest as an amount, or hands the rate through unchanged. With a value of 2000
// and a rate of 0.5, METODO_C returns 0.5 and any other setting returns 2000 * 0.5 / 100 = 10.
// METODO_C has the opposite effect in MultaPorMetodo, so the two can't share one formula.
double MoraPorMetodo(double valor, double percentual, const QString& calculoMora) {
  return calculoMora.trimmed().toUpper() == QStringLiteral("METODO_C") ? percentual : valor * percentual / 100.0;
}

// Here METODO_C is the setting that calculates an amount: a value of 2000 and a fine of 2 give
// 2000 * 2 / 100 = 40, while any other setting returns the 2 as it stands.
double MultaPorMetodo(double valor, double percentual, const QString& calculoMulta) {
  return calculoMulta.trimmed().toUpper() == QStringLiteral("METODO_C") ? valor * percentual / 100.0 : percentual;
}

// ---- Lookups ----

namespace {
// Writes a chosen value into the column and runs the field's exit.
void Escolhe(db::TDataSet& d, ui::TControl* campo, const char* coluna, const rtl::Variant& valor,
             const std::function<void()>& saida) {
  // Without a choice the title is left untouched; it isn't even put into edit state.
  if (valor.isNull()) return;
  // A row being inserted or already edited keeps its state; only a browsed row has to be opened
  // for editing before the assignment.
  if (d.State() == db::TDataSetState::dsBrowse) d.Edit();
  d.FieldByName(QString::fromLatin1(coluna)).SetValue(valor);
  (void)campo;
  // The value was set by code and not typed, so the exit is run by hand to fill the description
  // and make the field's checks. It comes after the assignment because the exits read the code
  // from the column.
  saida();
}
}  // namespace

// The pattern of most lookups here: focus the code field if it can take it, let Pesquisa return a
// code, and let Escolhe store it and run the exit. Pesquisa is an argument of Escolhe, so the
// search has ended before the title is touched.
void TF_Titulo_Receber_Novo_Detalhe::b_clienteClick(ui::TObject*) {
  if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
  Escolhe(Titulo(), DBEdit2, "CODIGO_CLIENTE", Pesquisa(kClientes.arg(QStringLiteral(", E.CGC \"CGC\"")), 2, true),
          [this] { DBEdit2Exit(DBEdit2); });
}

// Offers the same client list as b_clienteClick, since an assignor is a client too, but stores the
// code in CODIGO_CEDENTE and leaves CODIGO_CLIENTE alone.
void TF_Titulo_Receber_Novo_Detalhe::btnCedenteClick(ui::TObject*) {
  if (edtCedente->CanFocus()) edtCedente->SetFocus();
  Escolhe(Titulo(), edtCedente, "CODIGO_CEDENTE", Pesquisa(kClientes.arg(QStringLiteral(", E.CGC \"CGC\"")), 2, true),
          [this] { edtCedenteExit(edtCedente); });
}

void TF_Titulo_Receber_Novo_Detalhe::b_emitenteClick(ui::TObject*) {
  if (DBEdit14->CanFocus()) DBEdit14->SetFocus();
  Escolhe(Titulo(), DBEdit14, "CODIGO_CLIENTE_EMITENTE", Pesquisa(kClientes.arg(QString()), 2, true),
          [this] { DBEdit14Exit(DBEdit14); });
}

// With FILTRA_AGENTE_TITULO_RECEBER at 1 the list shrinks to the agents linked to the title's
// client. A title that has no client yet then offers no agents, because a comparison with null
// matches no row.
void TF_Titulo_Receber_Novo_Detalhe::b_representanteClick(ui::TObject*) {
  if (DBEdit16->CanFocus()) DBEdit16->SetFocus();
  const bool filtra = ConfigKolva(QStringLiteral("FILTRA_AGENTE_TITULO_RECEBER")).toInt() == 1;
  QString sql = QStringLiteral(
      "SELECT /*PRG #4050*/ R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\" FROM KOLVA_FIN.Representante R, "
      "KOLVA_VEN.V_ENTIDADE E WHERE E.ID_ENTIDADE = R.ID_ENTIDADE AND R.razao_social LIKE :wordsearch");
  std::vector<std::pair<QString, rtl::Variant>> params;
  // The condition and its parameter are added together: the parameter exists only in the longer
  // statement. The ORDER BY is appended at the call below, as it has to follow the complete WHERE
  // clause.
  if (filtra) {
    sql += QStringLiteral(" AND R.CODIGO_REPRESENTANTE IN (SELECT CR.CODIGO_REPRESENTANTE FROM KOLVA_FIN.Cliente_Representante CR "
                          "WHERE CR.CODIGO_CLIENTE = :cliente)");
    params.push_back({QStringLiteral("cliente"), Titulo().FieldValue(QStringLiteral("CODIGO_CLIENTE"))});
  }
  Escolhe(Titulo(), DBEdit16, "CODIGO_REPRESENTANTE", Pesquisa(sql + QStringLiteral(" ORDER BY 1"), 2, true, params),
          [this] { DBEdit16Exit(DBEdit16); });
}

namespace {
// Shared by the company and the local company lookups. PERMISSAO_EMPRESA keeps out companies for
// which it doesn't return 1, so a new company lookup should start from this statement rather than
// from the bare table.
const QString kEmpresas = QStringLiteral(
    "SELECT /*PRG #4050*/ Empresa.RAZAO_SOCIAL \"Empresa\", Empresa.CODIGO_EMPRESA \"Código\" FROM KOLVA_FIS.Empresa Empresa "
    "WHERE KOLVA.PERMISSAO_EMPRESA(Empresa.Codigo_Empresa)=1 AND Empresa.razao_social LIKE :wordsearch ORDER BY 1");
}

void TF_Titulo_Receber_Novo_Detalhe::b_empresaClick(ui::TObject*) {
  if (DBEdit30->CanFocus()) DBEdit30->SetFocus();
  Escolhe(Titulo(), DBEdit30, "CODIGO_EMPRESA", Pesquisa(kEmpresas, 2, true), [this] { DBEdit30Exit(DBEdit30); });
}

// Uses the same permitted companies as b_empresaClick but fills CODIGO_EMPRESA_LOCAL, the company
// by which the account lookup and ValidaContaCorrente limit the accounts when nUtilizaEmpresaLocal
// is 1.
void TF_Titulo_Receber_Novo_Detalhe::b_LocalClick(ui::TObject*) {
  if (DBEdit11->CanFocus()) DBEdit11->SetFocus();
  Escolhe(Titulo(), DBEdit11, "CODIGO_EMPRESA_LOCAL", Pesquisa(kEmpresas, 2, true), [this] { DBEdit11Exit(DBEdit11); });
}

// The statement has no :wordsearch, hence the false for the word flag. The flag and the statement
// have to change together.
void TF_Titulo_Receber_Novo_Detalhe::B_EspecieClick(ui::TObject*) {
  if (DBEdit12->CanFocus()) DBEdit12->SetFocus();
  Escolhe(Titulo(), DBEdit12, "CODIGO_ESPECIE",
          Pesquisa(QStringLiteral("SELECT /*PRG #4050*/ DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" "
                                  "FROM KOLVA_FIN.ESPECIE_TITULO ORDER BY descricao"),
                   2, false),
          [this] { DBEdit12Exit(DBEdit12); });
}

// In this list the code is the first column, so the result column is 1 and not 2 as in the
// neighbouring lookups, and ORDER BY 2 sorts by description.
void TF_Titulo_Receber_Novo_Detalhe::b_Especie_CobrancaClick(ui::TObject*) {
  if (DBEdit8->CanFocus()) DBEdit8->SetFocus();
  Escolhe(Titulo(), DBEdit8, "ID_ESPECIE_COBRANCA",
          Pesquisa(QStringLiteral("SELECT /*PRG #4050*/ ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" "
                                  "FROM KOLVA_FIN.ESPECIE_COBRANCA WHERE DESCRICAO LIKE :wordsearch ORDER BY 2"),
                   1, true),
          [this] { DBEdit8Exit(DBEdit8); });
}

// Choosing a bank can also change the account: DBEdit27Exit, run by Escolhe, may fill in the
// account linked to the bank.
void TF_Titulo_Receber_Novo_Detalhe::b_bancoClick(ui::TObject*) {
  if (DBEdit27->CanFocus()) DBEdit27->SetFocus();
  Escolhe(Titulo(), DBEdit27, "CODIGO_BANCO",
          Pesquisa(QStringLiteral("SELECT /*PRG #4050*/ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KOLVA_FIN.Banco "
                                  "WHERE nome LIKE :wordsearch ORDER BY 1"),
                   2, true),
          [this] { DBEdit27Exit(DBEdit27); });
}

// Lets the user pick an account of the title's current bank and returns the column whose 1-based
// number is passed as text. "5" gives the account's ID, which is what both callers ask for. A
// title without a bank finds no accounts.
rtl::Variant TF_Titulo_Receber_Novo_Detalhe::pesquisaContaCorrente(const QString& colunaRetorno) {
  QString sql = QStringLiteral(
      "SELECT /*PRG #6025*/ C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", B.NOME \"Banco\", A.CODIGO_AGENCIA \"Agência\", "
      "C.SEQUENCIAL_CONTA_CORRENTE \"ID\"\n"
      "  FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A, KOLVA_FIN.BANCO B\n"
      " WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND B.CODIGO_BANCO = A.CODIGO_BANCO\n"
      "   AND A.CODIGO_BANCO = :CODIGO_BANCO AND C.NOME LIKE :WORDSEARCH");
  std::vector<std::pair<QString, rtl::Variant>> params{{QStringLiteral("CODIGO_BANCO"), Titulo().FieldValue(QStringLiteral("CODIGO_BANCO"))}};
  // The accounts are narrowed to the local company or a company whose branch it is. The condition
  // is added before the ORDER BY, and its parameter only when the condition is there.
  if (nUtilizaEmpresaLocal == 1) {
    sql += QStringLiteral(" AND ") + EmpresaOuFilial(QStringLiteral("C"), QStringLiteral("CODIGO_EMPRESA"));
    params.push_back({QStringLiteral("CODIGO_EMPRESA"), Titulo().FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL"))});
  }
  return Pesquisa(sql + QStringLiteral(" ORDER BY 2"), colunaRetorno.toInt(), true, params);
}

// Stores the account's ID, number and name itself instead of going through Escolhe, because one
// choice fills three columns and the ID alone would leave the visible two out of date.
void TF_Titulo_Receber_Novo_Detalhe::b_conta_correnteClick(ui::TObject*) {
  const rtl::Variant conta = pesquisaContaCorrente(QStringLiteral("5"));
  if (conta.isNull()) return;
  db::TDataSet& d = Titulo();
  if (d.State() == db::TDataSetState::dsBrowse) d.Edit();
  d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(conta);
  d.FieldByName(QStringLiteral("NUMERO_CONTA")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.CONTA_CORRENTE"), QStringLiteral("NUMERO_CONTA"),
                                                                    QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), QString(), conta));
  d.FieldByName(QStringLiteral("NOME_CONTA_CORRENTE")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.CONTA_CORRENTE"), QStringLiteral("nome"),
                                                                           QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), QString(), conta));
  // The account is now known by its ID, so a pending search by number is dropped; otherwise
  // DBEdit17Exit would look the same number up again and could ask the user a second time.
  PesquisarConta = false;
}

void TF_Titulo_Receber_Novo_Detalhe::b_empenhoClick(ui::TObject*) {
  if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
  QString sql = QStringLiteral(
      " SELECT X.* FROM( SELECT /*PRG #4050*/ empenho.descricao \"Descrição\", empenho.codigo_empenho \"Código\"\n"
      "  FROM KOLVA_GER.Empenho empenho, KOLVA_GER.grupo_empenho grupo_empenho\n"
      " WHERE grupo_empenho.codigo_grupo_empenho = empenho.codigo_grupo_empenho AND grupo_empenho.tipo in ('R','I')\n"
      "   AND empenho.ativo = 1 AND empenho.tipo_empenho_financeiro = 1 AND empenho.descricao LIKE :wordsearch )X ");
  std::vector<std::pair<QString, rtl::Variant>> params;
  // With the unified chart of accounts a posting code is also an account number, so the list keeps
  // the codes that have an account in the title's company and no accounts beneath it. DBEdit3Exit
  // refuses accounts with children for typed codes. X.* still yields two columns, so result column
  // 2 remains the code.
  if (plano_contas_unificado == 1) {
    sql += QStringLiteral(", KOLVA_FIS.conta_contabil cc WHERE TO_CHAR(x.\"Código\") = cc.conta AND ") +
           EmpresaOuFilial(QStringLiteral("cc"), QStringLiteral("codigo_empresa")) +
           QStringLiteral(" AND KOLVA_FIS.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0");
    params.push_back({QStringLiteral("codigo_empresa"), Titulo().FieldValue(QStringLiteral("CODIGO_EMPRESA"))});
  }
  Escolhe(Titulo(), DBEdit3, "CODIGO_EMPENHO", Pesquisa(sql + QStringLiteral(" ORDER BY 2"), 2, true, params),
          [this] { DBEdit3Exit(DBEdit3); });
}

// Under the unified chart the list depends on the ledger account of the chosen posting, so
// verifica_conta_contabil runs first to refresh Q_ContaContabil. That call also puts the title
// into edit state and may fill, clear or lock the cost object before the search opens.
void TF_Titulo_Receber_Novo_Detalhe::b_objeto_custoClick(ui::TObject*) {
  if (DBEdit15->CanFocus()) DBEdit15->SetFocus();
  QString sql = QStringLiteral("SELECT /*PRG #4050*/ o.descricao \"Descrição\", o.codigo_objeto_custo \"Código\" "
                               "FROM KOLVA_GER.objeto_custo o WHERE o.ativo = 1");
  if (plano_contas_unificado == 1) {
    verifica_conta_contabil(Titulo().FieldValue(QStringLiteral("CODIGO_EMPENHO")));
    // The list is narrowed only when the account has two or more linked cost objects. With three
    // links the user sees those three, provided they are active; with none the list stays
    // complete.
    if (Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty() &&
        Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() > 1)
      sql += QStringLiteral(" AND o.codigo_objeto_custo IN (SELECT c.codigo_objeto_custo FROM KOLVA_FIS.conta_contabil_objeto_custo c "
                            "WHERE c.codigo_conta_contabil = %1)")
                 .arg(Q_ContaContabil->FieldByName(QStringLiteral("codigo_conta_contabil")).AsInteger());
  }
  // This lookup uses the second search window, which takes the statement directly. If that window
  // doesn't exist the choice stays null and Escolhe does nothing.
  rtl::Variant escolha;
  if (F_PesquisaGlobal5) F_PesquisaGlobal5->Open(sql, 2, escolha);
  Escolhe(Titulo(), DBEdit15, "CODIGO_OBJETO_CUSTO", escolha, [this] { DBEdit15Exit(DBEdit15); });
}

void TF_Titulo_Receber_Novo_Detalhe::b_indiceClick(ui::TObject*) {
  if (dbEdtMoeda->CanFocus()) dbEdtMoeda->SetFocus();
  Escolhe(Titulo(), dbEdtMoeda, "CODIGO_INDICE",
          Pesquisa(QStringLiteral("SELECT /*PRG #4050*/ DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" FROM KOLVA_FIN.Indice ORDER BY 1"),
                   2, false),
          [this] { dbEdtMoedaExit(dbEdtMoeda); });
}

// ---- Exits ----

namespace {
// The entity-activity check of a client or agent row.
void AtivaOuAborta(const QString& tabela, const QString& chave, const rtl::Variant& codigo, const QString& mensagem) {
  // The activity belongs to the entity and not to the client or agent row, so the row's
  // id_entidade is fetched first and then tested. Any answer other than 1 counts as inactive.
  const rtl::Variant entidade = BuscaValor(tabela, QStringLiteral("id_entidade"), chave, QString(), codigo);
  if (EntidadeAtiva(entidade.toFloat()) != 1) ErroAborta(mensagem);
}
}  // namespace

// Fills the client's name, checks that its entity is active, then shows its CGC and offers the
// client as assignor. A browsed title is left as it is, because these steps write to the row.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit2Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (DBEdit2->Text().trimmed().isEmpty() || d.State() == db::TDataSetState::dsBrowse) return;
  const rtl::Variant codigo = d.FieldValue(QStringLiteral("CODIGO_CLIENTE"));
  d.FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("razao_social"),
                                                                            QStringLiteral("codigo_cliente"), QString(), codigo));
  AtivaOuAborta(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("codigo_cliente"), codigo,
                QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  lblCNPJ->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("CGC"), QStringLiteral("codigo_cliente"), QString(), codigo)
                          .toString());
  const db::TField& cedente = d.FieldByName(QStringLiteral("CODIGO_CEDENTE"));
  // The assignor defaults to the client when it is missing or zero; one already entered is kept.
  // The assignor's own exit is run because the code is set here without the user passing through
  // that field.
  if (cedente.IsNull() || cedente.AsFloat() == 0) {
    d.FieldByName(QStringLiteral("CODIGO_CEDENTE")).SetValue(codigo);
    edtCedenteExit(edtCedente);
  }
}

// Tests the column and not the edit's text, so it also works when DBEdit2Exit has just set the
// code in the row.
void TF_Titulo_Receber_Novo_Detalhe::edtCedenteExit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Vazio(d.FieldByName(QStringLiteral("CODIGO_CEDENTE"))) || d.State() == db::TDataSetState::dsBrowse) return;
  const rtl::Variant codigo = d.FieldValue(QStringLiteral("CODIGO_CEDENTE"));
  d.FieldByName(QStringLiteral("RAZAO_SOCIAL_CEDENTE")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("razao_social"),
                                                                            QStringLiteral("codigo_cliente"), QString(), codigo));
  AtivaOuAborta(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("codigo_cliente"), codigo,
                QStringLiteral("Atenção! Esse Cedente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

// The name is written even when the code isn't found, so that the name of an earlier issuer
// doesn't stay beside a new code. The activity check is made only for a code with a name, which
// lets the field be left empty.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit14Exit(ui::TObject*) {
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  const rtl::Variant codigo = d.FieldValue(QStringLiteral("CODIGO_CLIENTE_EMITENTE"));
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("razao_social"), QStringLiteral("codigo_cliente"),
                                       QString(), codigo);
  d.FieldByName(QStringLiteral("EMITENTE")).SetValue(nome);
  if (!nome.toString().isEmpty())
    AtivaOuAborta(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("codigo_cliente"), codigo,
                  QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

// Follows the same rule as DBEdit14Exit with the agent table: the name is refreshed in each case,
// and only an agent that was found is checked for activity.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit16Exit(ui::TObject*) {
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  const rtl::Variant codigo = d.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE"));
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIN.REPRESENTANTE"), QStringLiteral("razao_social"),
                                       QStringLiteral("codigo_representante"), QString(), codigo);
  d.FieldByName(QStringLiteral("RAZAO_SOCIAL_REPRESENTANTE")).SetValue(nome);
  if (!nome.toString().isEmpty())
    AtivaOuAborta(QStringLiteral("KOLVA_FIN.REPRESENTANTE"), QStringLiteral("codigo_representante"), codigo,
                  QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

// The company name is written only while the row is edited, but the company's parameters are
// opened in browse state too, since the display of the cost object depends on them.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit30Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando())
    d.FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.Empresa"), QStringLiteral("Razao_Social"),
                                                                              QStringLiteral("codigo_empresa"), QString(),
                                                                              d.FieldValue(QStringLiteral("CODIGO_EMPRESA"))));
  AbreParametro(d.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  // When the company makes the cost object obligatory, its field, label, button and description
  // are made visible together, so that the user can fill in what is demanded.
  if (!Q_Parametro->IsEmpty() && Q_Parametro->FieldByName(QStringLiteral("OBRIGATORIO_OBJETO_CUSTO")).AsInteger() == 1)
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit15, lblObjetoCusto, b_objeto_custo, DBEditDescricaoObjetoCusto})
      c->SetVisible(true);
}

// The name of the CODIGO_EMPRESA_LOCAL company goes into RAZAO_SOCIAL_EMPRESA_ORIGEM; despite the
// different wording the two columns belong together.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit11Exit(ui::TObject*) {
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  d.FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA_ORIGEM"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.Empresa"), QStringLiteral("Razao_Social"), QStringLiteral("codigo_empresa"), QString(),
                           d.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL"))));
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit12Exit(ui::TObject*) {
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  d.FieldByName(QStringLiteral("Descricao_Especie_Titulo"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_TITULO"), QStringLiteral("Descricao"), QStringLiteral("Codigo_Especie"), QString(),
                           d.FieldValue(QStringLiteral("CODIGO_ESPECIE"))));
}

// The exchange gain or loss: the stored title's open value at the chosen index's value on its due
// date. A title not stored yet keeps its value.
void TF_Titulo_Receber_Novo_Detalhe::DBEditIndiceLucroPerdaExit(ui::TObject*) {
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) *\n"
      "       KOLVA_FIN.VALOR_INDICE(:codigo_indice, T.DATA_VENCIMENTO) VALOR\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial"));
  // An open value of 1000 and an index value of 1.05 on the due date give 1050. Both factors are
  // worked out in the database from the stored row, so a due date changed on screen but not yet
  // saved has no part in the result.
  q.ParamByName(QStringLiteral("codigo_indice")).SetValue(d.FieldValue(QStringLiteral("CODIGO_INDICE_LUCRO_PERDA")));
  q.ParamByName(QStringLiteral("sequencial")).SetValue(d.FieldValue(QStringLiteral("CHAVE")));
  q.Open();
  if (!q.IsEmpty()) d.FieldByName(QStringLiteral("VALOR_LUCRO_PERDA")).SetValue(q.Fields(0).Value());
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit8Exit(ui::TObject*) {
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  const rtl::Variant especie = d.FieldValue(QStringLiteral("ID_ESPECIE_COBRANCA"));
  d.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"))
      .SetValue(Vazio(d.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")))
                    ? rtl::Variant(QStringLiteral("< Todos >"))
                    : BuscaValor(QStringLiteral("KOLVA_FIN.Especie_Cobranca"), QStringLiteral("Descricao"),
                                 QStringLiteral("id_especie_cobranca"), QString(), especie));
  // For the other choices of the radio group the species prescribes nothing: the bank, interest
  // and fine are opened for typing and the account stays as it is. DBEdit4Exit tests the same
  // group before it applies the rates.
  if (AdrockDBRadioGroup1->ItemIndex() != 0) {
    Liga(DBEdit27, true);
    b_banco->SetEnabled(true);
    Liga(DBEditMora, true);
    Liga(DBEditMulta, true);
    return;
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ tipo, codigo_banco, percentual_mora_diaria, multa FROM KOLVA_FIN.ESPECIE_COBRANCA "
                               "WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA"));
  q.ParamByName(QStringLiteral("ID_ESPECIE_COBRANCA")).SetValue(especie);
  q.Open();
  // The account has to be cleared before the bank is set, because DBEdit27Exit below may fill in
  // the new bank's account and a later clearing would wipe it out again.
  LimpaConta();
  // A species that isn't found or isn't of type CO leaves the bank free. The rates go back to 0,
  // so that those of a species chosen earlier aren't applied at the next exit from the value
  // field.
  if (q.IsEmpty() || q.Fields(0).AsString() != QStringLiteral("CO")) {
    Liga(DBEdit27, true);
    b_banco->SetEnabled(true);
    mora = 0;
    multa = 0;
    Liga(DBEditMora, true);
    Liga(DBEditMulta, true);
  } else {
    d.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(q.Fields(1).Value());
    // The exit runs first, while OldCodBanco still holds the previous bank, so it can see the
    // change and look for the account. The enter then takes the new bank as the old one, so that a
    // further exit with the same bank does no second search.
    DBEdit27Exit(DBEdit27);
    DBEdit27Enter(DBEdit27);
    Liga(DBEdit27, false);
    b_banco->SetEnabled(false);
    // The rates are only remembered here. DBEdit4Exit applies them, because the amounts may depend
    // on the title's value, and it also locks the interest and fine fields for rates other than 0.
    mora = q.Fields(2).AsFloat();
    multa = q.Fields(3).AsFloat();
  }
}

// Remembers the bank on entry, so that DBEdit27Exit can tell a changed bank from a field merely
// passed through.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit27Enter(ui::TObject*) {
  OldCodBanco = Titulo().FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat();
}

// Fills the bank's name and, for a changed bank, the account linked to it. NewCodBanco is taken
// before the early return, so it follows the column in browse state too.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit27Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  NewCodBanco = d.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat();
  if (!Editando() || Vazio(d.FieldByName(QStringLiteral("CODIGO_BANCO")))) return;
  d.FieldByName(QStringLiteral("Nome_banco")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("Nome"),
                                                                  QStringLiteral("codigo_banco"), QString(), d.FieldValue(QStringLiteral("CODIGO_BANCO"))));
  // With a remembered bank of 1, leaving the field at 1 keeps the account on the title, while a
  // change to 3 looks for the account of bank 3. The search also needs
  // conta_corrente_titulo_receber to be 1.
  if (ConfigKolva(QStringLiteral("conta_corrente_titulo_receber")).toInt() != 1 || NewCodBanco == OldCodBanco) return;
  QString sql = QStringLiteral(
      "SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.NOME FROM KOLVA_FIN.BANCO B, KOLVA_FIN.CONTA_CORRENTE C "
      "WHERE C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE AND B.CODIGO_BANCO = :CODIGO_BANCO");
  if (nUtilizaEmpresaLocal == 1) sql += QStringLiteral(" AND ") + EmpresaOuFilial(QStringLiteral("C"), QStringLiteral("CODIGO_EMPRESA"));
  db::TQuery q;
  q.SQL.SetText(sql);
  q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(d.FieldValue(QStringLiteral("CODIGO_BANCO")));
  // The parameter exists only when the company condition was added above, so the two tests of
  // nUtilizaEmpresaLocal have to stay the same.
  if (nUtilizaEmpresaLocal == 1) q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(d.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  q.Open();
  // A bank without a linked account, or whose account has no number, leaves the three account
  // columns untouched.
  if (!q.IsEmpty() && !q.Fields(1).IsNull()) {
    d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(q.Fields(0).Value());
    d.FieldByName(QStringLiteral("NUMERO_CONTA")).SetValue(q.Fields(1).Value());
    d.FieldByName(QStringLiteral("NOME_CONTA_CORRENTE")).SetValue(q.Fields(2).Value());
  }
}

// Empties the account's ID, number and name as a unit, since any one of them alone would describe
// no account. A row that isn't being edited can't be written to, so it is skipped.
void TF_Titulo_Receber_Novo_Detalhe::LimpaConta() {
  db::TDataSet& d = Titulo();
  if (!Editando()) return;
  for (const char* c : {"SEQUENCIAL_CONTA_CORRENTE", "NUMERO_CONTA", "NOME_CONTA_CORRENTE"}) d.FieldByName(QString::fromLatin1(c)).Clear();
}

// Finds the account behind a typed number. It works when the text differs from the stored number
// or when PesquisarConta was already set, as ValidaContaCorrente does after refusing an account.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit17Exit(ui::TObject*) {
  if (Editando() && DBEdit17->Text() != Titulo().FieldByName(QStringLiteral("NUMERO_CONTA")).AsString()) PesquisarConta = true;
  if (!PesquisarConta) return;
  // The request is taken back before the search, so one request leads to one search however the
  // method ends.
  PesquisarConta = false;
  db::TDataSet& d = Titulo();
  // Without a number there is no account, so the ID and name go too, and nothing is searched.
  if (Vazio(d.FieldByName(QStringLiteral("NUMERO_CONTA")))) {
    d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).Clear();
    d.FieldByName(QStringLiteral("NOME_CONTA_CORRENTE")).Clear();
    return;
  }
  try {
    QString sql = QStringLiteral(
        "SELECT /*PRG #4050*/ COUNT(1) QTDE FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A "
        "WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND A.CODIGO_BANCO = :CODIGO_BANCO AND C.NUMERO_CONTA IN (:CONTA)");
    // Counts the accounts with this number at the title's bank, and within the local company where
    // that is in use, to decide whether the number is enough to identify one.
    if (nUtilizaEmpresaLocal == 1) sql += QStringLiteral(" AND ") + EmpresaOuFilial(QStringLiteral("C"), QStringLiteral("CODIGO_EMPRESA"));
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(d.FieldValue(QStringLiteral("CODIGO_BANCO")));
    q.ParamByName(QStringLiteral("CONTA")).SetAsString(d.FieldByName(QStringLiteral("NUMERO_CONTA")).AsString());
    if (nUtilizaEmpresaLocal == 1) q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(d.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL")));
    q.Open();
    const rtl::Variant numero = d.FieldValue(QStringLiteral("NUMERO_CONTA"));
    // Counts of 0 and 1 are resolved straight from the number; from 2 upwards the user has to
    // choose, as the number no longer tells the accounts apart.
    if (q.Fields(0).AsInteger() < 2) {
      d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
          .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.CONTA_CORRENTE"), QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"),
                               QStringLiteral("NUMERO_CONTA"), QString(), numero));
      d.FieldByName(QStringLiteral("NOME_CONTA_CORRENTE"))
          .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.CONTA_CORRENTE"), QStringLiteral("NOME"), QStringLiteral("NUMERO_CONTA"), QString(), numero));
    } else {
      ui::MessageDlg(QStringLiteral("Existem várias contas correntes com o número informado..\r Informe a conta corrente desejada na pesquisa a seguir!"),
                     ui::mtWarning, ui::mbOK);
      const rtl::Variant conta = pesquisaContaCorrente(QStringLiteral("5"));
      d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(conta);
      // Leaving the search without a choice empties the number and name as well, so that no
      // ambiguous number stays on the title without an ID.
      if (conta.isNull()) {
        d.FieldByName(QStringLiteral("NUMERO_CONTA")).Clear();
        d.FieldByName(QStringLiteral("NOME_CONTA_CORRENTE")).Clear();
      }
    }
  } catch (const rtl::EAbort&) {
    // A deliberate abort has to reach the caller. It needs its own handler ahead of the general
    // one, which would otherwise swallow it and let the caller carry on.
    throw;
  } catch (const std::exception&) {
    // Any other failure, such as a database error, leaves the title with no account rather than
    // with a half-filled one.
    LimpaConta();
  }
}

// Describes the posting and then tests whether it may be used. The description is written before
// the tests, so the user sees which posting a refusal is about.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit3Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (!Editando() || DBEdit3->Text().trimmed().isEmpty()) return;
  const rtl::Variant codigo = d.FieldValue(QStringLiteral("CODIGO_EMPENHO"));
  d.FieldByName(QStringLiteral("descricao_empenho")).SetValue(BuscaValor(QStringLiteral("KOLVA_GER.EMPENHO"), QStringLiteral("descricao"),
                                                                         QStringLiteral("codigo_empenho"), QString(), codigo));
  // Runs before the refusals below, so the cost object has already been filled, cleared or
  // unlocked to suit the new posting when one of them stops the exit.
  if (plano_contas_unificado == 1) verifica_conta_contabil(codigo);
  // Shows the reason, returns the focus to the posting and aborts. It doesn't return to its
  // caller, and the checks below rely on that: they read fields right after a test that has
  // refused an empty result.
  auto avisa = [this](const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
    rtl::Abort();
  };
  db::TQuery q;
  if (plano_contas_unificado != 0) {
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ KOLVA_FIS.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) possui_filho, "
                                 "e.ativo, e.tipo_empenho_financeiro FROM KOLVA_FIS.conta_contabil cc, KOLVA_GER.empenho e "
                                 "WHERE cc.conta = :conta AND TO_CHAR(e.codigo_empenho) = cc.conta AND ") +
                  EmpresaOuFilial(QStringLiteral("cc"), QStringLiteral("codigo_empresa")));
    q.ParamByName(QStringLiteral("conta")).SetAsString(d.FieldByName(QStringLiteral("CODIGO_EMPENHO")).AsString());
    q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(d.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
    q.Open();
    const bool linha = !q.IsEmpty();
    // An account with accounts beneath it only sums them up and can't be posted to. The test needs
    // a row; a missing row is dealt with by the next check, which reports it like a deactivated
    // account.
    if (linha && q.Fields(0).AsInteger() == 1)
      avisa(QStringLiteral("Não pode haver lançamentos para conta ") + DBEdit3->Text() + QStringLiteral(" porque ela não é do Ultimo Nível"));
    if (!linha || q.Fields(1).AsInteger() == 0) avisa(QStringLiteral("Conta Contábil Desativada!!"));
    if (q.Fields(2).AsInteger() == 0) avisa(QStringLiteral("Conta Contábil não ativada para Financeiro!!"));
  } else {
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ ativo, tipo_empenho_financeiro FROM KOLVA_GER.EMPENHO WHERE codigo_empenho = :e"));
    q.ParamByName(QStringLiteral("e")).SetValue(codigo);
    q.Open();
    const bool linha = !q.IsEmpty();
    // Without the unified chart the posting itself carries both flags. A code that isn't found is
    // refused with the same message as an inactive one, and from there on a row is certain.
    if (!linha || q.Fields(0).AsInteger() == 0) avisa(QStringLiteral("Empenho Desativado!!"));
    if (q.Fields(1).AsInteger() == 0) avisa(QStringLiteral("Empenho não ativado para Financeiro!!"));
  }
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit15Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (!Editando() || DBEdit15->Text().trimmed().isEmpty()) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ descricao, ativo FROM KOLVA_GER.OBJETO_CUSTO WHERE codigo_objeto_custo = :o"));
  q.ParamByName(QStringLiteral("o")).SetValue(d.FieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO")));
  q.Open();
  // An unknown code empties the description, so that the previous one doesn't remain. Only a cost
  // object that exists and is inactive is refused below.
  d.FieldByName(QStringLiteral("descricao_objeto_custo")).SetValue(q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value());
  if (!q.IsEmpty() && q.Fields(1).AsInteger() == 0) {
    ui::MessageDlg(QStringLiteral("Objeto de Custo Desativado!!"), ui::mtWarning, ui::mbOK);
    if (DBEdit15->CanFocus()) DBEdit15->SetFocus();
    rtl::Abort();
  }
}

// Loads the ledger account of a posting into Q_ContaContabil and sets up the cost object to match:
// filled in and locked, open for choice, or cleared and locked. The query stays open afterwards
// because b_objeto_custoClick reads the account and its number of links from it.
void TF_Titulo_Receber_Novo_Detalhe::verifica_conta_contabil(const rtl::Variant& codigo_empenho) {
  db::TDataSet& d = Titulo();
  // The query is reused, so it is closed before its text changes. In the statement
  // possui_objeto_custo is a count and not a flag, and codigo_objeto_custo has a value only for a
  // count of 1, where MAX merely picks that single link.
  Q_ContaContabil->Close();
  Q_ContaContabil->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ e.codigo_empenho, cc.possui_centro_custo,\n"
      "       (SELECT COUNT(*) FROM KOLVA_FIS.conta_contabil_objeto_custo x WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil) possui_objeto_custo,\n"
      "       CASE WHEN (SELECT COUNT(*) FROM KOLVA_FIS.conta_contabil_objeto_custo x WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil) = 1\n"
      "            THEN (SELECT MAX(x.codigo_objeto_custo) FROM KOLVA_FIS.conta_contabil_objeto_custo x WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil)\n"
      "       END codigo_objeto_custo,\n"
      "       cc.codigo_conta_contabil, cc.conta, o.descricao\n"
      "  FROM KOLVA_GER.empenho e\n"
      " INNER JOIN KOLVA_FIS.conta_contabil cc ON cc.conta = TO_CHAR(e.codigo_empenho)\n"
      "  LEFT OUTER JOIN KOLVA_GER.objeto_custo o ON o.codigo_objeto_custo = (SELECT MAX(x.codigo_objeto_custo) FROM "
      "KOLVA_FIS.conta_contabil_objeto_custo x WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil)\n"
      " WHERE e.codigo_empenho = :codigo_empenho AND ") +
      EmpresaOuFilial(QStringLiteral("cc"), QStringLiteral("codigo_empresa")));
  Q_ContaContabil->ParamByName(QStringLiteral("codigo_empenho")).SetValue(codigo_empenho);
  Q_ContaContabil->ParamByName(QStringLiteral("codigo_empresa")).SetValue(d.FieldValue(QStringLiteral("codigo_empresa")));
  Q_ContaContabil->Open();
  // The branches below may write to the title, and the lookup button can call this while the row
  // is only browsed, so the row is opened for editing first.
  if (!Editando()) d.Edit();
  const bool linha = !Q_ContaContabil->IsEmpty();
  // A posting without a ledger account in the title's company counts as 0 and 0, which leads to
  // the last branch.
  const int64_t centro = linha ? Q_ContaContabil->FieldByName(QStringLiteral("possui_centro_custo")).AsInteger() : 0;
  const int64_t objetos = linha ? Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() : 0;
  // With possui_centro_custo at 1, one linked cost object leaves nothing to choose, so it is
  // filled in and locked; three links open the field and keep its present content. A 0 clears the
  // code and description and locks the field, whatever the number of links.
  if (centro == 1 && objetos == 1) {
    d.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(Q_ContaContabil->FieldValue(QStringLiteral("codigo_objeto_custo")));
    d.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).SetValue(Q_ContaContabil->FieldValue(QStringLiteral("descricao")));
    b_objeto_custo->SetEnabled(false);
    DBEdit15->SetReadOnly(true);
  } else if (centro != 0) {
    b_objeto_custo->SetEnabled(true);
    DBEdit15->SetReadOnly(false);
  } else {
    d.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Clear();
    d.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).Clear();
    b_objeto_custo->SetEnabled(false);
    DBEdit15->SetReadOnly(true);
  }
}

// Tells whether the account exists together with its agency. The name is refreshed as a side
// effect, but only in an edited row, so the method can also be used as a mere test in browse
// state.
bool TF_Titulo_Receber_Novo_Detalhe::BuscarDadosConta(const rtl::Variant& sequencial_conta_corrente) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ C.NOME, A.CODIGO_BANCO, A.CODIGO_AGENCIA FROM KOLVA_FIN.CONTA_CORRENTE C, "
                               "KOLVA_FIN.AGENCIA A WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND C.SEQUENCIAL_CONTA_CORRENTE = :C"));
  q.ParamByName(QStringLiteral("C")).SetValue(sequencial_conta_corrente);
  q.Open();
  if (q.IsEmpty()) return false;
  if (Editando()) Titulo().FieldByName(QStringLiteral("nome_conta_corrente")).SetValue(q.Fields(0).Value());
  return true;
}

// Checks the account against the bank and company, and replaces an account that has a
// correspondent by that correspondent. Titles with a Data_Baixa skip all of this. The check is
// made when the account or bank differs from old_conta and old_banco, which are renewed only at
// the end.
void TF_Titulo_Receber_Novo_Detalhe::ValidaContaCorrente() {
  db::TDataSet& d = Titulo();
  auto campo = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  new_banco = campo("codigo_banco").AsFloat();
  new_conta = campo("sequencial_conta_corrente").AsFloat();
  // Refuses the account: the ID and name are emptied while the typed number stays for correction,
  // and PesquisarConta makes the next exit from the field search again. The abort skips the end of
  // the method, so old_banco and old_conta keep the last accepted pair.
  auto recusa = [&](const QString& texto) {
    PesquisarConta = true;
    ui::MessageDlg(texto, ui::mtError, ui::mbOK);
    campo("sequencial_conta_corrente").Clear();
    campo("nome_conta_corrente").Clear();
    if (DBEdit17->CanFocus()) DBEdit17->SetFocus();
    rtl::Abort();
  };
  if (Vazio(campo("Data_Baixa"))) {
    if (!Vazio(campo("numero_conta")) && (new_conta != old_conta || new_banco != old_banco)) {
      db::TQuery q;
      q.SQL.SetText(QStringLiteral(
          "SELECT /*PRG #4049*/ c.nome, c.sequencial_conta_corrente, c.numero_conta, a.codigo_banco, b.banco_correspondente correspondente,\n"
          "       c.seq_conta_correspondente, cr.numero_conta nro_correspondente, ar.codigo_banco banco_correspondente, c.codigo_empresa\n"
          "  FROM KOLVA_FIN.conta_corrente c\n"
          " INNER JOIN KOLVA_FIN.agencia a ON a.sequencial_agencia = c.sequencial_agencia\n"
          " INNER JOIN KOLVA_FIN.banco b ON b.codigo_banco = a.codigo_banco\n"
          "  LEFT OUTER JOIN KOLVA_FIN.conta_corrente cr ON cr.sequencial_conta_corrente = c.seq_conta_correspondente\n"
          "  LEFT OUTER JOIN KOLVA_FIN.agencia ar ON ar.sequencial_agencia = cr.sequencial_agencia\n"
          " WHERE c.sequencial_conta_corrente = :conta AND a.codigo_banco = :banco"));
      q.ParamByName(QStringLiteral("conta")).SetValue(campo("sequencial_conta_corrente").Value());
      q.ParamByName(QStringLiteral("banco")).SetValue(campo("codigo_banco").Value());
      q.Open();
      // Account and bank are searched together, so an account of another bank gives no row just as
      // an unknown one does. The reads below need a row and depend on recusa not returning.
      if (q.IsEmpty()) recusa(QStringLiteral("Conta corrente inválida ou não pertence ao banco informado!"));
      if (nUtilizaEmpresaLocal == 1 && campo("CODIGO_EMPRESA_LOCAL").AsFloat() != q.FieldByName(QStringLiteral("codigo_empresa")).AsFloat())
        recusa(QStringLiteral("A Conta Corrente informada pertence a outra empresa. Por favor verifique!"));
      campo("nome_conta_corrente").SetValue(q.FieldValue(QStringLiteral("nome")));
      const bool correspondente = q.FieldByName(QStringLiteral("correspondente")).AsInteger() == 1;
      const db::TField& seqCorr = q.FieldByName(QStringLiteral("seq_conta_correspondente"));
      // The exchange needs both signs: the bank is marked as a correspondent one and the account
      // names a counterpart other than 0.
      if (correspondente && !seqCorr.IsNull() && seqCorr.AsFloat() != 0) {
        const rtl::Variant escolhida = q.FieldValue(QStringLiteral("sequencial_conta_corrente"));
        const rtl::Variant bancoEscolhido = q.FieldValue(QStringLiteral("codigo_banco"));
        const rtl::Variant numeroEscolhido = q.FieldValue(QStringLiteral("numero_conta"));
        const rtl::Variant nomeEscolhido = q.FieldValue(QStringLiteral("nome"));
        // The counterpart becomes the title's account and the chosen one moves to the
        // correspondent columns. Account 10 of bank 5 pointing to account 77 of bank 9 leaves 77
        // and 9 in the main columns, and 10 and 5 in seq_conta_correspondente and
        // banco_correspondente.
        campo("sequencial_conta_corrente").SetValue(seqCorr.Value());
        campo("codigo_banco").SetValue(q.FieldValue(QStringLiteral("banco_correspondente")));
        campo("numero_conta").SetValue(q.FieldValue(QStringLiteral("nro_correspondente")));
        campo("nome_conta_corrente").SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.conta_corrente"), QStringLiteral("nome"),
                                                         QStringLiteral("numero_conta"), QString(), q.FieldValue(QStringLiteral("nro_correspondente"))));
        campo("seq_conta_correspondente").SetValue(escolhida);
        campo("banco_correspondente").SetValue(bancoEscolhido);
        campo("numero_conta_corres").SetValue(numeroEscolhido);
        campo("nome_banco_correspondente").SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.banco"), QStringLiteral("nome"),
                                                               QStringLiteral("codigo_banco"), QString(), bancoEscolhido));
        campo("nome_conta_corres").SetValue(nomeEscolhido);
      } else {
        campo("sequencial_conta_corrente").SetValue(q.FieldValue(QStringLiteral("sequencial_conta_corrente")));
        // An account without a counterpart stays as chosen, and the correspondent ID and bank of
        // an earlier choice are removed.
        campo("seq_conta_correspondente").Clear();
        campo("banco_correspondente").Clear();
      }
    } else if (new_conta != old_conta && !Vazio(campo("Banco_Correspondente"))) {
      // An account that is not active is refused (an active one carries "S", as everywhere else).
      const rtl::Variant ativa = Um(QStringLiteral("SELECT /*PRG #4049*/ ativa FROM KOLVA_FIN.conta_corrente WHERE sequencial_conta_corrente = :c"),
                                    {{QStringLiteral("c"), campo("sequencial_conta_corrente").Value()}});
      // This branch is reached with an empty number, because a filled number with a changed
      // account takes the branch above.
      if (ativa.toString() != QStringLiteral("S")) {
        campo("sequencial_conta_corrente").Clear();
        PesquisarConta = true;
        ui::MessageDlg(QStringLiteral("Número da conta inválido! Verifique!"), ui::mtWarning, ui::mbOK);
        if (DBEdit17->CanFocus()) DBEdit17->SetFocus();
        rtl::Abort();
      }
    }
    // An empty number means no account, so the ID, name and correspondent columns go with it. The
    // bank stays, as a title may have a bank without an account.
    if (Vazio(campo("numero_conta")))
      for (const char* c : {"sequencial_conta_corrente", "nome_conta_corrente", "nome_banco_correspondente", "nome_conta_corres",
                            "seq_conta_correspondente", "banco_correspondente", "numero_conta_corres"})
        campo(c).Clear();
  }
  // Read from the columns again and not taken from new_banco and new_conta, because the exchange
  // may have replaced both. In the example above 9 and 77 are remembered, and the next call finds
  // nothing changed.
  old_banco = campo("codigo_banco").AsFloat();
  old_conta = campo("sequencial_conta_corrente").AsFloat();
}

// ---- Currency ----

namespace {
// Gives the index's value for the current day. The whole part of a date-time is the day, so floor
// drops the hour. Without a value the rate is 1, which leaves amounts multiplied by it unchanged.
double CotacaoIndice(const rtl::Variant& indice) {
  const rtl::Variant v = Um(QStringLiteral("SELECT /*PRG #4050*/ KOLVA_FIN.VALOR_INDICE(:INDICE, :DATA) FROM DUAL"),
                            {{QStringLiteral("INDICE"), indice}, {QStringLiteral("DATA"), rtl::Variant::fromDateTime(std::floor(DataHoraServidor()))}});
  return v.isNull() ? 1.0 : v.toFloat();
}
QString CifraIndice(const rtl::Variant& indice) {
  return Um(QStringLiteral("SELECT /*PRG #4050*/ CIFRA FROM KOLVA_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_MOEDA"),
            {{QStringLiteral("CODIGO_MOEDA"), indice}})
      .toString();
}
}  // namespace

// The national panel always shows; the rate and foreign panels only for a title in another currency,
// and the national panel then leaves them room.
void TF_Titulo_Receber_Novo_Detalhe::MostraPaineisMoeda(bool estrangeira) {
  pCotacao->SetVisible(estrangeira);
  pMoedaEstrangeira->SetVisible(estrangeira);
  pMoedaNacional->SetBounds(0, 0, estrangeira ? 330 : 990, 170);
}

// Captions of the history's currency panels and which foreign "Liquidado" rows show.
void TF_Titulo_Receber_Novo_Detalhe::CifrasResumo() {
  const db::TDataSet& d = Titulo();
  const rtl::Variant estrangeira1 = ConfigKolva(QStringLiteral("MOEDA_ESTRANGEIRA1"));
  const rtl::Variant estrangeira2 = ConfigKolva(QStringLiteral("MOEDA_ESTRANGEIRA2"));
  const rtl::Variant nacional = ConfigKolva(QStringLiteral("MOEDA_NACIONAL"));
  const rtl::Variant internacional1 = Q_ConfigKolva->IsEmpty() ? rtl::Variant() : Q_ConfigKolva->FieldValue(QStringLiteral("moeda_internacional1"));
  const rtl::Variant internacional2 = Q_ConfigKolva->IsEmpty() ? rtl::Variant() : Q_ConfigKolva->FieldValue(QStringLiteral("moeda_internacional2"));
  const long long conta = ConfigKolva(QStringLiteral("CONTA_MOEDA_INTERNACIONAL")).toInt();
  // Shows or hides each foreign row with its label and places the open amount beneath: at 92 with
  // no rows, at 92 + 24 = 116 with one and at 140 with both. Its label sits 4 lower than the field
  // to line up with the text.
  auto linhas = [&](bool e1, bool e2) {
    LbEstrangeira1->SetVisible(e1);
    DBEditLiquidadoE1->SetVisible(e1);
    LbEstrangeira2->SetVisible(e2);
    DBEditLiquidadoE2->SetVisible(e2);
    // "Em Aberto" moves up under the rows shown.
    const int y = 92 + (e1 ? 24 : 0) + (e2 ? 24 : 0);
    LbEmAberto->SetBounds(8, y + 4, 150, 16);
    DBEditEmAberto->SetBounds(130, y, 130, DBEditEmAberto->Height());
  };
  pMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional (") + CifraIndice(nacional) + QStringLiteral(") "));
  const db::TField& indice = d.FieldByName(QStringLiteral("CODIGO_INDICE"));
  const QString cifra = CifraIndice(indice.Value());
  pMoedaEstrangeira->SetCaption(cifra);
  // A title without an index counts as national, so the foreign panels appear only for an index
  // that is set and differs from MOEDA_NACIONAL.
  MostraPaineisMoeda(!indice.IsNull() && indice.AsFloat() != nacional.toFloat());
  const bool recebeuEstrangeira = !internacional1.isNull();
  // With no foreign currency configured, no international account setting and no international
  // currency in Q_ConfigKolva, there is nothing to caption and both rows are hidden.
  if (estrangeira1.isNull() && conta == 0 && !recebeuEstrangeira) {
    linhas(false, false);
    return;
  }
  const QString liquidado = QStringLiteral("Liquidado");
  // The captions come from the two configured foreign currencies unless the international setting
  // is 1 or Q_ConfigKolva supplies a first currency. In those cases the international pair is used
  // below, and a row shows only if its currency is set.
  if (conta != 1 && !recebeuEstrangeira) {
    LbEstrangeira1->SetCaption(liquidado + QStringLiteral(" (") + CifraIndice(estrangeira1) + QStringLiteral(") "));
    LbEstrangeira2->SetCaption(liquidado + QStringLiteral(" (") + CifraIndice(estrangeira2) + QStringLiteral(") "));
    linhas(true, true);
    return;
  }
  LbEstrangeira1->SetCaption(liquidado + QStringLiteral(" (") + CifraIndice(internacional1) + QStringLiteral(") "));
  LbEstrangeira2->SetCaption(liquidado + QStringLiteral(" (") + CifraIndice(internacional2) + QStringLiteral(") "));
  linhas(!internacional1.isNull(), !internacional2.isNull());
}

// Hands the title's present values to Q_Cotacao. They are a copy made for this opening, so after a
// change to the title the query has to be closed and opened again, as DBEdit4Exit does.
void TF_Titulo_Receber_Novo_Detalhe::Q_CotacaoBeforeOpen() {
  const db::TDataSet& d = Titulo();
  auto p = [&](const char* n) -> db::TParam& { return Q_Cotacao->ParamByName(QString::fromLatin1(n)); };
  p("HOJE").SetValue(d.FieldValue(QStringLiteral("DATA_EMISSAO")));
  p("ORIGEM").SetValue(d.FieldValue(QStringLiteral("ORIGEM")));
  p("VALOR").SetValue(d.FieldValue(QStringLiteral("VALOR")));
  p("CODIGO_INDICE").SetValue(d.FieldValue(QStringLiteral("CODIGO_INDICE")));
  p("COTACAO_HOJE").SetValue(d.FieldValue(QStringLiteral("COTACAO_HOJE")));
  p("SEQUENCIAL_TITULO_RECEBER").SetValue(d.FieldValue(QStringLiteral("CHAVE")));
  // The net values come from Q_Resumo, which may be closed or empty; null is then bound, so that
  // no field is read without a row.
  const bool resumo = Q_Resumo->Active() && !Q_Resumo->IsEmpty();
  p("VALOR_LIQUIDO_E1").SetValue(resumo ? Q_Resumo->FieldValue(QStringLiteral("VALOR_LIQUIDO_E1")) : rtl::Variant());
  p("VALOR_LIQUIDO_E2").SetValue(resumo ? Q_Resumo->FieldValue(QStringLiteral("VALOR_LIQUIDO_E2")) : rtl::Variant());
  p("VALOR_TOTAL").SetValue(d.FieldValue(QStringLiteral("VALOR_TOTAL_CONVERTIDO")));
}

// The tabs' queries that open only when their tab is shown, then the enabling that every tab change
// repeats. A fully received title shows no rate of the day; the row takes the value only while it
// is edited.
void TF_Titulo_Receber_Novo_Detalhe::PageControl1Change(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (!d.Active()) return;
  ui::TTabSheet* aba = PageControl1->ActivePage();
  // From here to the enabling further down, the steps for the shown tab come first. Each tab loads
  // its own data when it is selected, so opening the window doesn't run those queries.
  RecolhePainelComissao();
  if (aba == TabSheet6) AbreComentarios();
  if (aba == TabBoleto) HabilitaBotoesBoleto();
  if (aba == TabConversao) AbreConversoes();
  if (aba == TabSerasa) AbreSerasa();
  if (aba == TabSheet8) AbreComissaoTransferida();
  if (aba == TabSheet4) cbRetornadoCarteira->SetChecked(d.FieldByName(QStringLiteral("RETORNADO_CARTEIRA_COBRANC")).AsInteger() == 1);
  // A title that already has an instruction for T keeps its discount closed, and one with an
  // instruction for L its local company.
  HabilitaDesconto(!ExisteInstrucaoCampo(QStringLiteral("T")));
  HabilitaEmpresaLocal(!ExisteInstrucaoCampo(QStringLiteral("L")));
  if (!Lista->ConsultaParametrosCobranca) {
    HabilitaBotoesAutorizacao();
  } else {
    // In consultation mode the components are disabled after the enabling above, which would
    // otherwise undo it. The exit button is then switched on again so that the user can still
    // leave the window.
    DesabilitaComponentes();
    HabilitaEmpresaLocal(false);
    B_Sair->SetEnabled(true);
  }
  // An open value of 0 alone doesn't prove receipt, so one of the net received values must be
  // above 0 as well. One is enough, and the loop ends at the first.
  if (!Editando() || Q_Resumo->IsEmpty() || d.FieldByName(QStringLiteral("VALOR_ABERTO")).AsFloat() != 0) return;
  for (const char* c : {"VALOR_LIQUIDO_N", "VALOR_LIQUIDO_E2", "VALOR_LIQUIDO_E1"})
    if (Q_Resumo->FieldByName(QString::fromLatin1(c)).AsFloat() > 0) {
      d.FieldByName(QStringLiteral("COTACAO_HOJE")).SetAsFloat(0);
      return;
    }
}

// Sets the visibility and captions of the national currency controls from the title's index. It
// writes nothing to the row and so can run in browse state too.
void TF_Titulo_Receber_Novo_Detalhe::PaineisMoeda() {
  const db::TDataSet& d = Titulo();
  const rtl::Variant nacional = ConfigKolva(QStringLiteral("MOEDA_NACIONAL"));
  const db::TField& indice = d.FieldByName(QStringLiteral("CODIGO_INDICE"));
  const bool estrangeira = !indice.IsNull() && indice.AsFloat() != nacional.toFloat();
  pnlMoedaNacional->SetVisible(estrangeira);
  lblCotacaoDia->SetVisible(estrangeira);
  DBEditCotacaoDia->SetVisible(estrangeira);
  const QString cifra = CifraIndice(nacional);
  lblCifraNacional1->SetCaption(cifra);
  lblCifraNacional2->SetCaption(cifra);
  lblCifraNacional1->SetVisible(estrangeira);
  lblCifraNacional2->SetVisible(estrangeira);
  pnlMoedaNacional->SetCaption(estrangeira ? QStringLiteral("Moeda Nacional (") + cifra + QStringLiteral(") ") : QStringLiteral("Moeda Nacional"));
}

// Describes the chosen currency and shows its rate for the day. Switching the symbols works in any
// state, while the description and the rate text are columns of the row and are written only while
// it is edited.
void TF_Titulo_Receber_Novo_Detalhe::dbEdtMoedaExit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando())
    d.FieldByName(QStringLiteral("DESCRICAO_INDICE")).SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.indice"), QStringLiteral("Descricao"),
                                                                          QStringLiteral("codigo_indice"), QString(), d.FieldValue(QStringLiteral("CODIGO_INDICE"))));
  const rtl::Variant nacional = ConfigKolva(QStringLiteral("MOEDA_NACIONAL"));
  const db::TField& indice = d.FieldByName(QStringLiteral("CODIGO_INDICE"));
  const bool estrangeira = !indice.IsNull() && indice.AsFloat() != nacional.toFloat();
  lblCifraNacional1->SetVisible(estrangeira);
  lblCifraNacional2->SetVisible(estrangeira);
  if (Editando()) {
    if (estrangeira) {
      // The rate is stored as display text with its day, in the form dd/mm/yyyy - R$ 5.12300 for a
      // rate of 5.123, and not as a number to calculate with.
      const rtl::TDateTime hoje = std::floor(DataHoraServidor());
      d.FieldByName(QStringLiteral("COTACAO_DIA"))
          .SetAsString(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), hoje) + QStringLiteral(" - R$ ") +
                       rtl::FormatFloat(QStringLiteral("0.00000"), CotacaoIndice(indice.Value())));
    }
    lblCotacaoDia->SetVisible(estrangeira);
    DBEditCotacaoDia->SetVisible(estrangeira);
  }
  // The other amounts take over the display format of VALOR, so that they show alike. FindField
  // passes over a column the dataset doesn't have, where FieldByName would fail.
  const QString mascara = d.FieldByName(QStringLiteral("VALOR")).DisplayFormat;
  for (const char* c : {"MULTA", "VALOR_ATUALIZADO", "VALOR_CONVERTIDO", "VALOR_ABERTO", "DESPESAS", "ABATIMENTO"})
    if (db::TField* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = mascara;
}

// Reacts to a new title value in three steps: the converted amounts of a title being inserted, the
// currency panels in any state, and the interest and fine from the rates that DBEdit8Exit
// remembered.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit4Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  auto campo = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  // Currency: the converted values of a new title.
  if (d.State() == db::TDataSetState::dsInsert) {
    // Reopened so that the exchange value and rate read below belong to the values just typed and
    // not to an earlier opening.
    Q_Cotacao->Close();
    Q_Cotacao->Open();
    const double valor = campo("VALOR").AsFloat();
    const double cotacao = CotacaoIndice(campo("CODIGO_INDICE").Value());
    // A value of 100 at a rate of 5.2 gives an open value of 520, with the 100 kept in
    // VALOR_TOTAL_CONVERTIDO. For index 1 these two columns are left alone, while the converted
    // and updated values below are set for every index.
    if (campo("CODIGO_INDICE").AsFloat() != 1) {
      campo("VALOR_ABERTO").SetAsFloat(valor * cotacao);
      campo("VALOR_TOTAL_CONVERTIDO").SetAsFloat(valor);
    }
    campo("VALOR_CONVERTIDO").SetAsFloat(valor * cotacao);
    campo("VALOR_ATUALIZADO").SetAsFloat(valor * cotacao);
    campo("VALOR_CAMBIO").SetValue(Q_Cotacao->FieldValue(QStringLiteral("VALOR_CAMBIO")));
    campo("COTACAO_HOJE").SetValue(Q_Cotacao->FieldValue(QStringLiteral("COTACAO_HOJE")));
  }
  PaineisMoeda();
  {
    const db::TField& indice = campo("CODIGO_INDICE");
    const bool estrangeira = !indice.IsNull() && indice.AsFloat() != ConfigKolva(QStringLiteral("MOEDA_NACIONAL")).toFloat();
    MostraPaineisMoeda(estrangeira);
    if (estrangeira) pMoedaEstrangeira->SetCaption(CifraIndice(indice.Value()));
  }
  // Fine and interest of a typed title from its collection species.
  if (AdrockDBRadioGroup1->ItemIndex() != 0 || !Editando()) return;
  const double valor = campo("VALOR").AsFloat();
  // A rate other than 0 sets the amount and locks the field, so that the species decides and not
  // the user. For a value of 2000 and a rate of 0.5 the interest becomes 10, or 0.5 under
  // METODO_C. A rate of 0 keeps the present amount and opens the field.
  if (mora != 0) {
    campo("MORA_DIARIA").SetAsFloat(MoraPorMetodo(valor, mora, ConfigTexto(QStringLiteral("CALCULO_MORA"))));
    Liga(DBEditMora, false);
  } else {
    Liga(DBEditMora, true);
  }
  // The fine follows the same rule independently of the interest, so one field may be locked while
  // the other is open. A rate of 2 on 2000 becomes 40 under METODO_C and stays 2 otherwise.
  if (multa != 0) {
    campo("MULTA").SetAsFloat(MultaPorMetodo(valor, multa, ConfigTexto(QStringLiteral("CALCULO_MULTA"))));
    Liga(DBEditMulta, false);
  } else {
    Liga(DBEditMulta, true);
  }
}
