// The payment modality window: creation, the rule state, show, save and the PIX key handlers.
#include "payables/u_titulo_pagar_detalhe_modalidade.h"

#include <QPointer>
#include <QTextCursor>

#include "core/u_kolva.h"
#include "core/u_kolva_controles.h"
#include "core/u_kolva_janelas.h"
#include "payables/janelas_titulo_pagar.h"
#include "payables/u_banco_fornecedor.h"
#include "payables/u_chave_pix.h"
#include "payables/u_formas_modalidade.h"
#include "payables/u_leitor_codbar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Decodes a literal as UTF-8, which the accented descriptions and messages below need; plain ASCII
// names pass through unchanged.
QString L(const char* s) { return QString::fromUtf8(s); }

// Accepts a null dataset and answers false for it, so callers can test MainTable for being set and
// being in edit state in one step.
bool EmEdicao(const db::TDataSet* d) { return d && Editando(*d); }

// The GPS payment codes of the fixed list: code and identifier type (the descriptions follow).
struct CodigoGps {
  // Kept as a number because the generated SQL writes it unquoted, whereas the branch codes of
  // kFiliaisCitibank are quoted text.
  int codigo;
  // A digit stored as a character: it goes into the SQL as a quoted one-character string, for
  // example '7', not as a number.
  char tipo;
  const char* descricao;
};
// FormCreate turns each row into one SELECT, in this order. A new code needs only a new row here;
// a quote in a description is allowed, since Aspas doubles it.
const CodigoGps kCodigosGps[] = {
    {1007, '7', "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1104, '7', "Contribuinte Individual - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1120, '7', "Contribuinte Individual - Recolhimento Mensal - Com dedução de 45% (Lei 9.876/99) - NIT/PIS/PASEP"},
    {1147, '7', "Contribuinte Individual - Recolhimento Trimestral - Com dedução de 45% (Lei 9.876/99) - NIT/PIS/PASEP"},
    {1201, '1', "Contribuinte Individual - Recolhimento Mensal - DEBCAD"},
    {1406, '7', "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1457, '7', "Segurado Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1503, '7', "Segurado Especial - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1554, '7', "Segurado Especial - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1600, '7', "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1651, '7', "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1708, '7', "Reclamatória Trabalhista - NIT/PIS/PASEP"},
    {2003, '3', "Empresas Optantes pelo Simples - CNPJ"},
    {2011, '3', "Empresas Optantes pelo Simples - Reclamatória Trabalhista - CNPJ"},
    {2020, '3', "Empresas Optantes pelo Simples - Contribuição retida sobre NF/Fatura da Prestadora de Serviço - CNPJ"},
    {2100, '3', "Empresas em Geral CNPJ"},
    {2119, '3', "Empresas em Geral - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {2208, '6', "Empresas em Geral CEI"},
    {2216, '6', "Empresas em Geral - Recolhimento exclusivo para Outras Entidades - CEI"},
    {2305, '3', "Entidades Filantrópicas com Isenção Total ou Parcial - CNPJ"},
    {2321, '6', "Entidades Filantrópicas com Isenção Total ou Parcial - CEI"},
    {2402, '3', "Órgãos do Poder Público - CNPJ"},
    {2429, '6', "Órgãos do Poder Público - CEI"},
    {2437, '3', "Órgãos do Poder Público - Contribuição retida sobre a NF/Fatura da Prestadora de Serviço - CNPJ"},
    {2445, '3', "Órgãos do Poder Público - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {2500, '3', "Receita de Espetáculos Desportivos - CNPJ"},
    {2607, '3', "Comercialização da Produção Rural - CNPJ"},
    {2615, '3', "Comercialização da Produção Rural - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {2631, '3', "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ"},
    {2640, '3', "Contribuição retida sobre a NF/Fatura da Prestadora de Serviço - Uso exclusivo do Órgão do Poder Público - CNPJ"},
    {2658, '6', "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço - CEI"},
    {2682, '6', "Contribuição retida sobre a NF/Fatura da Prestadora de Serviço - Uso exclusivo do Órgão do Poder Público - CEI"},
    {2704, '6', "Comercialização da Produção Rural - Pessoa Física - CEI"},
    {2712, '6', "Comercialização da Produção Rural - Pessoa Física - Recolhimento exclusivo para Outras Entidades - CEI"},
    {2801, '6', "Reclamatória Trabalhista - CEI"},
    {2810, '6', "Reclamatória Trabalhista - Recolhimento exclusivo para Outras Entidades - CEI"},
    {2909, '3', "Reclamatória Trabalhista - CNPJ"},
    {2917, '3', "Reclamatória Trabalhista - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {3000, '3', "ACAL - CNPJ"},
    {3107, '6', "ACAL - CEI"},
    {3204, '1', "Parcelamento - DEBCAD"},
    {4006, '1', "Pagamento de Débito DEBCAD (Preenchimento exclusivo pelo INSS)"},
    {4103, '3', "Pagamento de Débito - CNPJ (Preenchimento exclusivo pelo INSS)"},
    {4200, '9', "Pagamento de Débito - Número do Título de Cobrança (Preenchimento exclusivo pelo INSS)"},
    {4308, '9', "Parcelamento de Débito - Número do Título de Cobrança (Preenchimento exclusivo pelo INSS)"},
    {4316, '3', "Parcelamento de Débito - CNPJ (Preenchimento exclusivo pelo INSS)"},
    {5037, '3', "Parcelamento - CNPJ"},
    {5045, '3', "Parcelamento - Outras Entidades - CNPJ"},
    {5053, '3', "Parcelamento - Simples - CNPJ"},
    {5061, '3', "Parcelamento - Órgão do Poder Público - CNPJ"},
    {5088, '3', "Parcelamento - Entidades Filantrópicas - CNPJ"},
    {5096, '3', "Parcelamento - Produção Rural - CNPJ"},
    {5100, '3', "Parcelamento - Espetáculos Desportivos - CNPJ"},
    {5118, '3', "Parcelamento - Reclamatória Trabalhista - CNPJ"},
    {5126, '3', "Parcelamento - Retenção sobre NF/Fatura - CNPJ"},
    {5134, '3', "Parcelamento - Contribuinte Individual - CNPJ"},
    {6009, '2', "Pagamento de Dívida Ativa Débito - Referência (Preenchimento exclusivo pelo INSS)"},
    {6106, '2', "Pagamento de Dívida Ativa Parcelamento - Referência (Preenchimento exclusivo pelo INSS)"},
    {6203, '2', "Pagamento de Dívida Ativa Acordo - Referência (Preenchimento exclusivo pelo INSS)"},
    {6300, '2', "Pagamento de Dívida Ativa Ajuizada - Referência (Preenchimento exclusivo pelo INSS)"},
    {6408, '3', "Depósito Recursal - CNPJ"},
    {6432, '6', "Depósito Recursal - CEI"},
    {6440, '1', "Depósito Recursal - DEBCAD"},
    {6459, '8', "Depósito Recursal - NB"},
    {6467, '7', "Depósito Recursal - NIT/PIS/PASEP"},
    {8001, '2', "Dívida Ativa - Referência (Preenchimento exclusivo pelo INSS)"},
    {8109, '2', "Dívida Ativa - Parcelamento - Referência (Preenchimento exclusivo pelo INSS)"},
    {8133, '2', "Dívida Ativa - Acordo - Referência (Preenchimento exclusivo pelo INSS)"},
    {8141, '2', "Dívida Ativa - Ajuizada - Referência (Preenchimento exclusivo pelo INSS)"},
    {8150, '2', "Dívida Ativa - Reclamatória - Referência (Preenchimento exclusivo pelo INSS)"},
    {8168, '2', "Dívida Ativa - Conversão - Referência (Preenchimento exclusivo pelo INSS)"},
    {8176, '2', "Dívida Ativa - Depósito - Referência (Preenchimento exclusivo pelo INSS)"},
    {8206, '2', "Dívida Ativa - Outras Entidades - Referência (Preenchimento exclusivo pelo INSS)"},
    {8257, '2', "Dívida Ativa - Parcelamento Outras Entidades - Referência (Preenchimento exclusivo pelo INSS)"},
    {9008, '8', "Devolução de Benefício NB (Preenchimento exclusivo pelo INSS)"},
    {9016, '8', "Devolução de Benefício - Pensão NB (Preenchimento exclusivo pelo INSS)"},
};

// The codes are strings so that their leading zeros survive: "001" must reach the SQL as '001',
// not as 1.
const std::pair<const char*, const char*> kFiliaisCitibank[] = {
    {"001", "SÃO PAULO"}, {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"},      {"006", "RECIFE"},
    {"007", "SALVADOR"},  {"008", "BRASILIA"},       {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},
    {"011", "PORTO ALEGRE"}, {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};

// Makes an SQL string literal by doubling the inner quotes before adding the outer ones: D'Oeste
// becomes 'D''Oeste'. Without the doubling, a quote in a description would end the literal early.
QString Aspas(const QString& s) {
  QString r = s;
  r.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QStringLiteral("'") + r + QStringLiteral("'");
}

// The tag comment goes on the first SELECT of a union only; the ones joined after it are plain.
// The blanks on both sides keep the keyword apart from whatever is concatenated next to it.
QString PrimeiroSelect(bool primeiro) { return primeiro ? QStringLiteral(" SELECT /*PRG #6018 */ ") : QStringLiteral(" SELECT "); }

// The key memos of the PIX sub-tabs with their key type choices.
struct MemoPix {
  // Name of the memo that holds the key. It is looked up by name at run time, so renaming the
  // control in the layout means changing it here too.
  const char* memo;
  const char* tipo;
  bool esvaziaAoTrocar;   // Itaú empties the key when the key type changes
};
// One row for each bank layout that has its own key memo. All the memos serve the same CHAVE_PIX
// column; the rows differ in control names and in whether a new key type drops the key already
// typed.
const MemoPix kMemosPix[] = {{"memoChave", "cxTipoChave", true},
                             {"DBM_chave_pix", "cxDBRG_tipo_chave_pix", false},
                             {"edt_Sofisa_chave_pix", "ckb_Sofisa_tipo_chave_pix", false},
                             {"edt_Banrisul_chave_pix", "ckb_Banrisul_tipo_chave_pix", false}};

// Finds the pair from either of its two controls, so the memo and the type group lead to the same
// row. The result is null for a control outside the table, and callers must test for that.
const MemoPix* MemoDoControle(const QString& nome) {
  for (const MemoPix& m : kMemosPix)
    if (nome == L(m.memo) || nome == L(m.tipo)) return &m;
  return nullptr;
}

const QString kOpcaoNaoDisponivel = QStringLiteral(".:: Opção Não Disponível ::.");
const QString kSomentePix =
    QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");

// Builds the text for a required field in a PIX transfer; campo is the label the clerk sees on the
// screen, not a column name.
QString ObrigatorioPix(const char* campo) {
  return QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"") + L(campo) +
         QStringLiteral("\" prenchido! Por favor verifique");
}

// Shows the message and then aborts, so nothing after a call to it runs. Grava relies on this: its
// checks have no return of their own, and a failed one never reaches the inherited save.
[[noreturn]] void Indisponivel(const QString& texto) {
  ui::MessageDlgCaption(kOpcaoNaoDisponivel, texto, ui::mtInformation, ui::mbOK);
  rtl::Abort();
}

// The editor's side of the interface.
class JanelaModalidade : public IJanelaDetalheTitulo {
 public:
  // The detail window is passed twice on purpose: first as the owner of the new window, then as
  // the detail the window works on.
  explicit JanelaModalidade(TF_Titulo_Pagar_Detalhe& detalhe)
      : janela_(ui::Create<TF_Titulo_Pagar_Detalhe_Modalidade>(&detalhe, &detalhe)) {}
  // The detail window owns the editor and may destroy it first. The QPointer is then null and
  // nothing is freed a second time. The raw copy is there because FreeAndNil resets the pointer it
  // is given, and a QPointer cannot be bound to that parameter.
  ~JanelaModalidade() override {
    if (janela_) {
      TF_Titulo_Pagar_Detalhe_Modalidade* j = janela_;
      ui::FreeAndNil(j);
    }
  }
  void NovoRegistro(db::TQuery* t) override { janela_->NovoRegistro(t); }
  void AlteraRegistro(db::TQuery* t) override { janela_->AlteraRegistro(t); }
  void ExcluiRegistro(db::TQuery* t) override { janela_->ExcluiRegistro(t); }
  void MostraModal() override {
    janela_->MainTable = janela_->Detalhe->Q_Titulo_Modalidade;
    janela_->ShowModal();
  }
  void SetaValorCampoBoleto(bool todos) override { janela_->SetaValorCampoBoleto(todos); }
  // Gives the layout as it stands at the moment of the call. FormShow replaces it when the row is
  // being edited, so a caller should not hold on to an earlier answer.
  QString LeiautePagfor() const override { return janela_->leiaute_pagfor; }
  void FocaValor() override { Foca(QStringLiteral("DBEdit1")); }
  void FocaModalidade() override { Foca(QStringLiteral("DBComboBox1")); }

 private:
  // A name that is not in the layout, or a control that cannot take the focus at the moment, is
  // passed over without an error.
  void Foca(const QString& nome) {
    if (auto* c = janela_->Controle(nome); c && c->CanFocus()) c->SetFocus();
  }
  // Guarded pointer: it turns null by itself when the window is destroyed through its owner.
  QPointer<TF_Titulo_Pagar_Detalhe_Modalidade> janela_;
};

}  // namespace

// Registers a factory, so the detail window can get this editor through IJanelaDetalheTitulo
// without knowing its class. It has to run before the first request for the editor.
void InstalaJanelaModalidade() {
  RegistraJanelaModalidade([](TF_Titulo_Pagar_Detalhe& d) { return std::make_unique<JanelaModalidade>(d); });
}

TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(ui::TComponent* AOwner,
                                                                       TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade")), Detalhe(detalhe) {
  SetCaption(QStringLiteral("Modalidade de Pagamento"));
  resize(1000, 720);

  Q_Grid = Make<db::TQuery>();
  Q_Grid->Name = QStringLiteral("Q_Grid");
  // Edits in the field grid stay in the query's cache, and Upd_Grid, attached below, supplies the
  // statements if they are applied.
  Q_Grid->CachedUpdates = true;
  Upd_Grid = Make<db::TUpdateSQL>();
  Upd_Grid->Name = QStringLiteral("Upd_Grid");
  Upd_Grid->DataSet = Q_Grid;
  Q_Grid->UpdateObject = Upd_Grid;
  Q_Grid->BeforeInsert = [](db::TDataSet&) { rtl::Abort(); };   // the field grid takes no new rows
  // The same call runs both before leaving a field row and after arriving on the next one, so a
  // change to SetaValorCampoBoleto has to hold for both moments.
  Q_Grid->BeforeScroll = [this](db::TDataSet&) { SetaValorCampoBoleto(false); };
  Q_Grid->AfterScroll = [this](db::TDataSet&) { SetaValorCampoBoleto(false); };
  DS_Grid = Make<db::TDataSource>(Q_Grid);

  // Creates a lookup query and its data source together. The reference parameters let it fill the
  // members themselves. The queries stay closed here, because their :codigo_banco is known only
  // once a row has a bank; AbreListasBanco sets it and opens them.
  auto lista = [this](db::TQuery*& q, db::TDataSource*& ds, const char* nome, const char* sql) {
    q = Make<db::TQuery>();
    q->Name = L(nome);
    q->SQL.SetText(L(sql));
    ds = Make<db::TDataSource>(q);
  };
  lista(Q_ModalidadePagFor, DS_ModalidadePagFor, "Q_ModalidadePagFor",
        "SELECT /*PRG #6018 */ modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao\n"
        "  FROM kolva_fin.v_descricao_modalidade_pagto WHERE codigo_banco = :codigo_banco ORDER BY descricao_modalidade");
  lista(Q_FinalidadeDocPagto, DS_FinalidadeDocPagto, "Q_FinalidadeDocPagto",
        "SELECT /*PRG #6018 */ finalidade_doc, descricao_finalidade_doc, codigo_banco\n"
        "  FROM kolva_fin.v_finalidade_doc_pagto WHERE codigo_banco = :codigo_banco");
  lista(Q_CompTipoServicoPagto, DS_CompTipoServicoPagto, "Q_CompTipoServicoPagto",
        "SELECT /*PRG #6018 */ comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco\n"
        "  FROM kolva_fin.v_comp_tipo_servico_pagto WHERE codigo_banco = :codigo_banco");
  lista(Q_FinalidadeTedPagto, DS_FinalidadeTedPagto, "Q_FinalidadeTedPagto",
        "SELECT /*PRG #6018 */ finalidade_ted, descricao_finalidade_ted, codigo_banco\n"
        "  FROM kolva_fin.v_finalidade_ted_pagto WHERE codigo_banco = :codigo_banco");
  // Stays closed until a rule asks for the local company; the empresaLocal function made in Estado
  // sets the parameter and opens it.
  Q_EmpresaLocal = Make<db::TQuery>();
  Q_EmpresaLocal->Name = QStringLiteral("Q_EmpresaLocal");
  Q_EmpresaLocal->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #6018 */ cgc, razao_social, tipo_pessoa FROM kolva_fis.empresa WHERE codigo_empresa = :codigo_empresa"));

  // BarraBotoes returns the horizontal position the standard buttons reach, and the two extra
  // buttons are placed from there: one at bx + 8 with a width of 130, the next at bx + 142, which
  // leaves a gap of 4.
  const int bx = BarraBotoes({B_Novo, B_Grava, B_Sair});
  B_AtualizaCadForn = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_AtualizaCadForn"), QStringLiteral("&Atualizar Fornecedor"));
  B_AtualizaCadForn->SetBounds(bx + 8, 0, 130, 40);
  B_Leitor = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"));
  B_Leitor->SetBounds(bx + 142, 0, 80, 40);
  B_Leitor->SetHint(QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"));

  pnlBancoModalidade = new ui::TPanel(this, QStringLiteral("pnlBancoModalidade"));
  pnlBancoModalidade->SetBounds(0, 44, 1000, 40);
  db::TDataSource* ds = Detalhe->DS_Titulo_Modalidade;
  auto* rotulo = new ui::TLabel(pnlBancoModalidade, QString(), QStringLiteral("Banco"));
  rotulo->SetBounds(8, 12, 50, 16);
  DBEdit2 = Campo<ui::TDBEdit>(pnlBancoModalidade, QStringLiteral("DBEdit2"), ds, QStringLiteral("CODIGO_BANCO_MODALIDADE"), 60, 8, 60);
  SpeedButton6 = new ui::TSpeedButton(pnlBancoModalidade, QStringLiteral("SpeedButton6"), QStringLiteral("..."));
  SpeedButton6->SetHint(QStringLiteral("Pesquisa Banco"));
  SpeedButton6->SetBounds(122, 8, 24, 24);
  DBEdit2->SetLookupButton(SpeedButton6);
  SpeedButton7 = new ui::TSpeedButton(pnlBancoModalidade, QStringLiteral("SpeedButton7"), QStringLiteral("+"));
  SpeedButton7->SetHint(QStringLiteral("Cadastrar Bancos"));
  SpeedButton7->SetBounds(148, 8, 24, 24);
  DBEditBancoModalidade = Campo<ui::TDBEdit>(pnlBancoModalidade, QStringLiteral("DBEditBancoModalidade"), ds,
                                             QStringLiteral("BANCO_MODALIDADE"), 176, 8, 300);
  // The bank name is only displayed beside the code, so it is read-only and the Tab key passes
  // over it.
  DBEditBancoModalidade->SetReadOnly(true);
  DBEditBancoModalidade->SetTabStop(false);

  Leitor = new TLeitorCodBar(this);
  Leitor->Linha = Detalhe->Q_Titulo_Modalidade;
  // Given as a function and not as a value, because leiaute_pagfor changes after construction and
  // the reader must see the current one.
  Leitor->LeiautePagfor = [this] { return leiaute_pagfor; };
  B_Leitor->OnClick = [this](ui::TObject*) { Leitor->B_LeitorClick(); };

  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 88, 1000, 630);
  PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };
  CriaLeiaute();
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

// Tells whether the title list is working for a merchandise return. In that mode no new row can be
// started from the toolbar and saving goes through GravaNaDevolucao instead of the inherited path.
bool TF_Titulo_Pagar_Detalhe_Modalidade::RetornoMercadoria() const { return Detalhe->Lista->utiliza_devolucao == 1; }

// Returns the list's own title query, not a copy. Detalhe, its Lista and the query must exist; the
// query may still be closed, which is why Estado tests Active before reading it.
db::TDataSet& TF_Titulo_Pagar_Detalhe_Modalidade::Titulo() const { return *Detalhe->Lista->Q_TituloPagar; }

// Prepares three SQL texts once for each window. The two fixed lists become unions over DUAL, so
// they can be queried like tables although their rows live in this source.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(ui::TObject* Sender) {
  TF_DetailGrid2::FormCreate(Sender);
  QStringList gps;
  bool primeiro = true;
  for (const CodigoGps& c : kCodigosGps) {
    // The first row gives SELECT 1007 "Código", 'Contribuinte Individual - ...' "Descrição", '7'
    // "Tipo documento" FROM DUAL. The quoted aliases are the column titles, accents included, and
    // must stay the same for every row.
    gps << PrimeiroSelect(primeiro) + QString::number(c.codigo) + QStringLiteral(" \"Código\", ") + Aspas(L(c.descricao)) +
               QStringLiteral(" \"Descrição\", ") + Aspas(QString(QLatin1Char(c.tipo))) +
               QStringLiteral(" \"Tipo documento\" FROM DUAL ");
    primeiro = false;
  }
  // UNION ALL goes between the rows only, so the last one has no trailing keyword. It also skips
  // the duplicate removal that a plain UNION would do.
  SQL_TipoDocUnb = gps.join(QStringLiteral(" UNION ALL "));
  QStringList filiais;
  primeiro = true;
  for (const auto& [codigo, filial] : kFiliaisCitibank) {
    filiais << PrimeiroSelect(primeiro) + Aspas(L(codigo)) + QStringLiteral(" \"Código\", ") + Aspas(L(filial)) +
                   QStringLiteral(" \"Filial\" FROM DUAL ");
    primeiro = false;
  }
  SQL_FilialCitiBank = filiais.join(QStringLiteral(" UNION ALL "));
  const QString brancos(8, QLatin1Char(' '));
  // A one-row template. The tokens stand inside quotes, so to the database they are ordinary text
  // and not comments; code that replaces them has to match them exactly, slashes and asterisks
  // included.
  SQL_Boleto = QStringLiteral(" SELECT /*PRG #6018 */ '/*DESCRICAO_CAMPO*/' DESCRICAO_CAMPO, ") + brancos +
               QStringLiteral("'/*VALOR_CAMPO*/' VALOR_CAMPO, ") + brancos +
               QStringLiteral("'/*NOME_CAMPO*/' NOME_CAMPO    FROM DUAL ");
}

// ---- The rule state ----

EstadoModalidade TF_Titulo_Pagar_Detalhe_Modalidade::Estado() const {
  // Takes a snapshot of all the rules may read: the row, the title, the state of the controls and
  // some lookups. Rules work on this copy and never on the window, so whatever a new rule needs
  // must be added here, and whatever it changes must be handled in Aplica.
  EstadoModalidade e;
  e.leiaute = leiaute_pagfor;
  e.vModalidade = V_ModalidadePagamento;
  // With no open table the row map stays empty and the state flags and bank keep their defaults,
  // so rules must cope with missing columns.
  if (MainTable && MainTable->Active()) {
    const db::TDataSet& m = *MainTable;
    e.novo = m.State() == db::TDataSetState::dsInsert;
    e.editando = Editando(m);
    for (int i = 0; i < m.FieldCount(); ++i) e.linha[m.Fields(i).FieldName()] = m.Fields(i).Value();
    const rtl::Variant banco = m.FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).Value();
    // A row without a bank counts as bank 0.
    e.banco = banco.isNull() ? 0 : static_cast<int>(banco.toFloat());
  }
  const db::TDataSet& t = Titulo();
  if (t.Active())
    for (int i = 0; i < t.FieldCount(); ++i) e.titulo[t.Fields(i).FieldName()] = t.Fields(i).Value();
  for (ui::TComponent* c : Components()) {
    auto* ctl = dynamic_cast<ui::TControl*>(c);
    // The maps are keyed by control name, so a control without a name cannot be recorded.
    if (!ctl || ctl->Name().isEmpty()) continue;
    // A sheet is recorded by whether its tab is shown, which is also the property Aplica sets for
    // sheets, and not by its ordinary visibility.
    if (auto* aba = dynamic_cast<ui::TTabSheet*>(ctl)) e.visivelAntes[ctl->Name()] = aba->TabVisible();
    else e.visivelAntes[ctl->Name()] = ctl->Visible();
    e.habilitadoAntes[ctl->Name()] = ctl->Enabled();
    if (auto* g = dynamic_cast<ui::TRadioGroupCtl*>(ctl)) e.indiceAntes[ctl->Name()] = g->ItemIndex();
  }
  // The combo's text is read for bank 33 alone; for other banks textoCombo keeps its default.
  if (e.banco == 33)
    if (auto* cb = Controle<ui::TComboBoxCtl>(QStringLiteral("dbFormaLancamentoSantander"))) e.textoCombo = cb->Text();
  const rtl::Variant fornecedor = t.Active() ? t.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")) : rtl::Variant();
  // The lookups are handed over as functions so that the database is asked only when a rule needs
  // the answer. The supplier is captured by value, so the function does not depend on the title
  // query staying on the same row.
  e.fornecedor = [fornecedor](const QString& coluna) {
    rtl::Variant v;
    ui::SafeCall([&] { v = BuscaValor(QStringLiteral("KOLVA_MAT.FORNECEDOR"), coluna, QStringLiteral("CODIGO_FORNECEDOR"), QString(), fornecedor); });
    return v;
  };
  const rtl::Variant empresa = t.Active() ? t.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL")) : rtl::Variant();
  db::TQuery* q = Q_EmpresaLocal;
  e.empresaLocal = [q, empresa]() -> std::optional<EstadoModalidade::Empresa> {
    // no local company (a title not loaded yet) is no company row: nothing to ask the database
    if (empresa.isNull()) return std::nullopt;
    // The query is shared by all snapshots, so it is closed and given its parameter again on each
    // call. The values are copied out into an Empresa, which stays valid after the next reopening.
    q->Close();
    q->ParamByName(QStringLiteral("codigo_empresa")).SetValue(empresa);
    q->Open();
    if (q->IsEmpty()) return std::nullopt;
    return EstadoModalidade::Empresa{q->FieldByName(QStringLiteral("CGC")).AsString(),
                                     q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(),
                                     q->FieldByName(QStringLiteral("TIPO_PESSOA")).AsString()};
  };
  // Both keys are read from the snapshot here, outside the function, so a later move of the table
  // does not change which row the default bank is looked up for.
  const rtl::Variant sequencial = e.Coluna(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
  const rtl::Variant chave = e.Coluna(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"));
  e.bancoPadraoFornecedor = [sequencial, chave] {
    rtl::Variant v;
    ui::SafeCall([&] { v = BancoPadraoFornecedor(sequencial, chave); });
    return v;
  };
  e.nomeBanco = [](const rtl::Variant& banco) {
    rtl::Variant v;
    ui::SafeCall([&] { v = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), QString(), banco); });
    return v.toString();
  };
  return e;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Aplica(const EstadoModalidade& e) {
  // The old value is kept, not assumed false: an action can lead to another Aplica inside this
  // one, and the inner one must leave the flag on for the outer. The Volta destructor restores it
  // on every exit, also when an action throws.
  const bool antes = aplicando_;
  aplicando_ = true;
  struct Volta {
    bool& f;
    bool v;
    ~Volta() { f = v; }
  } volta{aplicando_, antes};
  if (MainTable && EmEdicao(MainTable)) {
    // Only the columns a rule wrote are copied back, and only while the row is being edited. A
    // name that is not a field of the table is skipped.
    for (const QString& c : e.escritas) {
      db::TField* f = MainTable->FindField(c);
      if (!f) continue;
      const rtl::Variant v = e.Coluna(c);
      // Unchanged fields are left alone, so applying a rule does not touch the row without need.
      // Nullness is compared as well as the value, so a change to or from null is still written.
      if (f->Value() == v && f->IsNull() == v.isNull()) continue;
      if (v.isNull()) f->Clear();
      else f->SetValue(v);
    }
  }
  for (const auto& [n, v] : e.visivel) {
    auto* c = Controle(n);
    if (auto* aba = dynamic_cast<ui::TTabSheet*>(c)) aba->SetTabVisible(v);
    else if (c) c->SetVisible(v);
  }
  for (const auto& [n, v] : e.habilitado)
    if (auto* c = Controle(n)) c->SetEnabled(v);
  // Separate from the enabled map above: these controls go through HabilitaControleFlag, with 1
  // for editable and 0 for locked. It runs later, so it has the last word on a control named in
  // both maps.
  for (const auto& [n, v] : e.editavel)
    if (auto* c = Controle(n)) HabilitaControleFlag(c, v ? 1 : 0);
  for (const auto& [n, v] : e.legenda)
    if (auto* c = Controle(n)) c->SetCaption(v);
  for (const auto& [n, v] : e.tamanho) {
    if (auto* ed = Controle<ui::TEditBox>(n)) ed->SetMaxLength(v);
    else if (auto* me = Controle<ui::TMemoBox>(n)) me->SetMaxLength(v);
  }
  // An item number beyond the group's present list is ignored, so a rule may name an option that
  // this layout does not have.
  for (const auto& [n, itens] : e.itens)
    if (auto* g = Controle<ui::TRadioGroupCtl>(n))
      for (const auto& [i, h] : itens)
        if (i < g->Items().size()) g->SetItemEnabled(i, h);
  // Only groups without a data source take an index directly. A bound group follows its column, so
  // a rule has to write the column to change it.
  for (const auto& [n, i] : e.indice)
    if (auto* g = Controle<ui::TRadioGroupCtl>(n); g && !g->DataSource()) g->SetItemIndex(i);
  for (const auto& [n, t] : e.texto)
    if (auto* c = Controle(n)) c->SetText(t);
  // Comes after the visibility step, so a page that a rule both shows and activates already has
  // its tab when it is selected.
  for (const auto& [pc, pagina] : e.ativa)
    if (auto* p = Controle<ui::TPageControl>(pc))
      if (auto* aba = Controle<ui::TTabSheet>(pagina)) p->SetActivePage(aba);
  // Stored before the actions run, because the handlers they start may read it.
  V_ModalidadePagamento = e.vModalidade;
  // Actions come last, when fields and controls already have their new values. They still run with
  // aplicando_ set, so a handler that tests the flag, such as ckb_Banrisul_tipo_chave_pixClick,
  // returns at once when started from here.
  for (const QString& a : e.acoes) ExecutaAcao(a);
}

// The one path from a rule to the window: snapshot, rule, apply. If the rule throws, Aplica is not
// reached and the window stays as it was.
void TF_Titulo_Pagar_Detalhe_Modalidade::Executa(const std::function<void(EstadoModalidade&)>& regra) {
  EstadoModalidade e = Estado();
  regra(e);
  Aplica(e);
}

// Carries out a command that a rule left as text: a plain name, or a prefix followed by its
// argument. "Foco:DBEdit1" loses its first 5 characters and focuses DBEdit1. The number given to
// mid must equal the prefix length, colon included. An unknown command does nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::ExecutaAcao(const QString& acao) {
  if (acao == QLatin1String("AbreListasBanco")) {
    AbreListasBanco();
  } else if (acao == QLatin1String("FechaGrid")) {
    Q_Grid->Close();
  } else if (acao.startsWith(QLatin1String("Sai:"))) {
    // The control itself is passed as the sender, because handlers such as ChavePixExit check the
    // sender's type before they do anything.
    if (auto* c = Controle(acao.mid(4)); c && c->OnExit) c->OnExit(c);
  } else if (acao.startsWith(QLatin1String("Click:"))) {
    if (auto* c = Controle(acao.mid(6)); c && c->OnClick) c->OnClick(c);
  } else if (acao.startsWith(QLatin1String("Foco:"))) {
    if (auto* c = Controle(acao.mid(5)); c && c->CanFocus()) c->SetFocus();
  } else if (acao.startsWith(QLatin1String("Mensagem:"))) {
    const QString m = acao.mid(9);
    // Character 0x1f separates an optional caption from the message. With it, the left part
    // becomes the window title; without it, the whole text is shown under the default title.
    const int s = m.indexOf(QChar(0x1f));
    if (s >= 0) ui::MessageDlgCaption(m.left(s), m.mid(s + 1), ui::mtInformation, ui::mbOK);
    else ui::MessageDlg(m, ui::mtInformation, ui::mbOK);
  } else if (acao.startsWith(QLatin1String("Aviso:"))) {
    ui::MessageDlg(acao.mid(6), ui::mtWarning, ui::mbOK);
  }
  else if (acao == QLatin1String("MontaCamposBoleto")) MontaCamposBoleto();
  else if (acao.startsWith(QLatin1String("LayoutTributo:")) && acao.size() > 14) SetaLayoutTributoCodBarra(acao.at(14));
}

// ---- Bank tab and field rules ----

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco() {
  // Lets the rule decide which bank tabs are shown, then brings the tab of the current bank to the
  // front.
  Executa([this](EstadoModalidade& e) {
    if (!MainTable || !MainTable->Active()) e.banco = 0;
    regras::MostraTabBanco(e);
  });
  // Takes a fresh snapshot, since the rule just applied may have changed the row. The result is
  // null when the bank and layout have no tab, and the active page then stays as it is.
  if (const regras::ControleAbas* a = regras::AbaDoBanco(Estado().banco, leiaute_pagfor))
    if (auto* aba = Controle<ui::TTabSheet>(L(a->tab))) PageControl1->SetActivePage(aba);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraFormaLancamento() {
  Executa([](EstadoModalidade& e) { regras::ConfiguraFormaLancamento(e); });
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change(ui::TObject*) {
  // Aplica may itself change the active page; without this test, that change would start a second
  // rule pass in the middle of the first.
  if (!aplicando_) ConfiguraFormaLancamento();
}

// Reloads the four lists for the row's bank. Each must be closed before its parameter changes, or
// it would keep the former bank's rows. With no bank the parameter is null, which no codigo_banco
// equals, so the lists come up empty.
void TF_Titulo_Pagar_Detalhe_Modalidade::AbreListasBanco() {
  const rtl::Variant banco = MainTable ? MainTable->FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE")) : rtl::Variant();
  for (db::TQuery* q : {Q_ModalidadePagFor, Q_FinalidadeDocPagto, Q_CompTipoServicoPagto, Q_FinalidadeTedPagto}) {
    q->Close();
    q->ParamByName(QStringLiteral("codigo_banco")).SetValue(banco);
    q->Open();
  }
}

// ---- Show ----

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(ui::TObject* Sender) {
  // The order of this method matters: layout and bank tab first, then the rules, the defaults for
  // a new row, the PIX clean-up and finally the locks. The locks come late because a rule pass can
  // enable controls again.
  FirstTabField = DBEdit2;
  MainTable = Detalhe->Q_Titulo_Modalidade;
  B_Novo->SetEnabled(!RetornoMercadoria());
  db::TDataSet& m = *MainTable;
  const bool novo = m.State() == db::TDataSetState::dsInsert;
  // Must come before MostraTabBanco, which chooses the tab by bank and layout. A row being
  // inserted has no stored layout to load, so the present value is kept.
  if (m.State() == db::TDataSetState::dsEdit) leiaute_pagfor = m.FieldByName(QStringLiteral("LEIAUTE_PAGFOR")).AsString();
  if (auto* p = Controle(QStringLiteral("pnlPagadorItau"))) p->SetVisible(false);
  MostraTabBanco();
  TF_DetailGrid2::FormShow(Sender);
  Q_Grid->Close();
  // Reads the column afresh on each call, because the rule passes between its uses may write to
  // the row.
  auto forma = [&m] { return m.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString(); };
  // Replays the exit handler of a filled DBEdit19, as if the clerk had just left it, except for
  // modalities 45 and 47.
  if (forma() != QLatin1String("45") && forma() != QLatin1String("47"))
    if (auto* c = Controle(QStringLiteral("DBEdit19")); c && !c->Text().trimmed().isEmpty() && c->OnExit) c->OnExit(c);
  for (ui::TComponent* c : Components()) {
    if (auto* g = dynamic_cast<ui::TRadioGroupCtl*>(c); g && g->Name().contains(QLatin1String("TipoLayout"))) g->SetItemIndex(0);
    if (auto* ed = dynamic_cast<ui::TEdit*>(c);
        ed && (ed->Name().contains(QLatin1String("CodBar"), Qt::CaseInsensitive) || ed->Name() == QLatin1String("ed_Codigo_Barra")))
      ed->Clear();
  }
  // The bills-and-taxes bar-code edits are not among them: they show the row's stored code.
  for (const auto& v : vinculosTributo_)
    if (v->OnDataChange) v->OnDataChange();
  // Three separate passes, each with its own snapshot, so the later ones see what the earlier ones
  // wrote. ConfiguraFormaLancamento goes last and works on the final modality.
  Executa([](EstadoModalidade& e) { regras::SubAbaAoMostrar(e); });
  if (auto* p = Controle(QStringLiteral("TabPix"))) static_cast<ui::TTabSheet*>(p)->SetTabVisible(false);
  Executa([](EstadoModalidade& e) { regras::AplicaFormaLancamentoBB(e); });
  ConfiguraFormaLancamento();
  if (novo) {
    const rtl::Variant fornecedor = Titulo().FieldValue(QStringLiteral("CODIGO_FORNECEDOR"));
    const std::pair<const char*, const char*> padroes[] = {{"CODIGO_BANCO_FORNECEDOR", "codigo_banco"},
                                                           {"CONTA_CORRENTE_FORNECEDOR", "conta_corrente_fornecedor"},
                                                           {"DIGITO_CONTA_FORNECEDOR", "digito_conta_corrente"},
                                                           {"CODIGO_AGENCIA_FORNECEDOR", "codigo_agencia"},
                                                           {"DIGITO_AGENCIA_FORNECEDOR", "digito_agencia"}};
    // Copies the supplier's bank details into a new row, but only into columns that are still
    // empty: if the bank is already filled and the agency is not, only the agency is looked up.
    // Each column has its own try, so one failure does not stop the others.
    for (const auto& [coluna, registro] : padroes) {
      db::TField& f = m.FieldByName(L(coluna));
      if (!Vazio(f)) continue;
      try {
        const rtl::Variant v = BuscaValor(QStringLiteral("KOLVA_MAT.Fornecedor"), L(registro), QStringLiteral("Codigo_Fornecedor"), QString(), fornecedor);
        if (!v.isNull()) f.SetValue(v);
      } catch (const std::exception&) {
        // a lookup that fails leaves its field as it was
      }
    }
  }
  // PIX payments carry no bank account, so the account columns are cleared. This follows the
  // supplier defaults, so a new row with 45 loses the ones just filled in, while a new row with 47
  // skips the whole block.
  if (forma() == QLatin1String("45") || (forma() == QLatin1String("47") && !novo)) {
    for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                          "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
      if (db::TField* f = m.FindField(L(c))) f->Clear();
    // A transfer keeps the key and drops the QR code; a QR code payment the other way round.
    static const QStringList transferencia{QStringLiteral("PIX_QRCODE")};
    static const QStringList qrcode{QStringLiteral("TIPO_CHAVE"), QStringLiteral("CHAVE_PIX")};
    for (const QString& c : forma() == QLatin1String("45") ? transferencia : qrcode)
      if (db::TField* f = m.FindField(c)) f->Clear();
  }
  const rtl::Variant favorecido = Titulo().FieldValue(QStringLiteral("CODIGO_FAVORECIDO"));
  // Both null and 0 mean that the title has no separate payee.
  const bool temFavorecido = !favorecido.isNull() && favorecido.toFloat() != 0;
  B_AtualizaCadForn->SetEnabled(!temFavorecido);
  Leitor->AbreLeitorCodBar();
  // When the entry note is closed, all pages and the listed buttons are disabled, which leaves
  // B_Sair as the standard button not touched here.
  if (Detalhe->v_nota_entrada_fechado) {
    for (int i = 0; i < PageControl1->PageCount(); ++i) HabilitaControles(PageControl1->Pages(i), false);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, SpeedButton6, SpeedButton7, B_Novo, B_Grava,
                                                                 B_AtualizaCadForn, B_Leitor})
      c->SetEnabled(false);
  }
  // With a separate payee the account and identity data may not be changed here, so the bank
  // search buttons are disabled and the bound controls become read-only.
  if (temFavorecido) {
    for (const char* b : {"SpeedButton2", "SpeedButton8", "psqBancoBB1", "psqBancoReal1", "psqBancoUnb1", "psqBancoCtb1",
                          "psqBancoItau1", "psqBancoSantander1", "psqBancoBradesco", "SpeedButton29"})
      if (auto* c = Controle(L(b))) c->SetEnabled(false);
    const QStringList travados = {QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
                                  QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR"),
                                  QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
                                  QStringLiteral("CNPJ_CPF_FAVORECIDO")};
    for (ui::TComponent* c : Components()) {
      if (auto* ed = dynamic_cast<ui::TDBEdit*>(c)) {
        // Matched by column and not by control name, so the edits of every bank tab are caught.
        // Case is ignored because the layout may spell a column differently from this list.
        if (travados.contains(ed->DataField(), Qt::CaseInsensitive)) ed->SetReadOnly(true);
        // Tests the control's state and not the list, so edits that were read-only before, such as
        // the bank name, are greyed as well.
        if (ed->ReadOnly()) ed->SetColor(ui::clBtnFace);
      } else if (auto* g = dynamic_cast<ui::TRadioGroupCtl*>(c)) {
        if (g->DataField().compare(QLatin1String("TIPO_PESSOA_FAVORECIDO"), Qt::CaseInsensitive) == 0) g->SetReadOnly(true);
      }
    }
  }
  // Read at the very end, after the defaults and the PIX clean-up, so it holds the supplier bank
  // the clerk really starts with, or 0 if there is none.
  const rtl::Variant banco = m.FieldValue(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
  NovoCodBanco = banco.isNull() ? 0 : banco.toFloat();
}

// ---- Save ----

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava() {
  // The merchandise-return wizard's transaction carries the row (also when the close asks to save).
  if (RetornoMercadoria()) {
    // Also reached when the inherited code calls Grava without the save button, so the choice of
    // path is made here as well as in B_GravaClick.
    GravaNaDevolucao();
    return;
  }
  // Extra checks for bank 41 before the inherited save. They read the controls as well as the row,
  // since the clearing house and the key type are taken from their radio groups.
  if (MainTable && MainTable->FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE")).toFloat() == 41) {
    const QString forma = MainTable->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString();
    auto* camara = Controle<ui::TRadioGroupCtl>(QStringLiteral("rgpBanrisulCamaraCompensacao"));
    auto* tipo = Controle<ui::TRadioGroupCtl>(QStringLiteral("ckb_Banrisul_tipo_chave_pix"));
    auto* chave = Controle(QStringLiteral("edt_Banrisul_chave_pix"));
    // Option 2 of the clearing house is PIX, and it goes only with modality 45.
    if (camara && camara->ItemIndex() == 2 && forma != QLatin1String("45")) Indisponivel(kSomentePix);
    if (forma == QLatin1String("45")) {
      // A group that is missing from the layout gives -1, the same as one with nothing chosen, and
      // is refused below.
      const int t = tipo ? tipo->ItemIndex() : -1;
      if (t < 0) Indisponivel(ObrigatorioPix("Tipo PIX"));
      // Types 0 to 3 need a key, and blanks alone do not count as one. With type 1 and an empty
      // memo the save stops; with type 4 and an empty memo it goes on.
      if (t <= 3 && (!chave || chave->Text().trimmed().isEmpty())) Indisponivel(ObrigatorioPix("CHAVE PIX"));
    }
  }
  TF_DetailGrid2::Grava();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick(ui::TObject* Sender) {
  // Checks the key before saving, since the clerk can press the button without the memo's exit
  // handler having run. Passing this one memo serves every bank: ChavePixExit uses the sender only
  // to test its type and takes the key from the CHAVE_PIX column.
  auto chaveBradesco = [this] {
    if (MainTable && MainTable->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString() == QLatin1String("45"))
      ChavePixExit(Controle(QStringLiteral("DBM_chave_pix")));
  };
  chaveBradesco();
  if (!RetornoMercadoria()) {
    TF_DetailGrid2::B_GravaClick(Sender);
    return;
  }
  // If the save throws, Close is not reached and the window stays open with the row.
  GravaNaDevolucao();
  Close();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::GravaNaDevolucao() {
  // The merchandise-return wizard's transaction carries the row: post and apply, nothing else.
  ExecutaOnExit();
  try {
    // Post moves the edited row into the cache, ApplyUpdates sends the cache to the database, and
    // CommitUpdates then clears it. Clearing before a successful apply would lose the pending
    // changes.
    if (EmEdicao(MainTable)) MainTable->Post();
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
  } catch (...) {
    // Puts the row back into edit so the clerk can correct it and try again. A failed Post leaves
    // it in edit already, hence the state test, and an empty table has no row to edit. The rethrow
    // tells the caller that nothing was saved.
    if (MainTable->Active() && !EmEdicao(MainTable) && !MainTable->IsEmpty()) MainTable->Edit();
    throw;
  }
}

// ---- PIX keys ----

void TF_Titulo_Pagar_Detalhe_Modalidade::ChavePixExit(ui::TObject* Sender) {
  // Checks the key against its type and stores the form that VerificaChavePix returns. The sender
  // must be a memo, but the key itself comes from the row, so the handler serves all the key
  // memos.
  auto* memo = dynamic_cast<ui::TMemoBox*>(Sender);
  if (!memo || !MainTable || !MainTable->Active()) return;
  db::TField* chave = MainTable->FindField(QStringLiteral("CHAVE_PIX"));
  if (!chave) return;
  const QString tipo = MainTable->FieldByName(QStringLiteral("TIPO_CHAVE")).AsString();
  QString guardada;
  try {
    guardada = VerificaChavePix(tipo, chave->AsString());
  } catch (const EChavePix& e) {
    ui::Erro(e.mensagem);
  }
  // Writes only when the returned form differs from the stored one, so leaving the memo without a
  // change does not modify the row.
  if (guardada != chave->AsString() && EmEdicao(MainTable)) chave->SetAsString(guardada);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ChavePixKeyPress(ui::TObject* Sender, QChar& Key) {
  auto* memo = dynamic_cast<ui::TMemoBox*>(Sender);
  if (!memo || !MainTable) return;
  const QString tipo = MainTable->FieldByName(QStringLiteral("TIPO_CHAVE")).AsString();
  QString texto = memo->toPlainText();
  // The filter may change both the text and the key, as both are passed by reference. True means
  // the text was rewritten: it is put back in the memo and the cursor goes to the end, since
  // setPlainText would leave it at the start.
  if (FiltraTeclaChavePix(tipo, texto, Key)) {
    memo->setPlainText(texto);
    memo->moveCursor(QTextCursor::End);
  }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TipoChavePixChange(ui::TObject* Sender) {
  auto* grupo = dynamic_cast<ui::TRadioGroupCtl*>(Sender);
  // A sender that is not a radio group, or a group with no row in kMemosPix, ends the handler
  // here.
  const MemoPix* m = grupo ? MemoDoControle(grupo->Name()) : nullptr;
  if (!m) return;
  auto* memo = Controle<ui::TMemoBox>(L(m->memo));
  if (!memo) return;
  // Each key type has its own longest length, so the limit follows the type just chosen.
  memo->SetMaxLength(TamanhoChavePix(grupo->Value()));
  // A key of the old type would not fit the new one, so layouts marked for it start again empty.
  // The aplicando_ test keeps a type set by a rule from wiping the key stored in the row.
  if (m->esvaziaAoTrocar && !aplicando_ && EmEdicao(MainTable)) MainTable->FieldByName(QStringLiteral("CHAVE_PIX")).SetAsString(QString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Banrisul_tipo_chave_pixClick(ui::TObject*) {
  // The rule may itself move this group while it is being applied; without this test the handler
  // would start the same rule again.
  if (aplicando_) return;
  Executa([](EstadoModalidade& e) { regras::TipoChaveBanrisulClick(e); });
}

void TF_Titulo_Pagar_Detalhe_Modalidade::rgpBanrisulCamaraCompensacaoClick(ui::TObject*) {
  if (aplicando_ || !MainTable) return;
  auto* camara = Controle<ui::TRadioGroupCtl>(QStringLiteral("rgpBanrisulCamaraCompensacao"));
  if (!camara) return;
  // The same option 2 that Grava checks against modality 45.
  const bool pix = camara->ItemIndex() == 2;
  // When the group itself is disabled, the controls that depend on it keep their state, so a
  // locked tab is not partly opened again.
  if (camara->Enabled()) {
    for (const char* n : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
      if (auto* c = Controle(L(n))) c->SetEnabled(pix);
    if (auto* c = Controle(QStringLiteral("edt_Banrisul_chave_pix"))) HabilitaControleFlag(c, pix ? 1 : 0);
  }
  const QString forma = MainTable->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString();
  // The test for an empty modality is needed because every string contains the empty string;
  // without it, a row with no modality would count as a transfer.
  const bool transferencia = !forma.isEmpty() && QStringLiteral("45").contains(forma);
  // A payment that is not a PIX transfer must not keep a key or a key type from an earlier choice.
  if (!transferencia && EmEdicao(MainTable)) {
    MainTable->FieldByName(QStringLiteral("CHAVE_PIX")).Clear();
    MainTable->FieldByName(QStringLiteral("TIPO_CHAVE")).Clear();
  }
  // Must stay last: it aborts, so placed any earlier it would leave the old key in the row.
  if (pix && !transferencia) Indisponivel(kSomentePix);
}
