// The payment modality window's layout: one tab per paying bank with its payment-form chooser, payee
// panels and sub-tabs, each control named as the field rules name it.
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <tuple>

#include "core/u_kolva_janelas.h"
#include "payables/u_leitor_codbar.h"
#include "platform/serial/comport.h"
#include "payables/u_formas_modalidade.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"

namespace {

// Qt turns a null pointer into a null QString here, so the callers below can pass nullptr as a
// name and get an unnamed control.
QString L(const char* s) { return QString::fromUtf8(s); }

// Lays controls out one below the other in their parent, each parent a column of its own: a panel grows
// to hold what it gets, a bank tab gives its sub-tabs the room left below its fields (a page scrolls
// when what it holds is taller than the window).
class Fluxo {
 public:
  // The first call for a parent builds its layout and later calls return the same one. Qt accepts
  // a single layout per widget, so the hash is what lets controls be added one at a time from many
  // places.
  QVBoxLayout* Coluna(QWidget* pai) {
    if (QVBoxLayout* l = colunas_.value(pai)) return l;
    // Passing pai to the constructor installs the layout on that widget, which then owns it; the
    // hash holds a plain pointer.
    auto* l = new QVBoxLayout(pai);
    l->setContentsMargins(8, 4, 8, 4);
    l->setSpacing(3);
    l->setAlignment(Qt::AlignTop);
    colunas_[pai] = l;
    return l;
  }

 private:
  QHash<QWidget*, QVBoxLayout*> colunas_;
};

// Swallows every key typed into a chooser (Tab and Shift+Tab still move on); only its list changes it.
class SemTeclas : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true stops the event before the combo sees it. Both event types tested are delivered
  // as QKeyEvent, so the cast is valid only inside this branch. Qt reports Shift+Tab as
  // Key_Backtab, hence two keys let through; mouse and wheel events are not touched.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k != Qt::Key_Tab && k != Qt::Key_Backtab) return true;
    }
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

namespace {

struct Construtor {
  // Kept as a pointer of its own because the builder is a local of CriaLeiaute, while handlers set
  // during the build outlive it and need the window.
  TF_Titulo_Pagar_Detalhe_Modalidade* janela;
  db::TDataSource* ds;
  Fluxo fluxo;

  QHash<QWidget*, QWidget*> ultimoCampo;   // per parent, the field made last (its button goes beside it)

  // Adds c to its parent's column: a field takes the width asked for, a memo its size too, a panel or a
  // page control the whole width (a page control also the room left); the rest what they need.
  template <class T>
  T* Poe(T* c, int w, int h) {
    // The column is found through the parent, so c must be created with its parent before it comes
    // here. The order of calls to Poe is the order on screen, top to bottom.
    QWidget* pai = c->parentWidget();
    QVBoxLayout* l = fluxo.Coluna(pai);
    // T is often a base or wrapper type, so the test is on the run-time type, going through
    // QWidget. Edits and combos count as fields; memos, radio groups and check boxes do not.
    const bool campo = dynamic_cast<QLineEdit*>(static_cast<QWidget*>(c)) || dynamic_cast<QComboBox*>(static_cast<QWidget*>(c));
    // Only the width is fixed for a field; its height stays with the widget. The height argument
    // counts for memos and reader lights alone.
    if (campo) c->setFixedWidth(w);
    if (dynamic_cast<QPlainTextEdit*>(static_cast<QWidget*>(c))) c->setFixedSize(w, h);
    if (dynamic_cast<serial::TComLed*>(static_cast<QWidget*>(c))) c->setFixedSize(w, h);
    if (dynamic_cast<ui::TPageControl*>(static_cast<QWidget*>(c))) {
      // The minimum keeps sub-tabs usable under a tall block of fields, and the stretch of 1,
      // which no other control gets, hands them the spare height of the tab.
      c->setMinimumHeight(200);
      l->addWidget(c, 1);
    } else if (dynamic_cast<ui::TPanel*>(static_cast<QWidget*>(c))) {
      l->addWidget(c);
    } else {
      l->addWidget(c, 0, Qt::AlignLeft);
    }
    // Anything that is not a field clears the entry, so a button made after a memo, a group or a
    // reader light goes into the column and not beside an older edit.
    ultimoCampo[pai] = campo ? static_cast<QWidget*>(c) : nullptr;
    return c;
  }
  ui::TPanel* Painel(QWidget* pai, const char* nome) { return Poe(new ui::TPanel(pai, L(nome)), 600, 8); }
  ui::TLabel* Rotulo(QWidget* pai, const char* nome, const char* texto) {
    // The name is optional: plain captions pass nullptr, while labels that must be found later by
    // name pass one.
    auto* r = new ui::TLabel(pai, nome ? L(nome) : QString(), L(texto));
    // A name shown for the field just made (a bank's name after its code and buttons) goes beside it.
    if (!*texto && ultimoCampo.value(pai)) {
      r->setMinimumWidth(240);
      // This path skips Poe, so the field stays the last one made and more controls can join the
      // same line.
      AoLado(ultimoCampo.value(pai), {r});
      return r;
    }
    return Poe(r, 300, 16);
  }
  // The caption has to be made first: it goes through Poe, which puts it above the edit but also
  // clears the last field. The edit then becomes the last field, ready for a lookup button.
  ui::TDBEdit* Edit(QWidget* pai, const char* nome, const char* campo, const char* rotulo = nullptr) {
    if (rotulo) Rotulo(pai, nullptr, rotulo);
    return Poe(Campo<ui::TDBEdit>(pai, L(nome), ds, L(campo), 0, 0, 0), 300, 24);
  }
  ui::TDBMemo* Memo(QWidget* pai, const char* nome, const char* campo, const char* rotulo) {
    Rotulo(pai, nullptr, rotulo);
    return Poe(Campo<ui::TDBMemo>(pai, L(nome), ds, L(campo), 0, 0, 0), 400, 48);
  }
  // Builds a radio group from pairs of stored value and shown text. The name picks the class:
  // "cxTipoChave" starts with "cx" and becomes a TcxDBRadioGroup, "rgTipoConta" becomes a
  // TDBRadioGroup. The test is case-sensitive.
  ui::TRadioGroupCtl* Grupo(QWidget* pai, const char* nome, const char* campo, const char* legenda,
                            std::initializer_list<std::pair<const char*, const char*>> itens) {
    ui::TRadioGroupCtl* g = QString::fromLatin1(nome).startsWith(QLatin1String("cx"))
                                ? static_cast<ui::TRadioGroupCtl*>(new ui::TcxDBRadioGroup(pai, L(nome), L(legenda)))
                                : new ui::TDBRadioGroup(pai, L(nome), L(legenda));
    // Both lists are filled in one loop so that position i in valores and position i in textos
    // come from the same pair. Adding to one alone would store a code that does not match the text
    // chosen.
    QStringList valores, textos;
    for (const auto& [v, t] : itens) {
      valores << L(v);
      textos << L(t);
    }
    g->Values = valores;
    g->SetItems(textos);
    // With no column the group is left unbound, and choosing an item does not by itself change the
    // row.
    if (campo) {
      g->SetDataSource(ds);
      g->SetDataField(L(campo));
    }
    return Poe(g, 600, 24 + 20 * static_cast<int>(itens.size()));
  }
  // The combo is bound to the description column, so what it stores is the text of the payment
  // form and not a code. The drop-down list style keeps the user from typing free text.
  ui::TDBComboBox* Combo(QWidget* pai, const char* nome) {
    auto* c = Poe(Campo<ui::TDBComboBox>(pai, L(nome), ds, QStringLiteral("DESCRICAO_MODALIDADE"), 0, 0, 0), 500, 24);
    c->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
    return c;
  }
  // Two data sources are at work: ds holds the row being edited and receives the key in campo,
  // while lista supplies the choices, matched by chave and displayed by texto.
  ui::TDBLookupComboBox* Lookup(QWidget* pai, const char* nome, const char* campo, db::TDataSource* lista,
                                const char* chave, const char* texto) {
    auto* c = Poe(Campo<ui::TDBLookupComboBox>(pai, L(nome), ds, L(campo), 0, 0, 0), 500, 24);
    c->KeyField = L(chave);
    c->ListField = L(texto);
    c->SetListSource(lista);
    return c;
  }
  ui::TDBCheckBox* Check(QWidget* pai, const char* nome, const char* campo, const char* legenda) {
    auto* c = new ui::TDBCheckBox(pai, L(nome));
    c->SetCaption(L(legenda));
    // The column keeps "1" or "0"; the FGTS handler of the Banco do Brasil slip tab relies on this
    // when it compares the value with 1.
    c->ValueChecked = QStringLiteral("1");
    c->ValueUnchecked = QStringLiteral("0");
    c->SetDataSource(ds);
    c->SetDataField(L(campo));
    return Poe(c, 300, 24);
  }
  // A button beside the field made last on its parent (a lookup's "..." or a register's "+").
  ui::TSpeedButton* Botao(QWidget* pai, const char* nome, const char* texto = "...") {
    // The button goes beside the last field when there is one, without becoming the last field
    // itself, so two calls in a row put both buttons by the same edit. Otherwise it takes a line
    // of the column.
    auto* b = new ui::TSpeedButton(pai, L(nome), L(texto));
    if (QWidget* campo = ultimoCampo.value(pai)) {
      AoLado(campo, {b});
      return b;
    }
    return Poe(b, 90, 24);
  }
  // Makes an edit that is not bound to the row, for a code that is typed or read.
  ui::TEdit* Texto(QWidget* pai, const char* nome, const char* rotulo) {
    Rotulo(pai, nullptr, rotulo);
    auto* e = Poe(new ui::TEdit(pai, L(nome)), 400, 24);
    // The name decides whether a reader light is added: "edtSafraCodBarraTT" contains "CodBar" in
    // any case and gets one. "ed_Codigo_Barra" does not contain that text, so it is tested on its
    // own. Renaming such an edit can take its light away.
    if (L(nome).contains(QLatin1String("CodBar"), Qt::CaseInsensitive) || L(nome) == QLatin1String("ed_Codigo_Barra")) Luz(pai, nome);
    return e;
  }
  // The reader's light and its label beside a code field.
  void Luz(QWidget* pai, const char* nome) {
    // The names are built from the edit's: "edtCodBarBB" gives "ComLed_edtCodBarBB" and
    // "lblLeitor_edtCodBarBB".
    auto* luz = Poe(new serial::TComLed(pai, QStringLiteral("ComLed_") + L(nome)), 16, 16);
    auto* rot = Rotulo(pai, (QStringLiteral("lblLeitor_") + L(nome)).toUtf8().constData(), "Leitor CodBar desativado");
    // The window's Leitor must already exist when the layout is built, since the light and label
    // are handed to it here.
    janela->Leitor->AcompanhaLuz(luz, rot);
  }
  // The bar-code edit of a bills-and-taxes sub-tab: it shows the row's code (linked when the
  // sub-tab's other controls are made); Banrisul's and Sofisa's have no reader light.
  ui::TDBEdit* CodigoTributo(QWidget* pai, const char* nome, bool luz) {
    Rotulo(pai, nullptr, "Código de Barra");
    // Created without data source or column, unlike the edits made by Edit.
    auto* e = Poe(new ui::TDBEdit(pai, L(nome)), 400, 24);
    if (luz) Luz(pai, nome);
    return e;
  }

  // The supplier's account of a credit sub-tab.
  void Conta(QWidget* pai, const char* banco, const char* botao, const char* ag, const char* dag, const char* cc,
             const char* dcc) {
    auto* b = Edit(pai, banco, "CODIGO_BANCO_FORNECEDOR", "Banco");
    // The button must be made right after the bank edit. One line later the branch edit would be
    // the last field and the button would land beside it.
    b->SetLookupButton(Botao(pai, botao));
    Edit(pai, ag, "CODIGO_AGENCIA_FORNECEDOR", "Agência");
    Edit(pai, dag, "DIGITO_AGENCIA_FORNECEDOR", "Dígito");
    Edit(pai, cc, "CONTA_CORRENTE_FORNECEDOR", "Conta Corrente");
    Edit(pai, dcc, "DIGITO_CONTA_FORNECEDOR", "Dígito");
  }
  // The slip of a slip sub-tab: its bank, the bank's name, the bar-code type, the typed code.
  void Boleto(QWidget* pai, const char* banco, const char* botao, const char* nome, const char* tipo,
              const char* codigo, const char* layout, const char* cadastro) {
    auto* b = Edit(pai, banco, "CODIGO_BANCO_FORNECEDOR", "Banco");
    b->SetLookupButton(Botao(pai, botao));
    // The register button is optional and joins the lookup button beside the bank edit, because
    // Botao leaves the last field unchanged.
    if (cadastro) Botao(pai, cadastro, "+");
    // Must stay before the type edit: the name label goes beside the last field, which here is
    // still the bank code.
    Rotulo(pai, nome, "");
    Edit(pai, tipo, "ID_TIPO_CODBAR", "Tipo Código Barra");
    // Made only when a name is given, and bound to no column: "B" or "L" says how the code is
    // typed and is not part of the row.
    if (layout) Grupo(pai, layout, nullptr, "", {{"B", "Código de Barra"}, {"L", "Linha Digitável"}});
    Texto(pai, codigo, "Código de Barra");
    Edit(pai, nullptr, "DATA_VENCIMENTO_BOLETO", "Vencimento");
  }
  // The panels of a tax sub-tab.
  void Tributo(QWidget* pai, const char* s) {
    const QString suf = L(s);
    auto nome = [&](const char* tipo) {
      const QString t = L(tipo);
      // Two panels break the naming pattern. "Exercicio" with "Real" gives pnlDataExercicio
      // instead of pnlExercicioReal, and "CodigoPagamento" with "Itau" gives pnlCodigoPagamento
      // with no ending. A search by the regular name would miss them.
      if (suf == QLatin1String("Real") && t == QLatin1String("Exercicio")) return QStringLiteral("pnlDataExercicio");
      if (suf == QLatin1String("Itau") && t == QLatin1String("CodigoPagamento")) return QStringLiteral("pnlCodigoPagamento");
      return QStringLiteral("pnl") + t + suf;
    };
    auto painel = [&](const char* tipo) { return Painel(pai, nome(tipo).toUtf8().constData()); };
    // A null QString as the name makes an unnamed edit. The temporary bytes live until the call
    // ends, and Edit copies them into a QString before that.
    auto campo = [&](QWidget* p, const QString& n, const char* c, const char* r) {
      return Edit(p, n.toUtf8().constData(), c, r);
    };
    Edit(pai, nullptr, "TIPO_CONTRIBUINTE", "Tipo Contribuinte");
    Edit(pai, nullptr, "CODIGO_RECEITA_TRIBUTO", "Código Receita");
    Edit(pai, nullptr, "ID_CONTRIBUINTE", "Identificação Contribuinte");
    Edit(pai, nullptr, "NOME_CONTRIBUINTE", "Nome Contribuinte");
    auto* ex = painel("Exercicio");
    // This caption has a name of its own so that it can be reached later, which is why the edit
    // below is made without one.
    Rotulo(ex, (QStringLiteral("lblExercicio") + suf).toUtf8().constData(), "Exercício");
    campo(ex, QStringLiteral("dbeExercicio") + suf, "EXERCICIO", nullptr);
    campo(painel("Parcela"), QString(), "NUMERO_PARCELA_NOTIFICACAO", "Número da Parcela / Notificação");
    campo(painel("ReceitaBruta"), QString(), "VALOR_RECEITA_BRUTA_ACUMULADA", "Valor Receita Bruta Acumulada");
    campo(painel("OutrasEntidades"), QString(), "VALOR_OUTRAS_ENTIDADES", "Valor Outras Entidades");
    campo(painel("InscricaoEstadual"), QString(), "INSCRICAO_ESTADUAL", "Inscrição Estadual / Cód. Município / N° Declaração");
    campo(painel("DividaAtiva"), QString(), "CODIGO_DIVIDA_ATIVA", "Código Dívida Ativa / N° Etiqueta");
    campo(painel("Honorario"), QString(), "VALOR_HONORARIO", "Valor Honorário");
    // The exception for Itaú covers the panel alone: the panel is pnlCodigoPagamento, but the edit
    // inside it is dbtCodigoPagamentoItau.
    campo(painel("CodigoPagamento"), QStringLiteral("dbtCodigoPagamento") + suf, "CODIGO_PARAMETRO_PAG_INSS", "Código Pagamento");
    // For Real the edit is dbeReferenciaTributo, while its panel follows the pattern as
    // pnlReferenciaReal.
    campo(painel("Referencia"), suf == QLatin1String("Real") ? QStringLiteral("dbeReferenciaTributo") : QStringLiteral("dbeReferencia") + suf,
          "NUMERO_REFERENCIA_TRIBUTO", "Nº Referência (Tributo)");
    campo(painel("TipoServico"), QString(), "FINALIDADE_DOC", "Tipo do Serviço / Tipo do Pagamento");
    auto* fgts = painel("FGTS");
    campo(fgts, QString(), "ID_FGTS", "Identificação do FGTS");
    campo(fgts, QString(), "NUMERO_LACRE_CONECT_SOCIAL", "Lacre Conectividade Social");
    campo(fgts, QString(), "DIGITO_LACRE_CONECT_SOCIAL", nullptr);
  }
  // A PIX sub-tab or panel.
  void Pix(QWidget* pai, const char* tipo, const char* chave, const char* qr, const char* conta, const char* servico,
           bool dadosBancarios) {
    // Both lists are locals because an initializer_list only points at its items: they must stay
    // alive until Grupo has copied them into its own string lists.
    std::initializer_list<std::pair<const char*, const char*>> quatro = {
        {"01", "Telefone"}, {"02", "E-mail"}, {"03", "CPF/CNPJ"}, {"04", "Chave Aleatória"}};
    std::initializer_list<std::pair<const char*, const char*>> cinco = {
        {"01", "Telefone"}, {"02", "E-mail"}, {"03", "CPF/CNPJ"}, {"04", "Chave Aleatória"}, {"05", "Dados Bancários"}};
    // "05" (bank data) is offered only when the caller asks for it, as the Banrisul panel does;
    // there the supplier's account fields are on the same page.
    auto* t = Grupo(pai, tipo, "TIPO_CHAVE", "Tipo Chave", dadosBancarios ? cinco : quatro);
    auto* m = Memo(pai, chave, "CHAVE_PIX", "Chave Pix");
    m->SetMaxLength(40);
    // The builder is gone when these run: they hold the window itself.
    TF_Titulo_Pagar_Detalhe_Modalidade* j = janela;
    m->OnExit = [j](ui::TObject* s) { j->ChavePixExit(s); };
    // The key is passed by reference, so ChavePixKeyPress can change or discard it before the memo
    // takes it.
    m->OnKeyPress = [j](ui::TObject* s, QChar& k) { j->ChavePixKeyPress(s, k); };
    t->OnChange = [j](ui::TObject* s) { j->TipoChavePixChange(s); };
    if (qr) Memo(pai, qr, "PIX_QRCODE", "Pix QRCode");
    Grupo(pai, conta, "TIPO_CONTA", "Tipo Conta", {{"01", "Conta Corrente"}, {"02", "Conta Pagamento"}, {"03", "Conta Poupança"}});
    // The control's name also selects the codes. Both lists write FINALIDADE_DOC but are not
    // interchangeable: "10" is Dividendos in this one and Transferência Internacional em Real in
    // the other. Renaming the Itaú control would switch its list without any error.
    if (servico && QLatin1String(servico) == QLatin1String("cxDBRG_itau_pix"))
      Grupo(pai, servico, "FINALIDADE_DOC", "Tipo do Serviço / Tipo do Pagamento",
            {{"10", "Dividendos"}, {"15", "Debêntures"}, {"20", "Fornecedores"}, {"22", "Tributos"}, {"30", "Salários"},
             {"40", "Fundos De Investimentos"}, {"50", "Sinistros De Seguros"}, {"60", "Despesas Viajante Em Trânsito"},
             {"80", "Representantes Autorizados"}, {"90", "Benefícios"}, {"98", "Diversos"}});
    else if (servico)
      Grupo(pai, servico, "FINALIDADE_DOC", "Tipo do Serviço / Tipo do Pagamento",
            {{"01", "Crédito em Conta"}, {"02", "Pagamento de Aluguel/Condomínio"}, {"03", "Pagamento de Duplicata/Títulos"},
             {"04", "Pagamento de Dividendos"}, {"05", "Pagamento de Mensalidade Escolar"}, {"06", "Pagamento de Salários"},
             {"07", "Pagamento a Fornecedores"}, {"08", "Operações de Câmbios/Fundos/Bolsa de Valores"},
             {"09", "Repasse de Arrecadação/Pagamento de Tributos"}, {"10", "Transferência Internacional em Real"},
             {"11", "DOC para Poupança"}, {"12", "DOC para Depósito Judicial"}, {"13", "Outros"},
             {"16", "Pagamento de bolsa auxílio"}, {"17", "Remuneração à cooperado"}, {"18", "Pagamento de honorários"},
             {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"}});
  }
};

// The text before the comma is what is stored, so the order of the items can change but the codes
// cannot. At namespace scope the items behind the list live as long as the program.
const std::initializer_list<std::pair<const char*, const char*>> kServicoBradesco = {
    {"01", " Crédito em Conta"}, {"02", "Pagamento de Aluguel/Condomínio"}, {"03", "Pagamento de Duplicata/Títulos"},
    {"04", "Pagamento de Dividendos"}, {"05", "Pagamento de Mensalidade Escolar"}, {"06", "Pagamento de Salários"},
    {"07", "Pagamento a Fornecedores"}, {"08", "Operações de Câmbios/Fundos/Bolsa de Valores"},
    {"09", "Repasse de Arrecadação/Pagamento de Tributos"}, {"10", "Transferência Internacional em Real"},
    {"11", "DOC para Poupança"}, {"12", "DOC para Depósito Judicial"}, {"13", "Outros"},
    {"16", "Pagamento de bolsa auxílio"}, {"17", "Remuneração à cooperado"}, {"18", "Pagamento de honorários"},
    {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"}};
const std::initializer_list<std::pair<const char*, const char*>> kServicoItau = {
    {"10", "Dividendos"}, {"15", "Debêntures "}, {"20", "Fornecedores"}, {"22", "Tributos"}, {"30", "Salários"},
    {"40", "Fundos De Investimentos"}, {"50", "Sinistros De Seguros"}, {"60", "Despesas Viajante Em Trânsito"},
    {"80", "Representantes Autorizados"}, {"90", "Benefícios"}, {"98", "Diversos"}};
// Shared by the slip sub-tabs of Banco do Brasil, Bradesco CNAB 240, Itaú and Real; a change here
// reaches all four.
const std::initializer_list<std::pair<const char*, const char*>> kServicoDup = {
    {"20", "Pagamento Fornecedores"}, {"98", "Pagamentos Diversos"}, {"22", "Tributos"}};
// Used by Banrisul, Sofisa and Sicoob. The codes are text and their leading zeros count: "018" and
// "18" are different values in CODIGO_COMPENSACAO.
const std::initializer_list<std::pair<const char*, const char*>> kCamara = {{"700", "DOC"}, {"018", "TED"}, {"009", "PIX"}};

}  // namespace

// Works in passes: first the bank tabs, then each tab's top fields and sub-tab control, then the
// contents of each bank's pages, and last the steps that need those pages. Detalhe and
// PageControl1 must be ready before the call. Controls appear in the order they are made, so
// moving a line moves a control.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaLeiaute() {
  Construtor k{this, Detalhe->DS_Titulo_Modalidade, {}, {}};
  QHash<QString, ui::TTabSheet*> paginas;
  QHash<QString, ui::TTabSheet*> abas;
  // The tabs are made in a pass of their own because topo looks them up by name in abas. They
  // start hidden.
  for (const regras::ControleAbas& a : regras::Abas()) {
    auto* aba = new ui::TTabSheet(PageControl1, L(a.tab), L(a.caption));
    aba->SetTabVisible(false);
    abas[L(a.tab)] = aba;
  }
  // On each bank tab: the amount, the chooser and the payee panels above the sub-tabs.
  auto topo = [&](const char* tab, const char* valor, const char* chooser, bool lookup, const char* favorecido,
                  const char* dados) {
    ui::TTabSheet* aba = abas.value(L(tab));
    k.Edit(aba, valor, "VALOR", "Valor");
    if (lookup) {
      auto* c = k.Lookup(aba, chooser, "MODALIDADE_PAGAMENTO", DS_ModalidadePagFor, "MODALIDADE_PAGAMENTO", "DESCRICAO_MODALIDADE");
      // The lookup stores only the key, so the description is copied to its column here. The
      // aplicando_ test keeps changes made by the window itself from being taken as the user's
      // choice, and nothing is written unless the table is being edited.
      c->OnChange = [this, c](ui::TObject*) {
        if (!aplicando_ && Editando(*MainTable)) {
          MainTable->FieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).SetAsString(c->Text());
          ConfiguraFormaLancamento();
        }
      };
    } else {
      auto* c = k.Combo(aba, chooser);
      // Found by the control's name; if none matches, the combo gets neither items nor handler.
      // The change handler keeps this pointer after the build, so the list returned by
      // Escolhedores must stay alive as long as the window.
      const regras::Escolhedor* esc = nullptr;
      for (const regras::Escolhedor& x : regras::Escolhedores())
        if (L(x.controle) == c->Name()) esc = &x;
      if (esc) {
        c->SetItems(regras::TextosEscolhedor(*esc));
        c->OnChange = [this, c, esc](ui::TObject*) {
          if (aplicando_ || !MainTable || !Editando(*MainTable)) return;
          const QString texto = c->Text();
          // The chosen text goes through the form rules, which work on the state and not on the
          // controls. The inner lambda refers to the local texto, so it is valid only while this
          // handler runs.
          Executa([&](EstadoModalidade& e) { regras::EscolheForma(e, *esc, texto); });
        };
        if (esc->banco == 237 || esc->banco == 399) {
          // Only the list changes these two: every key is discarded.
          c->OnKeyDown = [](ui::TObject*, ui::Word& key, ui::TShiftState) { key = 0; };
          c->OnKeyPress = [](ui::TObject*, QChar& key) { key = QChar(0); };
          // The combo is the filter's parent, so the filter is destroyed with it.
          c->installEventFilter(new SemTeclas(c));
        }
      }
    }
    if (favorecido) {
      auto* p = k.Painel(aba, favorecido);
      auto* nome = k.Edit(p, nullptr, "RAZAO_SOCIAL_FAVORECIDO", "Favorecido");
      if (QString::fromLatin1(tab) == QLatin1String("tabBanrisul") || QString::fromLatin1(tab) == QLatin1String("tabSafra") ||
          QString::fromLatin1(tab) == QLatin1String("tabSofisa"))
        nome->OnExit = [this](ui::TObject*) { NomeFavorecidoExit(); };
      // Without an inner panel the person type and document go into the same panel as the name;
      // with one, they are nested and can be shown or hidden apart from it.
      QWidget* d = p;
      if (dados) d = k.Painel(p, dados);
      k.Grupo(d, nullptr, "TIPO_PESSOA_FAVORECIDO", "Tipo Pessoa", {{"F", "Física"}, {"J", "Jurídica"}});
      k.Edit(d, nullptr, "CNPJ_CPF_FAVORECIDO", "CNPJ / CPF");
    }
  };
  // The sub-tab control of a bank tab and its pages.
  for (const regras::ControleAbas& a : regras::Abas()) {
    // These four banks pick the payment form from a query through a lookup; the others use a combo
    // with a fixed list of texts.
    const bool lookup = a.banco == 41 || a.banco == 422 || a.banco == 637 || a.banco == 756;
    // For each tab: the amount edit, the chooser, the payee panel and the panel inside it, in that
    // order. The keys must match the tab names of regras::Abas() to the letter, including case
    // ("TabItau" but "tabSafra"). Being static, the table is built once.
    static const QHash<QString, QStringList> nomes = {
        {QStringLiteral("TabBrasil"), {"dbeValorBB", "dbFormaLancamento", "pnlFavorecidoBB", "pnlDadosFavorecidoBB"}},
        {QStringLiteral("TabSantander"), {"dbeValorSantander", "dbFormaLancamentoSantander", "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander"}},
        {QStringLiteral("tabBanrisul"), {"edtBanrisulValor", "cmbBanrisulModalidade", "PnlBanrisulFavorecido", ""}},
        {QStringLiteral("TabBradesco"), {"DBEdit1", "DBComboBox1", "", ""}},
        {QStringLiteral("TabBradescoCNAB240"), {"dbeValorBradesco", "DBCBFormaLancamentoBradesco", "pnlFavorecidoBradesco", "pnlDadosFavorecidoBradesco"}},
        {QStringLiteral("TabItau"), {"dbeValorItau", "dbFormaLancamentoItau", "pnlFavorecidoItau", "pnlDadosFavorecidoItau"}},
        {QStringLiteral("TabReal"), {"dbeValorReal", "dbFormaLancamentoReal", "pnlFavorecidoReal", "pnlDadosFavorecidoReal"}},
        {QStringLiteral("TabHSBC"), {"DBEdit9", "DBComboBox2", "", ""}},
        {QStringLiteral("TabUnibanco"), {"dbeValorUnb", "dbFormaLancamentoUnb", "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"}},
        {QStringLiteral("tabSafra"), {"edtSafraValor", "cmbSafraModalidade", "PnlSafraFavorecido", ""}},
        {QStringLiteral("tabSofisa"), {"edtSofisaValor", "cmbSofisaModalidade", "pnlSofisaFavorecido", ""}},
        {QStringLiteral("TabCitibank"), {"dbeValorCtb", "dbFormaLancamentoCtb", "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb"}},
        {QStringLiteral("TbSSicoob"), {"DBEdtValorSicoob", "DBLkC_ModalidadeSicoob", "PnlFavorecidoSicoob", "PnlFavorecidoCPF_CNPJSicoob"}},
    };
    const QStringList n = nomes.value(L(a.tab));
    // value(i) returns an empty string past the end of the list, so a tab that is not in the table
    // does not cause an index error.
    auto c = [&](int i) -> QByteArray { return n.value(i).toUtf8(); };
    // Held in named variables because topo receives plain pointers to these bytes, which must stay
    // valid through the call.
    const QByteArray v = c(0), ch = c(1), fa = c(2), da = c(3);
    // An entry left empty becomes a null pointer, which topo takes as "no such panel".
    topo(a.tab, v.constData(), ch.constData(), lookup, fa.isEmpty() ? nullptr : fa.constData(), da.isEmpty() ? nullptr : da.constData());
    ui::TTabSheet* aba = abas.value(L(a.tab));
    // Made after topo so that the sub-tabs come below the fields in the tab's column.
    auto* pc = new ui::TPageControl(aba, L(a.controle));
    k.Poe(pc, 960, 400);
    // One map holds the pages of all banks, so a page name has to be unique across them: a
    // repeated name would replace the earlier page and its fields would go to the wrong bank.
    for (const auto& [nome, legenda] : a.paginas) paginas[L(nome)] = new ui::TTabSheet(pc, L(nome), L(legenda));
  }
  // An unknown name gives a null parent, not an error, so each name used below must match a page
  // in regras::Abas() exactly.
  auto P = [&](const char* nome) -> QWidget* { return paginas.value(L(nome)); };

  // Banco do Brasil.
  k.Conta(P("TabCreditoCCBB"), "dbeCodBancoForn", "psqBancoBB1", "dbeAgenciaFornBB", "dbeDigAgenciaFornBB", "dbeContaFornBB", "dbeDigContaFornBB");
  k.Grupo(k.Painel(P("TabCreditoCCBB"), "pnlTipoServPagBB"), "rgTipoServicoBB", "FINALIDADE_DOC", "Tipo do Serviço",
          {{"20", "Pagamento Fornecedor"}, {"30", "Pagamento Salário"}, {"98", "Pagamentos Diversos"}});
  k.Boleto(P("TabDupBancariaBB"), "dbtCodBancoFornBB", "psqBancoBB", "lblBancoForn", "dbtTipoCodBarBB", "edtCodBarBB", "rgTipoLayoutBB", "cadBanco");
  k.Grupo(P("TabDupBancariaBB"), "rgTipoServicoDupBB", "FINALIDADE_DOC", "Tipo do Serviço", kServicoDup);
  auto* fgtsBB = k.Check(P("TabDupBancariaBB"), "ckPagFGTSBB", "PAGAMENTO_FGTS", "Pagamento FGTS");
  fgtsBB->OnClick = [this](ui::TObject*) {
    if (aplicando_ || !Editando(*MainTable)) return;
    // Only a new row gets contributor type "2" when the box is ticked; an existing row keeps its
    // own. The test reads the column and not the check box, so the new value has to be in the row
    // when OnClick runs.
    if (MainTable->State() == db::TDataSetState::dsInsert && MainTable->FieldByName(QStringLiteral("PAGAMENTO_FGTS")).AsFloat() == 1)
      MainTable->FieldByName(QStringLiteral("TIPO_CONTRIBUINTE")).SetAsString(QStringLiteral("2"));
    // Runs for ticking and unticking alike, and on existing rows too, since the box affects which
    // fields apply.
    ConfiguraFormaLancamento();
  };
  k.Tributo(P("TabTributoBB"), "BB");

  // Santander.
  auto* ccSant = P("TabCreditoCCSantander");
  k.Conta(ccSant, "dbeCodBancoFornSantander", "psqBancoSantander1", "dbeAgenciaFornSantander", "dbeDigAgenciaFornSantander",
          "dbeContaFornSantander", "dbeDigContaFornSantander");
  k.Grupo(k.Painel(ccSant, "pnlTipoContaSantander"), nullptr, "TIPO_CONTA", "Tipo Conta", {{"1", "Conta Corrente"}, {"2", "Conta Poupança"}});
  // Santander has its own list with two more kinds of TED, so it does not use kCamara.
  k.Grupo(k.Painel(ccSant, "pnlCamaraCompensacaoSantander"), "rgCamaraCompensacaoSantander", "CODIGO_COMPENSACAO", "Câmara",
          {{"700", "DOC"}, {"018", "TED"}, {"810", "TED STR"}, {"888", "TED CIP ou STR"}});
  k.Edit(k.Painel(ccSant, "pnlTipoServicoCCSantander"), nullptr, "FINALIDADE_DOC", "Tipo do Serviço");
  k.Painel(ccSant, "pnlObservacao");
  k.Boleto(P("TabDupBancariaSantander"), "dbtCodBancoFornSantander", "psqBancoSantander", "lblBancoFornSantander",
           "dbtTipoCodBarSantander", "edtCodBarSantander", nullptr, "SpeedButton14");
  k.Tributo(P("TabTributoSantander"), "Santander");
  k.CodigoTributo(P("TabContasTributosComCodigoBarrasSantander"), "edtCodBarraSantanderCtaTriComCodigoBarra", true);

  // Banrisul.
  auto* ccBan = P("tabBanrisulContaCorrente");
  k.Conta(ccBan, "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor",
          "edtBanrisulDigitoAgenciaFornecedor", "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor");
  auto* camaraBan = k.Grupo(ccBan, "rgpBanrisulCamaraCompensacao", "CODIGO_COMPENSACAO", "Câmara de Compensação", kCamara);
  camaraBan->OnClick = [this](ui::TObject* s) { rgpBanrisulCamaraCompensacaoClick(s); };
  k.Lookup(ccBan, "lkBanrisulFinalidadeDoc", "FINALIDADE_DOC", DS_FinalidadeDocPagto, "FINALIDADE_DOC", "DESCRICAO_FINALIDADE_DOC");
  k.Lookup(ccBan, "lkBanrisulFinalidadeTed", "FINALIDADE_TED", DS_FinalidadeTedPagto, "FINALIDADE_TED", "DESCRICAO_FINALIDADE_TED");
  k.Lookup(ccBan, "lkBanrisulCompTipoServico", "COMP_TIPO_SERVICO", DS_CompTipoServicoPagto, "COMP_TIPO_SERVICO", "DESCRICAO_COMP_TIPO_SERVICO");
  auto* pixBan = k.Painel(ccBan, "pnlBanrisulPix");
  // For Banrisul, PIX is one of the clearing choices of the credit page and not a page of its own,
  // so its controls go in a panel there. It has neither QR code nor service type.
  k.Pix(pixBan, "ckb_Banrisul_tipo_chave_pix", "edt_Banrisul_chave_pix", nullptr, "ckb_Banrisul_tipo_conta_pix", nullptr, true);
  // Pix has already set OnChange on this group; OnClick is added to it and replaces nothing.
  if (auto* g = Controle<ui::TRadioGroupCtl>(QStringLiteral("ckb_Banrisul_tipo_chave_pix")))
    g->OnClick = [this](ui::TObject* s) { ckb_Banrisul_tipo_chave_pixClick(s); };
  k.Boleto(P("tabBanrisulTT"), "edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT", "LblBancoFornBanrisul",
           "edtBanrisulTipoCodBarraTT", "edtBanrisulCodBarraTT", nullptr, "SpeedButton35");
  k.Rotulo(P("tabBanrisulTT"), "lblDescTipoCodBarBanrisul", "");
  k.CodigoTributo(P("tabBanrisulContasTributosComCodigoBarras"), "EdtCodBarraBanrisulCtaTriComCodigoBarra", false);
  // The shorter tax page of Banrisul, Sofisa and Sicoob. It has fewer panels than Tributo, and the
  // year sits on the page itself.
  auto tributo4 = [&](const char* pagina, const char* s) {
    QWidget* p = P(pagina);
    const QString suf = L(s);
    k.Edit(p, nullptr, "CODIGO_RECEITA_TRIBUTO", "Código Receita");
    k.Edit(p, nullptr, "ID_CONTRIBUINTE", "Identificação Contribuinte");
    k.Rotulo(p, (QStringLiteral("lblExercicio") + suf).toUtf8().constData(), "Exercício");
    k.Edit(p, (QStringLiteral("dbeExercicio") + suf).toUtf8().constData(), "EXERCICIO");
    k.Edit(k.Painel(p, (QStringLiteral("pnlReferencia") + suf).toUtf8().constData()), nullptr, "NUMERO_REFERENCIA_TRIBUTO",
           "Nº Referência (Tributo)");
    // The payment code edit is named in two ways: "Banrisul" gives edtBanrisulTributoCodPagamento,
    // but "Sicoob" gives Edt_CodigoPagamentoSicoob.
    const QByteArray codigo = (suf == QLatin1String("Sicoob") ? QStringLiteral("Edt_CodigoPagamentoSicoob")
                                                              : QStringLiteral("edt") + suf + QStringLiteral("TributoCodPagamento")).toUtf8();
    k.Edit(k.Painel(p, (QStringLiteral("pnlCodigoPagamento") + suf).toUtf8().constData()), codigo.constData(),
           "CODIGO_PARAMETRO_PAG_INSS", "Código Pagamento");
  };
  tributo4("tabBanrisulTributo", "Banrisul");

  // Bradesco Pagfor.
  k.Edit(P("TabSheet_cc"), "DBEdit19", "CODIGO_BANCO_FORNECEDOR", "Banco")->SetLookupButton(k.Botao(P("TabSheet_cc"), "SpeedButton2"));
  k.Edit(P("TabSheet_cc"), nullptr, "BANCO_CREDITO")->SetReadOnly(true);
  k.Grupo(k.Painel(P("TabSheet_cc"), "pnlTipoDocumento"), "rgTipoDocumentoPagfor", "TIPO_DOCUMENTO", "Tipo de Documento",
          {{"01", "01"}, {"05", "05"}});
  k.Edit(k.Painel(P("TabSheet_cc"), "pnlHoraConsultaSaldo"), nullptr, "HORA_CONSULTA_SALDO", "Hora Consulta Saldo");
  k.Edit(P("TabSheet_doc"), "DBEdit26", "CODIGO_BANCO_FORNECEDOR", "Banco")->SetLookupButton(k.Botao(P("TabSheet_doc"), "SpeedButton3"));
  k.Grupo(P("TabSheet_doc"), "AdrockRadioGroup2", "CAMPO_LIVRE", "Tipo DOC/TED", {{"C", "C (Outra Titularidade)"}, {"D", "D (Mesma Titularidade)"}});
  // This group and the next write the same column with different codes, so only the one that fits
  // the DOC/TED type should be on view; the handler below switches them.
  k.Grupo(P("TabSheet_doc"), "AdrockRadioGroup3", "FINALIDADE_DOC", "Finalidade", {{"01", "Crédito em Conta Corrente"}, {"05", "Pagamento de Aluguel"}});
  k.Grupo(P("TabSheet_doc"), "AdrockRadioGroup4", "FINALIDADE_DOC", "Finalidade", {{"1", "Crédito em Conta Corrente"}, {"12", "DOC para Depósito Judicial"}});
  // The account types of this layout (the other layouts keep "1" and "2").
  const std::initializer_list<std::pair<const char*, const char*>> tiposConta = {
      {"01", "01"}, {"02", "02"}, {"03", "03"}, {"11", "11"}, {"12", "12"}};
  k.Grupo(P("TabSheet_doc"), "rgTipoContaPagforDoc", "TIPO_CONTA", "Tipo Conta", tiposConta);
  k.Edit(k.Painel(P("TabSheet_doc"), "pnlHoraConsultaSaldoDoc"), "AdrockDBDateTimeEdit4", "HORA_CONSULTA_SALDO", "Hora Consulta Saldo");
  Controle(QStringLiteral("AdrockRadioGroup3"))->OnExit = [this](ui::TObject*) { AdrockRadioGroup3Exit(); };
  // The DOC/TED type shows the purposes of its kind; leaving it or the time defaults their columns.
  if (auto* tipo = Controle<ui::TRadioGroupCtl>(QStringLiteral("AdrockRadioGroup2"))) {
    auto mostra = [this, tipo](ui::TObject*) {
      // Index 1 is "D", same holder, which shows AdrockRadioGroup4. Index 0, or no choice at all,
      // shows AdrockRadioGroup3.
      const bool mesma = tipo->ItemIndex() == 1;
      Controle(QStringLiteral("AdrockRadioGroup4"))->SetVisible(mesma);
      Controle(QStringLiteral("AdrockRadioGroup3"))->SetVisible(!mesma);
    };
    tipo->OnClick = mostra;
    tipo->OnExit = [this](ui::TObject*) {
      // A purpose already chosen is kept: the default and the move of focus happen only while the
      // column is null.
      if (!Editando(*MainTable) || !MainTable->FieldByName(QStringLiteral("FINALIDADE_DOC")).IsNull()) return;
      MainTable->FieldByName(QStringLiteral("FINALIDADE_DOC")).SetAsString(QStringLiteral("1"));
      // Stops at the first visible group, so focus moves once, to the purposes that match the type
      // chosen.
      for (const char* g : {"AdrockRadioGroup4", "AdrockRadioGroup3"})
        if (auto* c = Controle(QString::fromLatin1(g)); c && c->Visible()) {
          FocaControle(c);
          break;
        }
    };
  }
  if (auto* hora = Controle(QStringLiteral("AdrockDBDateTimeEdit4")))
    hora->OnExit = [this](ui::TObject*) {
      if (!Editando(*MainTable)) return;
      const QString c = MainTable->FieldByName(QStringLiteral("CAMPO_LIVRE")).AsString();
      // Any value other than "C" or "D", including none, becomes "C". The focus then returns to
      // the type group so that the user sees the default and can change it.
      if (c != QLatin1String("C") && c != QLatin1String("D")) MainTable->FieldByName(QStringLiteral("CAMPO_LIVRE")).SetAsString(QStringLiteral("C"));
      FocaControle(Controle(QStringLiteral("AdrockRadioGroup2")));
    };
  k.Edit(P("TabSheet_terceiro"), "edBanco", "CODIGO_BANCO_FORNECEDOR", "Banco")->SetLookupButton(k.Botao(P("TabSheet_terceiro"), "B_Banco_Pagfor"));
  // Goes beside the bank edit, which is still the last field of this page after its button.
  k.Rotulo(P("TabSheet_terceiro"), "lbbanco", "");
  k.Edit(P("TabSheet_terceiro"), "dbtTipoCodBar", "ID_TIPO_CODBAR", "Tipo Código Barra");
  k.Texto(P("TabSheet_terceiro"), "ed_Codigo_Barra", "Código de Barra");
  k.Edit(P("TabSheet_ChequeOp"), nullptr, "INSTRUCAO", "Instrução");
  k.Edit(P("TabDDA"), "DBEdit115", "CODIGO_BANCO_FORNECEDOR", "Banco")->SetLookupButton(k.Botao(P("TabDDA"), "SpeedButton4"));
  // Takes the same account types as the DOC page, since both write TIPO_CONTA; keep using the
  // shared list so that the two agree.
  k.Grupo(P("TabDDA"), "cxDBRadioGroup10", "TIPO_CONTA", "Tipo Conta", tiposConta)->OnExit = [this](ui::TObject*) {
    cxDBRadioGroup10Exit();
  };
  auto* dda = k.Painel(P("TabDDA"), "Panel14");
  // The column name serves as the caption too, so a name changed here also changes on screen.
  for (const char* c : {"MOEDA", "CAMPO_LIVRE", "DIGITO_CODIGO_BARRA", "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO"})
    k.Edit(dda, nullptr, c, c);

  // Bradesco CNAB 240.
  k.Conta(P("TabCreditoCCBradesco"), "dbeCodBancoFornBradesco", "psqBancoBradesco", "dbAgFornBradesco", "dbDigAgFornBradesco",
          "dbContaFornBradesco", "dbDigContaFornBradesco");
  k.Grupo(P("TabCreditoCCBradesco"), "rgTipoServicoBradesco", "FINALIDADE_DOC", "Tipo do Serviço", kServicoBradesco);
  k.Boleto(P("TabDupBancariaBradesco"), "dbtCodBancoFornBradesco", "psqBancoBradesco1", "lblBancoFornBradesco",
           "dbtTipoCodBarBradesco", "edtCodBarBradesco", nullptr, "SpeedButton25");
  k.Grupo(P("TabDupBancariaBradesco"), "rgTipoServicoDupBradesco", "FINALIDADE_DOC", "Tipo do Serviço", kServicoDup);
  k.Tributo(P("TabTributoBradesco"), "Bradesco");
  k.CodigoTributo(P("TabContasTributosComCodigoBarras"), "edtCodBarraBradescoCtaTriComCodigoBarra", true);
  k.Pix(P("TabPix"), "cxDBRG_tipo_chave_pix", "DBM_chave_pix", "DBM_pix_qrcode", "cxDBRG_tipo_conta", "cxDBRG_tipo_do_pagamento", false);
  if (auto* qr = Controle(QStringLiteral("DBM_pix_qrcode")))
    qr->OnExit = [this](ui::TObject*) {
      if (!Editando(*MainTable)) return;
      db::TField& f = MainTable->FieldByName(QStringLiteral("PIX_QRCODE"));
      // Written only when upper case differs from what is stored, so that leaving the field with
      // "ABC" does not touch the row, while "abc" becomes "ABC".
      if (f.AsString() != f.AsString().toUpper()) f.SetAsString(f.AsString().toUpper());
    };

  // Itaú.
  k.Conta(P("TabCreditoCCItau"), "dbeCodBancoFornItau", "psqBancoItau1", "dbeAgenciaFornItau", "dbeDigAgenciaFornItau",
          "dbeContaFornItau", "dbeDigContaFornItau");
  k.Grupo(P("TabCreditoCCItau"), "rgTipoServicoItau", "FINALIDADE_DOC", "Tipo do Serviço", kServicoItau);
  k.Boleto(P("TabDupBancariaItau"), "dbtCodBancoFornItau", "psqBancoItau", "lblBancoFornItau", "dbtTipoCodBarItau",
           "edtCodBarItau", nullptr, "SpeedButton21");
  k.Grupo(P("TabDupBancariaItau"), "rgTipoServicoDupItau", "FINALIDADE_DOC", "Tipo do Serviço", kServicoDup);
  auto* pagador = k.Painel(P("TabDupBancariaItau"), "pnlPagadorItau");
  k.Edit(pagador, nullptr, "RAZAO_SOCIAL_PAGADOR", "Pagador");
  k.Edit(pagador, nullptr, "CNPJ_CPF_PAGADOR", "CNPJ / CPF");
  k.Tributo(P("TabTributoItau"), "Itau");
  // The last name matters: "cxDBRG_itau_pix" makes Pix offer the Itaú service codes, the same set
  // as kServicoItau.
  k.Pix(P("tbPIX"), "cxTipoChave", "memoChave", "memoQRCode", "rgTipoConta", "cxDBRG_itau_pix", false);

  // Real.
  k.Conta(P("TabCreditoCCReal"), "dbeCodBancoFornReal", "psqBancoReal1", "dbeAgenciaFornReal", "dbeDigAgenciaFornReal",
          "dbeContaFornReal", "dbeDigContaFornReal");
  k.Boleto(P("TabDupBancariaReal"), "dbtCodBancoFornReal", "psqBancoReal", "lblBancoFornReal", "dbtTipoCodBarReal",
           "edtCodBarReal", nullptr, "SpeedButton15");
  k.Grupo(P("TabDupBancariaReal"), "rgTipoServicoDupReal", "FINALIDADE_DOC", "Tipo do Serviço", kServicoDup);
  // Unlike the Banco do Brasil box, this one sets no contributor type; it only lays the fields out
  // again.
  k.Check(P("TabDupBancariaReal"), "ckPagFGTSReal", "PAGAMENTO_FGTS", "Pagamento FGTS")->OnClick = [this](ui::TObject*) {
    if (!aplicando_ && Editando(*MainTable)) ConfiguraFormaLancamento();
  };
  k.Tributo(P("TabTributoReal"), "Real");
  k.Edit(k.Painel(P("TabIpvaReal"), "pnlParcelaIpvaReal"), nullptr, "NUMERO_PARCELA_NOTIFICACAO", "Parcela");

  // HSBC.
  k.Edit(P("TabSheet1"), "DBEdit6", "CODIGO_BANCO_FORNECEDOR", "Banco")->SetLookupButton(k.Botao(P("TabSheet1"), "SpeedButton8"));
  k.Grupo(P("TabSheet1"), "rgFinalidadeHSBC", "FINALIDADE_DOC", "Finalidade", {{"20", "Pagamento Fornecedor"}, {"95", "Tributos"}});
  // FinalidadeHSBCExit runs from here and again when the payee's document is left, so it must cope
  // with being called more than once and in either order.
  k.Grupo(P("TabSheet1"), "AdrockDBRadioGroup6", "TIPO_CONTA", "Tipo Conta", {{"1", "Conta Corrente"}, {"2", "Conta Poupança"}})
      ->OnExit = [this](ui::TObject*) { FinalidadeHSBCExit(); };
  k.Edit(P("TabSheet1"), "dbeAgenciaFornHSBC", "CODIGO_AGENCIA_FORNECEDOR", "Agência");
  k.Edit(P("TabSheet1"), "dbeDigAgenciaFornHSBC", "DIGITO_AGENCIA_FORNECEDOR", "Dígito");
  k.Edit(P("TabSheet1"), "DBEdit7", "CONTA_CORRENTE_FORNECEDOR", "Conta Corrente");
  k.Edit(P("TabSheet1"), "DBEdit8", "DIGITO_CONTA_FORNECEDOR", "Dígito");
  k.Edit(k.Painel(P("TabSheet1"), "pnlCodigoINSSHSBC"), "DBEdit11", "CODIGO_PARAMETRO_PAG_INSS", "Código Pagamento INSS");
  // The payee of the Pagfor and HSBC tabs, below their sub-tabs.
  for (const auto& [tab, painel, nome, documento] :
       {std::tuple{"TabBradesco", "pnlFavorecidoPagfor", "DBEdit32", (const char*)nullptr},
        std::tuple{"TabHSBC", "pnlFavorecidoHSBC", "DBEdit5", "DBEdit4"}}) {
    // Made after the loop that added the page controls, because topo would have put this panel
    // above them.
    auto* p = k.Painel(Controle<ui::TTabSheet>(L(tab)), painel);
    k.Edit(p, nome, "RAZAO_SOCIAL_FAVORECIDO", "Favorecido")->OnExit = [this](ui::TObject*) { NomeFavorecidoExit(); };
    k.Grupo(p, nullptr, "TIPO_PESSOA_FAVORECIDO", "Tipo Pessoa", {{"F", "Física"}, {"J", "Jurídica"}});
    auto* cnpj = k.Edit(p, documento, "CNPJ_CPF_FAVORECIDO", "CNPJ / CPF");
    // Only the HSBC entry names its document edit, so only HSBC runs this check.
    if (documento) cnpj->OnExit = [this](ui::TObject*) { FinalidadeHSBCExit(); };
  }
  k.Edit(P("TabSheet2"), "DBEdit13", "CODIGO_BANCO_FORNECEDOR", "Banco")->SetLookupButton(k.Botao(P("TabSheet2"), "SpeedButton10"));
  k.Edit(P("TabSheet2"), "dbtTipoCodBarHSBC", "ID_TIPO_CODBAR", "Tipo Código Barra");
  k.Texto(P("TabSheet2"), "edtCodBarHSBC", "Código de Barra");

  // Unibanco.
  k.Conta(P("TabCreditoCCUnb"), "dbeCodBancoFornUnb", "psqBancoUnb1", "dbeAgenciaFornUnb", "dbeDigAgenciaFornUnb",
          "dbeContaFornUnb", "dbeDigContaFornUnb");
  // Unibanco uses one-digit clearing codes in the same column where other banks keep "018" or
  // "700", so a stored value has meaning only together with its bank.
  k.Grupo(P("TabCreditoCCUnb"), "rgCamaraCompensacaoUnb", "CODIGO_COMPENSACAO", "Câmara", {{"5", "DOC"}, {"7", "TED"}, {"8", "TED Especial"}});
  k.Grupo(P("TabCreditoCCUnb"), "rgTipoServicoUnb", "FINALIDADE_DOC", "Tipo do Serviço",
          {{"1", "Pagamento Salários"}, {"2", "Pagamento de Fornecedores"}, {"3", "Pagamento de Terceiros"}, {"4", "Seviços"},
           {"7", "Ordem de Pagamento"}, {"8", "Cheque Administrativo"}});
  k.Boleto(P("TabDupBancariaUnb"), "dbtCodBancoFornUnb", "psqBancoUnb", "lblBancoFornUnb", "dbtTipoCodBarUnb",
           "edtCodBarUnb", nullptr, "SpeedButton17");
  k.Tributo(P("TabTributoUnb"), "Unb");
  // Bound to the same column as the unnamed edit that Tributo made on this page, so both show one
  // value; this one has a name and a lookup button.
  k.Edit(P("TabTributoUnb"), "dbeCodReceitaUnb", "CODIGO_RECEITA_TRIBUTO", "Código Receita (GPS)")
      ->SetLookupButton(k.Botao(P("TabTributoUnb"), "psqCodPagGPSUnb"));
  auto* tipoDocUnb = k.Painel(P("TabTributoUnb"), "pnlTipoDocumentoTribUnb");
  k.Edit(tipoDocUnb, "dbeTipoDocUnb", "TIPO_DOCUMENTO", "Tipo Documento")->SetLookupButton(k.Botao(tipoDocUnb, "psqTipoDocUnb"));

  // Safra.
  auto* ccSafra = P("tabSafraContaCorrente");
  k.Conta(ccSafra, "edtSafraBancoFornecedor", "btnSafraBancoFornecedor", "edtSafraAgenciaFornecedor",
          "edtSafraDigitoAgenciaFornecedor", "edtSafraContaCorrenteFornecedor", "edtSafraDigitoContaCorrenteFornecedor");
  k.Grupo(k.Painel(ccSafra, "pnlSafraCamaraCompensacao"), "rgpSafraCamaraCompensacao", "CODIGO_COMPENSACAO", "Câmara de Compensação",
          {{"01", "DOC"}, {"02", "TED"}, {"03", "CC"}});
  // The slip page below has the same six codes for the same column. A code added to one list and
  // not the other would show as no choice on the other page.
  k.Grupo(ccSafra, "rgSafraTipoDocumento", "TIPO_DOCUMENTO", "Tipo Documento",
          {{"DPL", "Duplicata"}, {"NFF", "Nota Fiscal Fatura"}, {"NTF", "Nota Fiscal"}, {"FAT", "Fatura"}, {"REC", "Recibo"}, {"OUT", "Outros"}});
  // Bound to no column, so the choice stays in the control and a new row does not reset it by
  // itself.
  k.Grupo(ccSafra, "rgSafraCodigoOcorrencia", nullptr, "Ocorrência", {{"01", "Inclusão"}, {"02", "Alteração"}});
  k.Boleto(P("tabSafraTitulo"), "edtSafraBancoFornecedorTT", "btnSafraBancoTT", "LblBancoFornSafra", "edtSafraTipoCodBarraTT",
           "edtSafraCodBarraTT", nullptr, "btnCadastraBancoSafra");
  k.Rotulo(P("tabSafraTitulo"), "lblDescTipoCodBarSafra", "");
  k.Grupo(P("tabSafraTitulo"), "rgSafraTipoDocumentoTT", "TIPO_DOCUMENTO", "Tipo Documento",
          {{"DPL", "Duplicata"}, {"NFF", "Nota Fiscal Fatura"}, {"NTF", "Nota Fiscal"}, {"FAT", "Fatura"}, {"REC", "Recibo"}, {"OUT", "Outros"}});
  k.Grupo(P("tabSafraTitulo"), "rgSafraCodigoOcorrenciaTT", nullptr, "Ocorrência", {{"01", "Inclusão"}, {"02", "Alteração"}});

  // Sofisa.
  auto* ccSofisa = P("tabSofisaContaCorrente");
  k.Conta(ccSofisa, "edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", "edtSofisaAgenciaFornecedor",
          "edtSofisaDigitoAgenciaFornecedor", "edtSofisaContaCorrenteFornecedor", "edtSofisaDigitoContaCorrenteFornecedor");
  k.Grupo(ccSofisa, "rgpSofisaCamaraCompensacao", "CODIGO_COMPENSACAO", "Câmara de Compensação", kCamara);
  k.Boleto(P("tabSofisaTT"), "edtSofisaBancoFornecedorTT", "btnSofisaBancoTT", "LblBancoFornSofisa", "edtSofisaTipoCodBarraTT",
           "edtSofisaCodBarraTT", nullptr, "SpeedButton36");
  k.Rotulo(P("tabSofisaTT"), "lblDescTipoCodBarSofisa", "");
  k.CodigoTributo(P("tabSofisaContasTributosComCodigoBarras"), "EdtCodBarraSofisaCtaTriComCodigoBarra", false);
  tributo4("tabSofisaTributo", "Sofisa");
  // With a service name other than Itaú's, Pix offers the codes "01" to "19", as on the Bradesco
  // page.
  k.Pix(P("tabSofisaPIX"), "ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix", "edt_sofisa_pix_qrcode", "cxDBRadioGroup34",
        "ckb_sofisa_tipo_do_pagamento", false);

  // Citibank.
  k.Conta(P("TabCreditoCCCtb"), "dbeCodBancoFornCtb", "psqBancoCtb1", "dbeAgenciaFornCtb", "dbeDigAgenciaFornCtb",
          "dbeContaFornCtb", "dbeDigContaFornCtb");
  auto* filial = k.Painel(P("TabCreditoCCCtb"), "pnlFilialCCCtb");
  k.Edit(filial, "dbeFilialCitiBank", "CODIGO_FILIAL", "Filial")->SetLookupButton(k.Botao(filial, "psqFilialCitiBank"));
  // Placed beside the branch edit, which is still the last field of this panel because its button
  // did not replace it.
  k.Rotulo(filial, "lblFilialCitiBank", "");
  k.Boleto(P("TabDupBancariaCtb"), "dbtCodBancoFornCtb", "psqBancoCtb", "lblBancoFornCtb", "dbtTipoCodBarCtb",
           "edtCodBarCtb", nullptr, "SpeedButton19");

  // Sicoob.
  k.Conta(P("TbSCreditoCCSicoob"), "DBEdit156", "SpeedButton29", "DBEdtAgenciaFornSicoob", "DBEdtDigAgenciaFornSicoob",
          "DBEdtContaFornSicoob", "DBEdtDigContaFornSicoob");
  k.Grupo(P("TbSCreditoCCSicoob"), "cxDBRadioGroup28", "CODIGO_COMPENSACAO", "Câmara de Compensação", kCamara);
  k.Boleto(P("TbSDupBancariaSicoob"), "DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob", "LblBancoFornSicoob",
           "DBEdTipoCodBarSicoob", "EdtCodBarraSicoob", nullptr, "SpeedButton31");
  k.Rotulo(P("TbSDupBancariaSicoob"), "lblDescTipoCodBarSicoob", "");
  k.CodigoTributo(P("TbSContasTributosComCodigoBarrasSicoob"), "EdtCodBarraSicoobCtaTriComCodigoBarra", true);
  tributo4("TbSTributoSicoob", "Sicoob");
  // These closing steps stay at the end, when the pages of all banks and their named controls
  // exist. The edits made by CodigoTributo are still without a column at this point.
  CriaCamposBoleto();
  CriaContasTributos();
  LigaCamposBanco();
}
