// Every window the host program reaches, walked offscreen on a fresh demo database as a user would:
// each window opened by its button, every tab page selected, every grid sorted by each of its column
// titles, every lookup opened, the first row of each list opened in its window and closed again
// without saving. Any error box, unexpected window or exception fails the walk.
//
// The program built with KOLVA_TEST_ON_POSTGRESQL walks the same windows on the test server named by
// KOLVA_TEST_POSTGRESQL: the ERP database is built there once, and each test works on a copy of it
// through the module's own connection, as the host hands a server over.
//
// On every window and every page shown the layout is checked (leiaute.h), at the window's own size
// and, for a window the clerk may size, at 1280 x 800: a fault fails the walk with the window, the
// control and the rule, unless the window is still listed below among those not yet mended.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <stdexcept>
#include <vector>

#include "collection/u_servicos_cobranca.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "core/bridge.h"
#include "core/f_preview.h"
#include "module/ligacoes_modulo.h"
#include "erpdb/erpdb.h"
#include "platform/db/save_check.h"
#include "erpdb/host_session.h"
#include "erpdb/sql_bases.h"
#include "host/custodia_janelas.h"
#include "host/devolucao_janela.h"
#include "collection/u_banco.h"
#include "collection/u_mensagem_nosso_numero.h"
#include "collection/u_rel_divergencia_homologacao.h"
#include "core/c_print_form5.h"
#include "core/f_erro.h"
#include "core/f_processar_inconsistencia.h"
#include "core/f_notify.h"
#include "collection/u_banco_detalhe.h"
#include "collection/u_tipocodbar.h"
#include "custody/u_remessa_custodia.h"
#include "custody/u_retorno_custodia.h"
#include "payables/u_gerar_parcelas_contas_pagar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_custo.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/testkit.h"
#include "receivables/u_gerar_parcelas_receber.h"
#include "receivables/u_instrucao_titulo.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_cheque.h"
#include "receivables/u_recebimento_titulo_cheque_detalhe.h"
#include "receivables/u_recebimento_titulo_conversao.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "returns/u_aprovacaotitulopagardetalhe.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaoexportacaoprodutosmanual.h"
#include "returns/u_devolucaomercadoriaassistente.h"
#include "returns/u_exportacaoprodutosexpedidos.h"
#include "tests/serial/pty.h"
#include "tests/walk/leiaute.h"
#include "tests/common/linhas_erp.h"
#include "tests/common/pedido_devolucao.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "erpdb/on_server.h"
#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/pg_test_db.h"
#include "tests/common/server_erp_base.h"
#endif

namespace {

#ifdef KOLVA_TEST_ON_POSTGRESQL
// The URI of a database with the application name of this desk, by which its session rows are found.
QString UriDaMesa(const QString& uri) { return kolvatest::WithApplicationName(uri, QStringLiteral("kolva-percurso")); }
#endif

// The windows whose layout still breaks a rule, with the rules they break: their faults are not
// failures yet. A window mended is taken off the list (or loses the rule it now keeps).
const std::map<QString, QStringList>& AindaNaoConferidas() {
  static const std::map<QString, QStringList> lista = {
#include "tests/walk/leiaute_pendentes.inc"
  };
  return lista;
}

// With KOLVA_LEIAUTE_IMAGENS naming a folder, every window checked is also saved there as a picture
// (as shown, and at 1280 x 800), for a person to look at.
void GuardaImagem(QWidget* janela, const char* tamanho) {
  const QString pasta = qEnvironmentVariable("KOLVA_LEIAUTE_IMAGENS");
  if (pasta.isEmpty()) return;
  static std::map<QString, int> vezes;
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  QString teste = t ? QString::fromLatin1(t->name()) : QString();
  teste.replace(QLatin1Char('/'), QLatin1Char('_'));
  const QString base = teste + QLatin1Char('_') + janela->objectName() + QLatin1Char('_') + QLatin1String(tamanho);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);   // scroll bars shown or hidden as queued
  janela->grab().save(QStringLiteral("%1/%2_%3.png").arg(pasta, base).arg(vezes[base]++, 2, 10, QLatin1Char('0')));
}

// The faults found during one test, each (window, control, rule) once.
struct Achados {
  std::map<QString, leiaute::Falta> faltas;
  void verificaLeiaute(QWidget* janela) {
    GuardaImagem(janela, "proprio");
    auto junta = [&] {
      for (leiaute::Falta& f : leiaute::VerificaLeiaute(janela))
        faltas.emplace(f.janela + QLatin1Char('|') + f.controle + QLatin1Char('|') + f.regra, std::move(f));
    };
    junta();
    // A preview's report: its first pages, as they print.
    if (auto* preview = dynamic_cast<TF_Preview*>(janela); preview && preview->ppViewer1) {
      const rpt::TReport* r = preview->ppViewer1->Report();
      const QString nome = QStringLiteral("F_Preview:") + (r && !r->Name.isEmpty() ? r->Name : r ? r->Title : QString());
      const rpt::TPageList& paginas = preview->ppViewer1->Pages();
      const rpt::TPageList primeiras(paginas.begin(), paginas.begin() + std::min<size_t>(paginas.size(), 3));
      for (leiaute::Falta& f : leiaute::VerificaRelatorio(nome, primeiras))
        faltas.emplace(f.janela + QLatin1Char('|') + f.controle + QLatin1Char('|') + f.regra, std::move(f));
    }
    verificaGravacoes(janela);
    auto* form = qobject_cast<ui::TForm*>(janela);
    if (form && form->BorderStyle() == ui::bsSizeable && janela->size() != QSize(leiaute::kLarguraTela, leiaute::kAlturaTela)) {
      const QSize antes = janela->size();
      janela->resize(leiaute::kLarguraTela, leiaute::kAlturaTela);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      GuardaImagem(janela, "1280x800");
      junta();
      janela->resize(antes);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
  }
  // Every open dataset that a window saves through an update object: each column its modify
  // statement writes from the window's fields was read by the window from that very column, so that
  // the save can be checked against another desk's change (no window is exempt).
  std::vector<leiaute::Falta> gravacoes;
  void verificaGravacoes(QWidget* janela) {
    for (const QString& g : db::UncheckedSaves())
      if (std::none_of(gravacoes.begin(), gravacoes.end(), [&](const leiaute::Falta& f) { return f.detalhe == g; }))
        gravacoes.push_back({janela->objectName(), g.section(QLatin1Char(':'), 0, 0), QStringLiteral("gravação que não se verifica"), g});
  }
  // Fails on every fault of a window and rule not listed; with KOLVA_LEIAUTE set, lists them all.
  void relata() {
    const bool todas = qEnvironmentVariableIsSet("KOLVA_LEIAUTE");
    for (const auto& [chave, f] : faltas) {
      const auto it = AindaNaoConferidas().find(f.janela);
      const bool pendente = it != AindaNaoConferidas().end() && (it->second.contains(f.regra) || it->second.contains(QStringLiteral("*")));
      if (todas) printf("LEIAUTE %s | %s | %s | %s\n", qPrintable(f.janela), qPrintable(f.controle), qPrintable(f.regra), qPrintable(f.detalhe));
      if (!pendente)
        ADD_FAILURE() << f.janela.toStdString() << ": " << f.controle.toStdString() << ": " << f.regra.toStdString() << ": "
                      << f.detalhe.toStdString();
    }
    faltas.clear();
    for (const leiaute::Falta& f : gravacoes)
      ADD_FAILURE() << f.janela.toStdString() << ": " << f.controle.toStdString() << ": " << f.regra.toStdString() << ": "
                    << f.detalhe.toStdString();
    gravacoes.clear();
  }
};
Achados* achados = nullptr;
void VerificaLeiaute(QWidget* janela) {
  if (achados && janela) achados->verificaLeiaute(janela);
}

// One step of a walk: on the window reached so far, select the tab `aba` (when given), then press
// `botao`, which opens the window `janela`.
struct Passo {
  const char* aba;
  const char* botao;
  const char* janela;
  std::function<void(ui::TForm&)> escolhe = {};   // picks the row the button opens, when not the first
};

struct Percurso {
  const char* nome;
  int empresa;    // the company chosen in the contract list
  int contrato;   // the contract the walk starts from
  std::vector<Passo> passos;
};

// The page control nearest above w (null when none).
ui::TPageControl* ControleAcima(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* pc = dynamic_cast<ui::TPageControl*>(p)) return pc;
  return nullptr;
}

// Clicks, twice, the title of every column of the grids shown under raiz whose nearest page control is
// pc (null: outside any page control), as a user sorts a grid.
void ClicaTitulos(QWidget* raiz, ui::TPageControl* pc) {
  for (auto* g : raiz->findChildren<ui::TDBGrid*>()) {
    if (!g->isVisible() || ControleAcima(g) != pc) continue;
    QHeaderView* h = g->horizontalHeader();
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i)) continue;
      for (int vez = 0; vez < 2; ++vez) emit h->sectionClicked(i);
    }
  }
}

// Selects every visible page of pc and, on each, every page of the page controls directly inside it;
// the first page is selected again at the end.
void PercorrePaginas(ui::TPageControl* pc, QStringList& vistas) {
  for (int i = 0; i < pc->PageCount(); ++i) {
    ui::TTabSheet* p = pc->Pages(i);
    if (!p->TabVisible()) continue;
    ui::SafeCall([&] { pc->SetActivePage(p); });
    vistas << p->objectName();
    ClicaTitulos(p, pc);
    VerificaLeiaute(pc->window());
    for (auto* dentro : p->findChildren<ui::TPageControl*>())
      if (ControleAcima(dentro) == pc) PercorrePaginas(dentro, vistas);
  }
  for (int i = 0; i < pc->PageCount(); ++i)
    if (pc->Pages(i)->TabVisible()) {
      ui::SafeCall([&] { pc->SetActivePage(pc->Pages(i)); });
      break;
    }
}

void PercorreAbas(ui::TForm& f, QStringList& vistas) {
  ClicaTitulos(&f, nullptr);
  VerificaLeiaute(&f);
  for (auto* pc : f.findChildren<ui::TPageControl*>())
    if (!ControleAcima(pc)) PercorrePaginas(pc, vistas);
}

void Seleciona(ui::TForm& f, const char* aba) {
  auto* p = f.findChild<ui::TTabSheet*>(QString::fromLatin1(aba));
  ASSERT_NE(p, nullptr) << f.objectName().toStdString() << ": no tab " << aba;
  ASSERT_TRUE(p->TabVisible()) << f.objectName().toStdString() << ": tab " << aba << " hidden";
  ui::SafeCall([&] { p->PageControl()->SetActivePage(p); });
}

// The press of a button as the user makes it: only on an enabled, visible one (empty, with a failure,
// otherwise).
std::function<void()> Botao(ui::TForm& f, const char* botao) {
  const QString nome = QString::fromLatin1(botao);
  QAbstractButton* b = f.findChild<QAbstractButton*>(nome);
  if (!b) {
    ADD_FAILURE() << f.objectName().toStdString() << ": no button " << botao;
    return {};
  }
  if (!b->isEnabled() || !b->isVisibleTo(&f)) {
    ADD_FAILURE() << f.objectName().toStdString() << ": " << botao << " is disabled or hidden";
    return {};
  }
  if (auto* sb = dynamic_cast<ui::TSpeedButton*>(b)) return [sb] { ui::SafeCall([sb] { sb->Click(); }); };
  return [b] { b->click(); };
}

// Leaves a window by its Exit button, else by closing it.
void Fecha(ui::TForm& f) {
  auto* sair = f.findChild<ui::TSpeedButton*>(QStringLiteral("B_Sair"));
  if (sair && sair->isEnabled() && sair->isVisibleTo(&f)) ui::SafeCall([&] { sair->Click(); });
  else ui::SafeCall([&] { f.Close(); });
}

// Runs a statement on the test's database (data a step needs that the demo does not hold).
void Executa(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.ExecSQL();
}

// Whether a list has rows (its first row made current).
bool TemLinhas(db::TDataSet* d) {
  if (!d || !d->Active() || d->IsEmpty()) return false;
  d->First();
  return true;
}

// Whether a window's name is the one expected; "F_PesquisaGlobal*" stands for every global lookup
// window (a lookup runs in whichever of them its caller uses).
bool Nome(const QString& esperado, const QString& nome) {
  if (esperado.endsWith(QLatin1Char('*'))) return nome.startsWith(esperado.chopped(1));
  return esperado == nome;
}

// Selects the tab pages that hold w, outermost first.
void MostraAbas(QWidget* w) {
  std::vector<ui::TTabSheet*> abas;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* t = dynamic_cast<ui::TTabSheet*>(p)) abas.insert(abas.begin(), t);
  for (ui::TTabSheet* t : abas)
    if (t->TabVisible()) ui::SafeCall([&] { t->PageControl()->SetActivePage(t); });
}

// Picks the contract's open title payable `chave` on the contract window's tab.
std::function<void(ui::TForm&)> TituloPagar(int chave) {
  return [chave](ui::TForm&) {
    ASSERT_TRUE(F_Contrato_Detalhe->Q_Pagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {rtl::Variant(chave)})) << chave;
  };
}

// The walk runs in each of the three interface languages (1 Portuguese, 2 Spanish, 3 English).
class Percorre : public ui::testkit::UiTest, public ::testing::WithParamInterface<int> {
 public:
  void SetUp() override {
    achados = &achadosDoTeste;
#ifdef KOLVA_TEST_ON_POSTGRESQL
    ASSERT_NE(erptest::ServerErpBase::base, nullptr) << erptest::ServerErpBase::error.toStdString();
    ASSERT_TRUE(erptest::ServerErpBase::error.isEmpty()) << erptest::ServerErpBase::error.toStdString();
    qputenv("KOLVA_ROLE_PASSWORD", "percurso");   // the library's connect step asks for one
    copia = std::make_unique<kolvatest::PgTestDatabase>(erptest::ServerErpBase::base->name());
    const QString uri = UriDaMesa(copia->uri());
    {
      // The session rows, as the host writes them before it hands the server over.
      std::unique_ptr<db::Engine> mesa = db::OpenEngine(uri);
      erpdb::WriteHostSessionRows(*mesa, QStringLiteral("1"), QString::number(GetParam()));
    }
#else
    handle = erpdb::Open();
    erpdb::SetUser(handle, QStringLiteral("KOLVA"), 100);
    erpdb::WriteHostSessionRows(handle, QStringLiteral("1"), QString::number(GetParam()));
#endif
    // What the module's start-up and DBSync do, keeping the test's exception handler.
    LigaAreasDoModulo();
    core::bridge::Startup();
    auto handler = ui::Application().OnException;
#ifdef KOLVA_TEST_ON_POSTGRESQL
    core::bridge::DBSyncServidor(uri);
#else
    core::bridge::DBSync(handle);
#endif
    ui::Application().OnException = handler;
    // The window a step expects is run by the step's script; any other goes to the test script,
    // which fails on it.
    auto modal = ui::Seams().ModalRun;
    ui::Seams().ModalRun = [this, modal](ui::TForm& f) {
      if (!esperadas.empty() && !esperadas.back().usada && Nome(esperadas.back().janela, f.objectName())) {
        esperadas.back().usada = true;
        auto fn = esperadas.back().fn;
        fn(f);
        return;
      }
      modal(f);
    };
    // A question (such as whether to save on closing) is answered No, or Cancel when it has no No;
    // every other box fails the walk.
    auto caixa = ui::Seams().MessageBox;
    ui::Seams().MessageBox = [this, caixa](const ui::TMessageBox& b) {
      if (!respostas.empty() && b.PlainText().contains(respostas.front().first)) {
        const ui::TModalResult r = respostas.front().second;
        respostas.pop_front();
        return r;
      }
      if (b.Buttons & (ui::mbNo | ui::mbCancel)) {
        perguntas << b.PlainText();
        return (b.Buttons & ui::mbNo) ? ui::mrNo : ui::mrCancel;
      }
      return caixa(b);
    };
  }
  void TearDown() override {
    for (const auto& [texto, resposta] : respostas) ADD_FAILURE() << "the box \"" << texto.toStdString() << "\" never came";
    respostas.clear();
    achados = nullptr;
    achadosDoTeste.relata();
    if (F_Contrato) {
      if (ui::Application().MainForm() == F_Contrato) ui::Application().SetMainForm(nullptr);
      delete F_Contrato;
      F_Contrato = nullptr;
    }
    core::bridge::LibExit();
    InstalaServicosCobranca(nullptr);
    RegistraCadastroBancos(nullptr);
#ifdef KOLVA_TEST_ON_POSTGRESQL
    copia.reset();
#else
    erpdb::Close(handle);
#endif
  }

  // Walks the window that `pressiona` opens modally (named `janela`) through its tabs, runs `dentro` on
  // it and leaves it; false when it did not open.
  bool AbreEPercorre(const char* janela, const std::function<void()>& pressiona,
                     const std::function<void(ui::TForm&)>& dentro = {}) {
    bool abriu = false;
    Espera(janela, [&](ui::TForm& f) {
      abriu = true;
      SCOPED_TRACE(janela);
      QStringList vistas;
      PercorreAbas(f, vistas);
      abas << vistas;
      Consultas(f);
      if (dentro) dentro(f);
      Fecha(f);
    });
    pressiona();
    esperadas.pop_back();
    EXPECT_TRUE(abriu) << janela << " did not open";
    return abriu;
  }

  // Presses the lookup button of every control of f that has one (when enabled and shown, its tab
  // selected first): each opens a global lookup window, left without a choice. Every window walked
  // gets this.
  void Consultas(ui::TForm& f) {
    std::vector<ui::TSpeedButton*> botoes;
    for (QWidget* w : f.findChildren<QWidget*>())
      if (auto* c = dynamic_cast<ui::TControl*>(w))
        if (ui::TSpeedButton* b = c->LookupButton(); b && std::find(botoes.begin(), botoes.end(), b) == botoes.end())
          botoes.push_back(b);
    // Not list lookups: the attachment window's button chooses a file, and the payee's asks for the
    // supplier first (walked on titles that have one).
    const QStringList fora = {QStringLiteral("B_Anexo"), QStringLiteral("btnFavorecido")};
    for (ui::TSpeedButton* b : botoes) {
      if (fora.contains(b->objectName())) continue;
      MostraAbas(b);
      if (!b->isEnabled() || !b->isVisibleTo(&f)) continue;
      SCOPED_TRACE(b->objectName().toStdString());
      AbreEPercorre("F_PesquisaGlobal*", [b] { ui::SafeCall([b] { b->Click(); }); });
    }
  }
  struct Esperada {
    QString janela;
    std::function<void(ui::TForm&)> fn;
    bool usada = false;
  };
  std::vector<Esperada> esperadas;   // innermost last
  void Espera(const char* janela, std::function<void(ui::TForm&)> fn) {
    esperadas.push_back({QString::fromLatin1(janela), std::move(fn)});
  }

  // In a title window, the first row of each list whose button is enabled opened in its window (a
  // button without rows, such as an add button or one of the window's own, opens whenever enabled).
  struct Linhas {
    const char* aba;
    const char* botao;
    const char* janela;
    std::function<bool()> quando;   // whether the button has something to open (always when empty)
    std::function<void(ui::TForm&)> dentro = {};   // what is done in the window opened
    int abertas = 0;
  };
  void AbreLinhas(ui::TForm& f, std::vector<Linhas>& linhas) {
    for (Linhas& l : linhas) {
      if (l.aba) {
        auto* aba = f.findChild<ui::TTabSheet*>(QString::fromLatin1(l.aba));
        if (!aba || !aba->TabVisible()) continue;
        ui::SafeCall([&] { aba->PageControl()->SetActivePage(aba); });
      }
      auto* b = f.findChild<ui::TSpeedButton*>(QString::fromLatin1(l.botao));
      if (!b) {
        ADD_FAILURE() << f.objectName().toStdString() << ": no button " << l.botao;
        continue;
      }
      if (!l.aba) MostraAbas(b);
      if (!b->isEnabled() || !b->isVisibleTo(&f)) continue;
      if (l.quando && !l.quando()) continue;
      SCOPED_TRACE(l.botao);
      if (AbreEPercorre(l.janela, [b] { ui::SafeCall([b] { b->Click(); }); }, l.dentro)) ++l.abertas;
    }
  }

  // A list's filter builder (with the value a comparison asks for its first field, left without one)
  // and printed listing, opened from its tool bar and left.
  void Ferramentas(ui::TForm& lista) {
    if (const auto pressiona = Botao(lista, "B_Filtro"))
      AbreEPercorre("F_FiltroGlobal", pressiona, [&](ui::TForm& f) {
        auto* campos = f.findChild<ui::TListBox*>(QStringLiteral("ListFieldWhere"));
        if (!campos || campos->Count() == 0) {
          ADD_FAILURE() << "no field to filter " << lista.objectName().toStdString() << " by";
          return;
        }
        MostraAbas(campos);
        campos->SetItemIndex(0);
        if (const auto igual = Botao(f, "B_Igual")) AbreEPercorre("F_InputBox", igual);
      });
    if (const auto pressiona = Botao(lista, "B_Print")) AbreEPercorre("F_Preview", pressiona);
  }

  // Runs the steps from i on, window after window, each walked through its tabs and closed.
  void Caminha(const std::vector<Passo>& passos, size_t i, ui::TForm& atual) {
    if (i == passos.size()) return;
    const Passo& p = passos[i];
    if (p.aba) Seleciona(atual, p.aba);
    if (p.escolhe) p.escolhe(atual);
    const std::function<void()> pressiona = Botao(atual, p.botao);
    if (!pressiona) return;
    bool abriu = false;
    Espera(p.janela, [&, i](ui::TForm& f) {
      abriu = true;
      SCOPED_TRACE(p.janela);
      QStringList vistas;
      PercorreAbas(f, vistas);
      abas << vistas;
      Caminha(passos, i + 1, f);
      Fecha(f);
    });
    pressiona();
    esperadas.pop_back();
    EXPECT_TRUE(abriu) << p.botao << " did not open " << p.janela;
  }

#ifdef KOLVA_TEST_ON_POSTGRESQL
  std::unique_ptr<kolvatest::PgTestDatabase> copia;   // this test's copy of the ERP database
#else
  sqlite3* handle = nullptr;
#endif
  // The next box whose text holds the first text is answered with the second (a step that goes on).
  void Responde(const QString& texto, ui::TModalResult resposta) { respostas.emplace_back(texto, resposta); }
  std::deque<std::pair<QString, ui::TModalResult>> respostas;
  Achados achadosDoTeste;
  QStringList perguntas;   // the save questions answered No
  QStringList abas;        // the tab pages selected
};

// The contract list (as ex_contrato opens it) and, from its contracts, the windows behind them.
TEST_P(Percorre, FromTheContractList) {
  const std::vector<Percurso> percursos = {
      {"supply contract", 1, 1, {{nullptr, "B_Altera", "F_Contrato_Detalhe"}}},
      {"client contract", 1, 2, {{nullptr, "B_Altera", "F_Contrato_Detalhe"}}},
      {"fixed expenses contract", 1, 3, {{nullptr, "B_Altera", "F_Contrato_Detalhe"}}},
      {"working capital contract", 1, 4, {{nullptr, "B_Altera", "F_Contrato_Detalhe"}}},
      {"consortium contract", 1, 5, {{nullptr, "B_Altera", "F_Contrato_Detalhe"}}},
      {"title payable of a contract",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Pagar", "b_modifica_pagar", "F_Titulo_Pagar_Detalhe"}}},
      {"title receivable of a contract",
       1,
       2,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Receber", "b_modifica_receber", "F_Titulo_Receber_Novo_Detalhe"}}},
      {"commitments of the titles payable",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Pagar", "b_ModEmpPagar", "F_Contrato_Detalhe_Empenho"}}},
      {"commitments of the titles receivable",
       1,
       2,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Receber", "b_ModEmpReceb", "F_Contrato_Detalhe_Empenho"}}},
      {"cost line of a contract's title payable",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"},
        {"Tab_Pagar", "b_modifica_pagar", "F_Titulo_Pagar_Detalhe", TituloPagar(9002)},
        {"TabSheet2", "b_modifica", "F_Titulo_Pagar_Detalhe_Custo"}}},
      {"printed titles payable of a contract",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Pagar", "b_Imprimir_Pagar", "F_Preview"}}},
      {"printed titles receivable of a contract",
       1,
       2,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Receber", "b_Imprimir_Receber", "F_Preview"}}},
      {"attachment of a contract, new",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"TBS_Anexos", "B_AddAnexo", "F_AnexosContrato"}}},
      {"import contract of company 5", 5, 6, {{nullptr, "B_Altera", "F_Contrato_Detalhe"}}},
      {"new title payable of a contract",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Pagar", "b_add_pagar", "F_Titulo_Pagar_Detalhe"}}},
      {"new title receivable of a contract",
       1,
       2,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"Tab_Receber", "b_add_receber", "F_Titulo_Receber_Novo_Detalhe"}}},
      {"new contract", 1, 1, {{nullptr, "B_Novo", "F_Contrato_Detalhe"}}},
      {"payment modality of a contract's title payable, new",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"},
        {"Tab_Pagar", "b_modifica_pagar", "F_Titulo_Pagar_Detalhe", TituloPagar(9002)},
        {"TabSheet4", "SpeedButton1", "F_Titulo_Pagar_Detalhe_Modalidade"}}},
      {"bank register from the payment modality",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"},
        {"Tab_Pagar", "b_modifica_pagar", "F_Titulo_Pagar_Detalhe", TituloPagar(9002)},
        {"TabSheet4", "SpeedButton1", "F_Titulo_Pagar_Detalhe_Modalidade"},
        {nullptr, "SpeedButton7", "F_Banco"},
        {nullptr, "B_Altera", "F_Banco_Detalhe"}}},
      {"occurrence of a contract's title payable, new",
       1,
       1,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"},
        {"Tab_Pagar", "b_modifica_pagar", "F_Titulo_Pagar_Detalhe", TituloPagar(9002)},
        {"TabSheet5", "b_add_ocorrencia", "F_Titulo_Pagar_Detalhe_Ocorrencia"}}},
      {"instruction of a contract's title receivable, new",
       1,
       2,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"},
        {"Tab_Receber", "b_modifica_receber", "F_Titulo_Receber_Novo_Detalhe"},
        {"TabSheet5", "b_add_instrucao", "F_Titulo_Receber_Novo_Detalhe_Instrucao"}}},
      {"comment on a contract's title receivable, new",
       1,
       2,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"},
        {"Tab_Receber", "b_modifica_receber", "F_Titulo_Receber_Novo_Detalhe"},
        {"TabSheet6", "b_add_adiciona", "F_Acompanhamento_Titulo_Receber"}}},
      {"instalment of a working capital contract of company 1",
       1,
       4,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"tab_capitalGiro", "btnModificaParcelas", "F_Titulo_Pagar_Detalhe"}}},
      {"instalment of a working capital contract",
       2,
       7,
       {{nullptr, "B_Altera", "F_Contrato_Detalhe"}, {"tab_capitalGiro", "btnModificaParcelas", "F_Titulo_Pagar_Detalhe"}}},
  };
  ui::Application().CreateForm(F_Contrato);
  F_Contrato->Show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  VerificaLeiaute(F_Contrato);
  for (const Percurso& p : percursos) {
    SCOPED_TRACE(p.nome);
    if (F_Contrato->DBLookupComboBox1->KeyValue().toInt() != p.empresa) {
      F_Contrato->DBLookupComboBox1->SetKeyValue(rtl::Variant(p.empresa));
      ui::SafeCall([&] { F_Contrato->b_Localiza->Click(); });
    }
    ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(p.contrato)}))
        << "contract " << p.contrato << " not listed";
    Caminha(p.passos, 0, *F_Contrato);
  }
  // Each lookup of the contract window, on a contract of each type and a new one (left without a
  // choice).
  std::vector<Linhas> consultas;
  for (const char* b : {"b_tipo", "b_fornecedor", "b_cliente", "b_indice", "b_conta_contabil", "b_banco", "b_conta_corrente",
                        "BtnBuscaProdutoFinanceiro"})
    consultas.push_back({nullptr, b, "F_PesquisaGlobal*", {}});
  for (const auto& [empresa, contrato] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{1, 3}, std::pair{1, 4}, std::pair{1, 5}}) {
    SCOPED_TRACE(contrato);
    if (F_Contrato->DBLookupComboBox1->KeyValue().toInt() != empresa) {
      F_Contrato->DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
      ui::SafeCall([&] { F_Contrato->b_Localiza->Click(); });
    }
    ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(contrato)}));
    AbreEPercorre("F_Contrato_Detalhe", [&] { ui::SafeCall([&] { F_Contrato->B_Altera->Click(); }); },
                  [&](ui::TForm& f) { AbreLinhas(f, consultas); });
  }
  // The type and the parties are chosen on a new contract only: one of no type yet, one for a client
  // and one of working capital (the type typed in and left).
  for (int tipo : {0, 2, 4})
    AbreEPercorre("F_Contrato_Detalhe", [&] { ui::SafeCall([&] { F_Contrato->B_Novo->Click(); }); }, [&](ui::TForm& f) {
      if (tipo) {
        F_Contrato_Detalhe->DBEdit1->SetFocus();
        F_Contrato->Q_Contrato->FieldByName(QStringLiteral("ID_TIPO_CONTRATO")).SetAsInteger(tipo);
        ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit1->OnExit(F_Contrato_Detalhe->DBEdit1); });
      }
      if (tipo == 4) {   // the account and product lookups ask for the date, bank and account first
        F_Contrato->Q_Contrato->FieldByName(QStringLiteral("DATA")).SetAsDateTime(rtl::Date());
        F_Contrato->Q_Contrato->FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")).SetAsInteger(237);
        ui::SafeCall([&] { F_Contrato_Detalhe->edtBanco->OnExit(F_Contrato_Detalhe->edtBanco); });
        F_Contrato->Q_Contrato->FieldByName(QStringLiteral("CAPITAL_NUMERO_CONTA")).SetAsString(QStringLiteral("12345"));
        ui::SafeCall([&] { F_Contrato_Detalhe->edtContaCorrente->OnExit(F_Contrato_Detalhe->edtContaCorrente); });
      }
      QStringList vistas;
      PercorreAbas(f, vistas);
      AbreLinhas(f, consultas);
    });
  for (const Linhas& l : consultas) EXPECT_GT(l.abertas, 0) << l.botao << " never opened " << l.janela;
  Ferramentas(*F_Contrato);
  Fecha(*F_Contrato);
  EXPECT_GE(abas.size(), 40);
}

// Every demo title receivable, opened in the title window as the other windows open it (through the
// list, not shown), with the first instruction and comment of each opened in their windows, an
// instruction's remark, a slip's justification, and the add and slip windows.
TEST_P(Percorre, EveryTitleReceivable) {
  db::TQuery chaves;
  chaves.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA FROM KOLVA_FIN.TITULO_RECEBER ORDER BY 1"));
  chaves.Open();
  std::vector<Linhas> linhas = {
      {"TabSheet5", "b_mod_Instrucao", "F_Titulo_Receber_Novo_Detalhe_Instrucao",
       [] { return TemLinhas(F_Titulo_Receber_Novo_Detalhe->Q_Instrucao); }},
      {"TabSheet6", "b_Mod_Comentario", "F_Acompanhamento_Titulo_Receber",
       [] { return TemLinhas(F_Titulo_Receber_Novo_Detalhe->Q_Comentario); }},
      {"TabSheet5", "b_add_instrucao", "F_Titulo_Receber_Novo_Detalhe_Instrucao", {}},
      {"TabSheet6", "b_add_adiciona", "F_Acompanhamento_Titulo_Receber", {}},
      // A slip is issued only for an account homologated for the title's collection species, and
      // never once something was received.
      {"TabBoleto", "btnNovoBoleto", "F_Titulo_Receber_Novo_Detalhe_Boleto",
       [] {
         db::TQuery q;
         q.SQL.SetText(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.HOMOLOGACAO_BOLETO H "
                                      "WHERE T.SEQUENCIAL_TITULO_RECEBER = :CHAVE AND H.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA "
                                      "AND H.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE AND H.HOMOLOGADO = 1"));
         q.ParamByName(QStringLiteral("CHAVE")).SetValue(F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldValue(QStringLiteral("CHAVE")));
         q.Open();
         return q.Fields(0).AsInteger() > 0 && !TemLinhas(F_Titulo_Receber_Novo_Detalhe->Q_Baixa);
       }},
  };
  // A slip's justification, opened from its cell (title 1000's slip, given one here, and a time of day
  // to its creation, which its column shows).
  Executa(QString::fromUtf8("UPDATE KOLVA_FIN.TITULO_RECEBER_BOLETO SET JUSTIFICATIVA = 'Vencimento prorrogado a pedido do "
                            "cliente; multa e juros mantidos.', DATA_CRIACAO = TRUNC(DATA_CRIACAO) + 14.5 / 24 "
                            "WHERE ID_TITULO_RECEBER_BOLETO = 1"));
  int justificativas = 0;
  auto justificativa = [&](ui::TForm& f) {
    auto& t = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
    if (!TemLinhas(t.qryTituloReceberBoleto) ||
        t.qryTituloReceberBoleto->FieldByName(QStringLiteral("JUSTIFICATIVA")).AsString().trimmed().isEmpty())
      return;
    Seleciona(f, "TabBoleto");
    for (int i = 0; i < t.grdBoleto->VisibleColumnCount(); ++i)
      if (t.grdBoleto->VisibleColumn(i)->FieldName == QLatin1String("DATA_CRIACAO"))
        EXPECT_TRUE(t.grdBoleto->CellText(0, i).endsWith(QStringLiteral("14:30:00"))) << "the slip's creation shows "
                                                                                        << t.grdBoleto->CellText(0, i).toStdString();
    if (AbreEPercorre("F_Justificativa_Boleto", [&] { ui::SafeCall([&] { t.MostraJustificativaBoleto(); }); })) ++justificativas;
  };
  // An instruction's remark, opened by a double click on its row.
  int observacoes = 0;
  auto observacao = [&](ui::TForm& f) {
    auto& t = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
    if (!TemLinhas(t.Q_Instrucao) || t.Q_Instrucao->FieldByName(QStringLiteral("OBSERVACAO")).AsString().trimmed().isEmpty()) return;
    Seleciona(f, "TabSheet5");
    if (AbreEPercorre("F_Titulo_Receber_Novo_Observacao_Instrucao", [&] { ui::SafeCall([&] { t.DBGrid2DblCick(t.DBGrid2); }); }))
      ++observacoes;
  };
  int titulos = 0;
  for (; !chaves.Eof(); chaves.Next()) {
    const int chave = chaves.Fields(0).AsInteger();
    SCOPED_TRACE(chave);
    TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(nullptr);
    ui::SafeCall([&] { lista->AbreTitulo(chaves.Fields(1).AsFloat(), chave); });
    if (lista->Q_Titulo_Receber->IsEmpty()) {
      ADD_FAILURE() << "title receivable " << chave << " is not found by its list";
    } else if (AbreEPercorre("F_Titulo_Receber_Novo_Detalhe", [&] { ui::SafeCall([&] { lista->B_Altera->Click(); }); },
                             [&](ui::TForm& f) {
                               observacao(f);
                               justificativa(f);
                               AbreLinhas(f, linhas);
                             })) {
      ++titulos;
    }
    ui::FreeAndNil(F_Titulo_Receber_Novo);
  }
  // A new title, left without saving.
  TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(nullptr);
  ui::SafeCall([&] { lista->AbreTitulo(1, 0); });
  AbreEPercorre("F_Titulo_Receber_Novo_Detalhe", [&] { ui::SafeCall([&] { lista->B_Novo->Click(); }); });
  ui::FreeAndNil(F_Titulo_Receber_Novo);
  EXPECT_GE(titulos, 20);
  EXPECT_GT(observacoes, 0) << "no instruction's remark opened";
  EXPECT_GT(justificativas, 0) << "no slip's justification opened";
  for (const Linhas& l : linhas) EXPECT_GT(l.abertas, 0) << l.botao << " never opened " << l.janela;
}

// The two title lists shown as a user opens them: their own search, their tabs, the first title
// opened in its window, a title's slip problems, their filter builder and listing.
TEST_P(Percorre, TheTitleListsShown) {
  TF_Titulo_Receber_Novo* receber = CriaListaTituloReceber(nullptr);
  ui::SafeCall([&] { receber->Show(); });
  ui::SafeCall([&] { receber->B_Pesquisa->Click(); });
  QStringList vistas;
  PercorreAbas(*receber, vistas);
  EXPECT_FALSE(receber->Q_Titulo_Receber->IsEmpty()) << "the titles receivable list shows nothing";
  if (!receber->Q_Titulo_Receber->IsEmpty())
    AbreEPercorre("F_Titulo_Receber_Novo_Detalhe", [&] { ui::SafeCall([&] { receber->B_Altera->Click(); }); });
  // The problems of title 1009's refused slip, behind the button of its "Gerado" cell.
  {
    ui::TDBGrid* g = receber->grd_TituloReceber;
    int linha = -1, coluna = -1;
    for (int i = 0; i < g->RowCount(); ++i)
      if (g->RowValue(i, QStringLiteral("CHAVE")).toInt() == 1009) linha = i;
    for (int i = 0; i < g->VisibleColumnCount(); ++i)
      if (g->VisibleColumn(i)->FieldName == QStringLiteral("GERADO")) coluna = i;
    ASSERT_GE(linha, 0) << "title 1009 is not listed";
    ASSERT_GE(coluna, 0);
    ASSERT_TRUE(g->CellButtonShown(linha, coluna));
    const QPoint ponto = g->CellButtonRect(linha, coluna).center();
    AbreEPercorre("F_Titulo_Receber_Inconsistencias", [&] { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto); });
  }
  Ferramentas(*receber);
  Fecha(*receber);
  ui::FreeAndNil(F_Titulo_Receber_Novo);

  ui::Application().CreateForm(F_Titulo_Pagar);
  ui::SafeCall([&] { F_Titulo_Pagar->Show(); });
  ui::SafeCall([&] { F_Titulo_Pagar->B_Pesquisa->Click(); });
  PercorreAbas(*F_Titulo_Pagar, vistas);
  EXPECT_FALSE(F_Titulo_Pagar->Q_TituloPagar->IsEmpty()) << "the titles payable list shows nothing";
  if (!F_Titulo_Pagar->Q_TituloPagar->IsEmpty())
    AbreEPercorre("F_Titulo_Pagar_Detalhe", [&] { ui::SafeCall([&] { F_Titulo_Pagar->B_Altera->Click(); }); });
  Ferramentas(*F_Titulo_Pagar);
  // The payment receipt of a settled title marked in the grid, in each layout (A, the demo's, prints
  // one receipt a title); the layouts of a payment day first ask for the day, in a dialog left.
  ui::SafeCall([&] { F_Titulo_Pagar->AbreTitulo(2003); });
  if (F_Titulo_Pagar->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {rtl::Variant(2003)})) {
    F_Titulo_Pagar->DBGrid1->SetCurrentRowSelected(true);
    for (const char* layout : {"LAYOUT_A", "LAYOUT_B", "LAYOUT_E", "LAYOUT_F", "LAYOUT_C"}) {
      SCOPED_TRACE(layout);
      Executa(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET IMPRIME_RECIBO_PAGAR = '%1'").arg(QLatin1String(layout)));
      if (const auto recibo = Botao(*F_Titulo_Pagar, "B_Recibo"))
        AbreEPercorre(QLatin1String(layout) == QLatin1String("LAYOUT_C") ? "F_Titulo_Pagar_DataPagamento" : "F_Preview", recibo);
    }
  } else {
    ADD_FAILURE() << "the settled title 2003 is not found";
  }
  Fecha(*F_Titulo_Pagar);
  if (ui::Application().MainForm() == F_Titulo_Pagar) ui::Application().SetMainForm(nullptr);
  ui::FreeAndNil(F_Titulo_Pagar);
}

// The settlement window as the return wizard opens it for the client's titles, outside a return: each
// search criterion's entries, an open title found by its key and opened in the title window, then the
// settled entries of the demo receipts' period, the first that has receipt rows in the receipt row
// window, and the promissory notes of a conversion entry.
TEST_P(Percorre, TheSettlementWindow) {
  F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(&ui::Application());
  TF_Recebimento_Titulo& w = *F_Recebimento_Titulo;
  ui::SafeCall([&] { w.Show(); });
  QStringList vistas;
  PercorreAbas(w, vistas);
  ui::SafeCall([&] { w.PageControl1->SetActivePage(w.TS_Pendentes); });
  // Each search criterion shows its own entries (the client's code with its picker and the month, the
  // period's dates...); the client's picker opens its lookup.
  for (int i = 0; i < w.ComboBox1->Items().size(); ++i) {
    SCOPED_TRACE(w.ComboBox1->Items().at(i).toStdString());
    w.ComboBox1->SetItemIndex(i);
    VerificaLeiaute(&w);
    if (i == 2)
      if (const auto cliente = Botao(w, "b_cliente")) AbreEPercorre("F_PesquisaGlobal*", cliente);
  }
  w.ComboBox1->SetItemIndex(0);
  w.Edit1->SetText(QStringLiteral("1000"));
  ui::SafeCall([&] { w.Edit1Exit(w.Edit1); });
  ASSERT_FALSE(w.Q_Titulo_Aberto->IsEmpty()) << "title 1000 is not found";
  if (const auto detalhes = Botao(w, "b_detalhes")) AbreEPercorre("F_Titulo_Receber_Novo_Detalhe", detalhes);
  ui::SafeCall([&] { w.PageControl1->SetActivePage(w.TS_Liquidados); });
  w.DataInicialLiq->SetDate(rtl::Date() - 400);
  w.DataFinalLiq->SetDate(rtl::Date());
  if (const auto pesquisa = Botao(w, "b_pesquisa_liq")) pesquisa();
  EXPECT_FALSE(w.Q_Baixa->IsEmpty()) << "no settled entry of the demo receipts";
  // The first entry of a kind whose rows can be opened (a conversion entry has none).
  bool aberta = false;
  for (w.Q_Baixa->First(); !aberta && !w.Q_Baixa->Eof(); w.Q_Baixa->Next())
    if (w.b_modifica_liq->isEnabled())
      aberta = AbreEPercorre("F_Recebimento_Titulo_Banco_Detalhe", [&] { ui::SafeCall([&] { w.b_modifica_liq->Click(); }); });
  EXPECT_TRUE(aberta) << "no settled entry opens in the receipt row window";
  // A conversion entry's promissory notes, printed from the bar.
  bool notas = false;
  for (w.Q_Baixa->First(); !notas && !w.Q_Baixa->Eof(); w.Q_Baixa->Next())
    if (w.EntradaAtual() == TF_Recebimento_Titulo::TEntrada::Conversao && w.b_imprime->isVisibleTo(&w))
      notas = AbreEPercorre("F_Preview", [&] { ui::SafeCall([&] { w.b_imprime->Click(); }); });
  EXPECT_TRUE(notas) << "no conversion entry prints its promissory notes";
  Fecha(w);
  ui::FreeAndNil(F_Recebimento_Titulo);
}

// The bank register as the payment modality window opens it: every demo bank in the bank window, with
// each cheque position dialog, the first slip field layout with its first field, the copy of that
// layout to another bank, and the first statement mapping.
TEST_P(Percorre, EveryBank) {
  std::vector<Linhas> campos = {
      {nullptr, "b_modifica", "F_Config_Boleto", [] { return TemLinhas(F_Banco_Detalhe->F_TipoCodBar->Q_Config_Boleto); }},
  };
  std::vector<Linhas> linhas = {
      {"TS_Cheque", "b_valor", "F_Detalhe_Banco_Cheque_Valores", {}},
      {"TS_Cheque", "b_extenso1", "F_Detalhe_Banco_Cheque_Extenso", {}},
      {"TS_Cheque", "b_extenso2", "F_Detalhe_Banco_Cheque_Extenso2", {}},
      {"TS_Cheque", "b_nominal", "F_Detalhe_Banco_Cheque_Nominal", {}},
      {"TS_Cheque", "b_data", "F_Detalhe_Banco_Cheque_Data", {}},
      {"TS_Cheque", "b_ano", "F_Detalhe_Banco_Cheque_Ano", {}},
      {"TS_Cheque", "b_vencimento", "F_Detalhe_Banco_Cheque_Vencimento", {}},
      {"TS_TipoCodBar", "b_modifica_tipo", "F_TipoCodBar", [] { return TemLinhas(F_Banco_Detalhe->Q_TipoCodBar); },
       [&](ui::TForm& f) { AbreLinhas(f, campos); }},
      {"TS_TipoCodBar", "b_copia_tipo", "F_Copia_Config_Boleto", [] { return TemLinhas(F_Banco_Detalhe->Q_TipoCodBar); }},
      {"TS_Extrato", "b_modifica_extrato", "F_Banco_Detalhe_Extrato_Bancario",
       [] { return TemLinhas(F_Banco_Detalhe->Q_HistConcBanco); }},
  };
  TF_Banco* lista = ui::Create<TF_Banco>(&ui::Application());
  int bancos = 0;
  AbreEPercorre("F_Banco", [&] { ui::SafeCall([&] { lista->ShowModal(); }); }, [&](ui::TForm&) {
    std::vector<rtl::Variant> codigos;
    for (lista->Q_Banco->First(); !lista->Q_Banco->Eof(); lista->Q_Banco->Next())
      codigos.push_back(lista->Q_Banco->FieldValue(QStringLiteral("CODIGO_BANCO")));
    for (const rtl::Variant& codigo : codigos) {
      SCOPED_TRACE(codigo.toString().toStdString());
      ASSERT_TRUE(lista->Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), {codigo}));
      if (AbreEPercorre("F_Banco_Detalhe", [&] { ui::SafeCall([&] { lista->B_Altera->Click(); }); },
                        [&](ui::TForm& f) { AbreLinhas(f, linhas); }))
        ++bancos;
    }
  });
  ui::FreeAndNil(lista);
  EXPECT_GE(bancos, 6);
  for (const Linhas& l : linhas) EXPECT_GT(l.abertas, 0) << l.botao << " never opened " << l.janela;
  for (const Linhas& l : campos) EXPECT_GT(l.abertas, 0) << l.botao << " never opened " << l.janela;
}

// Every demo title payable in the editor, opened through the titles payable list, with the first
// modality row, cost line and attachment of each opened in their windows, the add and invoice
// windows and the payee lookup.
TEST_P(Percorre, EveryTitlePayable) {
  db::TQuery chaves;
  chaves.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR ORDER BY 1"));
  chaves.Open();
  std::vector<Linhas> linhas = {
      {"TabSheet2", "b_modifica", "F_Titulo_Pagar_Detalhe_Custo",
       [] { return TemLinhas(F_Titulo_Pagar_Detalhe->Q_Custo_Titulo_Pagar); }},
      {"TabSheet4", "SpeedButton2", "F_Titulo_Pagar_Detalhe_Modalidade",
       [] { return TemLinhas(F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade); }},
      {"tabAnexos", "B_ModificaAnexos", "F_Titulo_Pagar_Detalhe_Anexos",
       [] { return TemLinhas(F_Titulo_Pagar_Detalhe->Q_TituloPagarAnexos); }},
      {"TabSheet2", "b_adiciona", "F_Titulo_Pagar_Detalhe_Custo", {}},
      {"TabSheet3", "b_imprimir", "F_Preview", [] { return TemLinhas(F_Titulo_Pagar_Detalhe->Q_Baixa); }},
      {nullptr, "btnFavorecido", "F_PesquisaGlobal*", {}},
      {"TabSheet4", "SpeedButton1", "F_Titulo_Pagar_Detalhe_Modalidade", {}},
      {"TabSheet5", "b_add_ocorrencia", "F_Titulo_Pagar_Detalhe_Ocorrencia", {}},
      {"tabAnexos", "B_AdicionaAnexos", "F_Titulo_Pagar_Detalhe_Anexos", {}},
      {"TabSheet6", "SpeedButton6", "F_Titulo_Pagar_Vencimentos_Notas_Entrada",
       [] { return TemLinhas(F_Titulo_Pagar_Detalhe->Q_NotaEntrada); }},
      {"TabSheet6", "B_AnexosNotaEntrada", "F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada",
       [] { return TemLinhas(F_Titulo_Pagar_Detalhe->Q_NotaEntrada); }},
  };
  // An occurrence's note, opened by a click on its row's description.
  int notas = 0;
  auto nota = [&](ui::TForm& f) {
    auto& e = dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f);
    if (!TemLinhas(e.Q_HistoricoOcorrencia) ||
        e.Q_HistoricoOcorrencia->FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).AsString().trimmed().isEmpty())
      return;
    Seleciona(f, "TabSheet5");
    const QRect celula = e.DBGrid4->visualRect(e.DBGrid4->model()->index(0, 4));
    if (AbreEPercorre("F_Titulo_Pagar_Ocorrencia",
                      [&] { QTest::mouseClick(e.DBGrid4->viewport(), Qt::LeftButton, {}, celula.center()); }))
      ++notas;
  };
  ui::Application().CreateForm(F_Titulo_Pagar);
  int titulos = 0;
  for (; !chaves.Eof(); chaves.Next()) {
    const int chave = chaves.Fields(0).AsInteger();
    SCOPED_TRACE(chave);
    ui::SafeCall([&] { F_Titulo_Pagar->AbreTitulo(chave); });
    if (F_Titulo_Pagar->Q_TituloPagar->IsEmpty()) {
      ADD_FAILURE() << "title payable " << chave << " is not found by its list";
      continue;
    }
    if (AbreEPercorre("F_Titulo_Pagar_Detalhe", [&] { ui::SafeCall([&] { F_Titulo_Pagar->B_Altera->Click(); }); },
                      [&](ui::TForm& f) {
                        nota(f);
                        AbreLinhas(f, linhas);
                      }))
      ++titulos;
  }
  // A new title, left without saving.
  ui::SafeCall([&] { F_Titulo_Pagar->AbreTitulo(0, 1); });
  AbreEPercorre("F_Titulo_Pagar_Detalhe", [&] { ui::SafeCall([&] { F_Titulo_Pagar->B_Novo->Click(); }); });
  if (ui::Application().MainForm() == F_Titulo_Pagar) ui::Application().SetMainForm(nullptr);
  ui::FreeAndNil(F_Titulo_Pagar);
  EXPECT_GE(titulos, 20);
  EXPECT_GT(notas, 0) << "no occurrence's note opened";
  for (const Linhas& l : linhas) EXPECT_GT(l.abertas, 0) << l.botao << " never opened " << l.janela;
}

// A new payment modality row of the open contract title 9003 for each demo paying bank: the modality
// window lays out that bank's tabs, which are walked.
TEST_P(Percorre, TheModalityWindowOfEachPayingBank) {
  ui::Application().CreateForm(F_Titulo_Pagar);
  ui::SafeCall([&] { F_Titulo_Pagar->AbreTitulo(9003); });
  ASSERT_FALSE(F_Titulo_Pagar->Q_TituloPagar->IsEmpty());
  for (int banco : {1, 33, 237, 341, 756}) {
    SCOPED_TRACE(banco);
    QStringList vistas;
    AbreEPercorre("F_Titulo_Pagar_Detalhe", [&] { ui::SafeCall([&] { F_Titulo_Pagar->B_Altera->Click(); }); }, [&](ui::TForm& editor) {
      Seleciona(editor, "TabSheet4");
      if (const auto adiciona = Botao(editor, "SpeedButton1"))
        AbreEPercorre("F_Titulo_Pagar_Detalhe_Modalidade", adiciona, [&](ui::TForm& f) {
          auto& m = dynamic_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f);
          m.DBEdit2->SetFocus();
          m.MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).SetAsInteger(banco);
          ui::SafeCall([&] { m.DBEdit2->OnExit(m.DBEdit2); });
          PercorreAbas(f, vistas);
          Consultas(f);
        });
    });
    EXPECT_FALSE(vistas.isEmpty()) << "no tab of the bank's layout";
  }
  if (ui::Application().MainForm() == F_Titulo_Pagar) ui::Application().SetMainForm(nullptr);
  ui::FreeAndNil(F_Titulo_Pagar);
}

// In the instruction window, the protest instruction chosen for the titles listed.
void Protesto(ui::TForm& f) {
  auto& w = dynamic_cast<TF_Instrucao_Titulo&>(f);
  w.Edit_Instrucao->SetText(QStringLiteral("1"));
  ui::SafeCall([&] { w.Edit_InstrucaoExit(w.Edit_Instrucao); });
}

// The host's own windows: the two custody windows open on the demo batches and accounts, and the
// return window opens the return wizard for each kind of return (with the reason register and its
// first reason, and the instruction window where the wizard starts on it); each is left without
// running anything.
TEST_P(Percorre, FromTheHostsOwnWindows) {
  {
    TJanelaRemessaCustodia remessa(nullptr, [](TCustodiaHost* const* v) {
      GeraRemessaCustodiaBradesco(v);
      return true;
    });
    EXPECT_GT(remessa.lotes()->count(), 0) << "no custody batch to send";
    TJanelaRetornoCustodia retorno(nullptr, [](TCustodiaHost* const* v) {
      LeRetornoCustodiaBradesco(v);
      return true;
    });
    EXPECT_GT(retorno.contas()->count(), 0) << "no custody account";
  }
  struct Devolucao {
    int tipo, extensao;
    std::vector<Passo> passos;   // from the wizard on
  };
  const std::vector<Devolucao> devolucoes = {
      {0, 0, {{nullptr, "b_cadastro_motivo", "F_MotivoDevolucao"}, {nullptr, "B_Altera", "F_MotivoDevolucaoDetalhe"}}},
      {0, 1, {}}, {1, 0, {}}, {1, 1, {}}, {2, 0, {{nullptr, "B_Instrucao5", "F_Instrucao_Titulo"}, {nullptr, "b_adiciona", "F_Instrucao_Titulo_Detalhe", Protesto}}},
      {3, 0, {}}, {4, 0, {}}, {5, 0, {}}, {6, 0, {}}, {7, 0, {}}, {8, 0, {}},
  };
  for (const Devolucao& d : devolucoes) {
    SCOPED_TRACE(testing::Message() << "return type " << d.tipo << "/" << d.extensao);
    TF_DevolucaoMercadoria janela;
    janela.DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); });
    janela.edtPedido->setText(QStringLiteral("5001"));
    janela.btnCarregaPedido->click();
    ASSERT_EQ(janela.sequencial_pedido, 5001);
    // The window itself at its own size, its items in sight.
    janela.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(janela.gridItens->rowCount(), 0);
    if (&d == &devolucoes.front()) VerificaLeiaute(&janela);
    janela.AdrockRadioGroup1->button(d.tipo)->setChecked(true);
    janela.AdrockRadioGroup2->button(d.extensao)->setChecked(true);
    ASSERT_TRUE(janela.btnAssistente->isEnabled());
    bool abriu = false;
    Espera("F_DevolucaoMercadoriaAssistente", [&](ui::TForm& f) {
      abriu = true;
      VerificaLeiaute(&f);   // its pages are steps: each is reached by the wizard, not by a click on a tab
      Caminha(d.passos, 0, f);
      ui::SafeCall([&] { f.Close(); });
    });
    janela.btnAssistente->click();
    esperadas.pop_back();
    EXPECT_TRUE(abriu) << janela.situacao->text().toStdString();
    EXPECT_FALSE(janela.concluido);
  }
}

// The box transfer between the returned order 5001 and order 5002, as the return wizard fills it (both
// orders' boxes shown), left without moving any.
TEST_P(Percorre, TheBoxTransfer) {
  ui::Application().CreateForm(F_ExportacaoProdutosExpedidos);
  TF_ExportacaoProdutosExpedidos* f = F_ExportacaoProdutosExpedidos;
  f->executandoDevolucao = true;
  f->nedtPedOrigem->SetText(QStringLiteral("5001"));
  f->nedtPedDestino->SetText(QStringLiteral("5002"));
  ASSERT_TRUE(ui::SafeCall([&] {
    f->nedtPedOrigemExit(f);
    f->nedtPedDestinoExit(f);
    f->Edt_ItemOrigemExit(f);
    f->Edt_ItemDestinoExit(f);
  }));
  f->Show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GT(f->Q_Origem->RecordCount() + f->Q_Destino->RecordCount(), 0) << "no box on either side";
  ClicaTitulos(f, nullptr);
  VerificaLeiaute(f);
  f->Hide();
  ui::FreeAndNil(F_ExportacaoProdutosExpedidos);
}

// The complementary slip window of title 1002 (overdue, partly received), as the title window opens it:
// walked without a proposal, then with the title its proposal generated ("&Desfazer" shown) and that
// title's details.
TEST_P(Percorre, TheComplementarySlip) {
  CriaListaTituloReceber(nullptr);
  ui::SafeCall([] { F_Titulo_Receber_Novo->AbreTitulo(0, 1002); });
  F_Titulo_Receber_Novo->Janela().MainTable = F_Titulo_Receber_Novo->Q_Titulo_Receber;
  AbreEPercorre("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar",
                [] { ui::SafeCall([] { AbreJanelaBoletoComplementar(nullptr, QStringLiteral("C")); }); },
                [&](ui::TForm& f) {
                  auto& w = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar&>(f);
                  Responde(QString::fromUtf8("Conversão realizada com sucesso!"), ui::mrOk);
                  ui::SafeCall([&] { w.B_Gravar->Click(); });
                  VerificaLeiaute(&f);
                  if (const auto detalhes = Botao(f, "b_detalhe")) AbreEPercorre("F_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza", detalhes);
                });
  ui::FreeAndNil(F_Titulo_Receber_Novo);
}

// A re-invoicing (type 1, integral) of order 5001 from the host's return window, through the wizard's
// steps as a clerk takes them: the reason, the registration, the returned-order entry of the new order
// (walked empty, then keyed for client 1 with the returned items priced, and saved by a click where
// "&Grava" shows), and, as the billing method types the shipped quantities by hand, the manual
// shipped-quantity entry of the new order; the wizard is then left, which takes the return back.
TEST_P(Percorre, TheReturnedOrderEntry) {
  Executa(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_FATURAMENTO = 'METODO_E'"));
  TF_DevolucaoMercadoria janela;
  janela.DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); });
  janela.edtPedido->setText(QStringLiteral("5001"));
  janela.btnCarregaPedido->click();
  ASSERT_EQ(janela.sequencial_pedido, 5001);
  janela.AdrockRadioGroup1->button(1)->setChecked(true);
  janela.AdrockRadioGroup2->button(1)->setChecked(true);
  bool entrada = false, manual = false;
  Espera("F_DevolucaoMercadoriaAssistente", [&](ui::TForm& f) {
    auto& w = dynamic_cast<TF_DevolucaoMercadoriaAssistente&>(f);
    w.Edit_Motivo->SetText(QStringLiteral("2"));
    ui::SafeCall([&] { w.Edit_MotivoExit(w.Edit_Motivo); });
    ui::SafeCall([&] { w.Avancar[6]->Click(); });
    Responde(QStringLiteral("Confirma atualização do pedido?"), ui::mrYes);
    Responde(QStringLiteral("Processamento Concluído!"), ui::mrOk);
    ui::SafeCall([&] { w.B_GerarPedido->Click(); });
    ui::SafeCall([&] { w.Avancar[0]->Click(); });
    ASSERT_EQ(w.PaginaAtual(), 4);
    VerificaLeiaute(&f);
    Espera("F_DevolucaoDigitacaoPedido", [&](ui::TForm& g) {
      entrada = true;
      auto& e = dynamic_cast<TF_DevolucaoDigitacaoPedido&>(g);
      QStringList vistas;
      PercorreAbas(g, vistas);
      db::TDataSet& p = *e.MainTable;
      kolvatest::ChaveiaCabecalhoDoPedido(p);
      ui::SafeCall([&] { e.b_adiciona->Click(); });
      db::TQuery& itens = *e.Q_Item_Pedido;
      ASSERT_EQ(itens.RecordCount(), 2);
      for (const auto& [produto, valor] : {std::pair{1, 60.0}, std::pair{2, 45.0}}) {
        ASSERT_TRUE(itens.Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(produto)}));
        if (itens.State() == db::TDataSetState::dsBrowse) itens.Edit();
        itens.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(valor);
        itens.Post();
      }
      PercorreAbas(g, vistas);
      // The clerk clicks where "&Grava" shows: the control under that point is Grava itself.
      const QPoint ponto = e.B_Grava->mapTo(&g, e.B_Grava->rect().center());
      QWidget* alvo = g.childAt(ponto);
      ASSERT_EQ(alvo, e.B_Grava) << "under \"&Grava\" lies " << (alvo ? alvo->objectName().toStdString() : "nothing");
      QTest::mouseClick(alvo, Qt::LeftButton, {}, alvo->mapFrom(&g, ponto));
      EXPECT_FALSE(g.isVisible()) << "Grava left the entry open";
    });
    ui::SafeCall([&] { w.b_Pedido->Click(); });
    esperadas.pop_back();
    ASSERT_TRUE(entrada) << "the returned-order entry did not open";
    // Saved by Grava, the new order left with its packing list.
    {
      db::TQuery q;
      q.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"));
      q.ParamByName(QStringLiteral("P")).SetAsFloat(w.pedido);
      q.Open();
      ASSERT_FALSE(q.IsEmpty()) << "the new order was not saved";
      EXPECT_FALSE(q.Fields(0).IsNull()) << "the new order has no packing list";
    }
    ASSERT_TRUE(w.Avancar[4]->Enabled());
    ui::SafeCall([&] { w.Avancar[4]->Click(); });
    ASSERT_EQ(w.PaginaAtual(), 8);
    VerificaLeiaute(&f);
    manual = AbreEPercorre("F_DevolucaoExportacaoProdutosManual", [&] { ui::SafeCall([&] { w.b_ExpManual->Click(); }); },
                           [](ui::TForm& m) { EXPECT_GT(dynamic_cast<TF_DevolucaoExportacaoProdutosManual&>(m).DBGrid1->RowCount(), 0); });
    ui::SafeCall([&] { f.Close(); });
  });
  janela.btnAssistente->click();
  esperadas.pop_back();
  EXPECT_TRUE(entrada);
  EXPECT_TRUE(manual);
  EXPECT_FALSE(janela.concluido);
}

// The return details of title 1001 (order 5001), as the titles' windows open them, with the returned
// order it opens read-only.
TEST_P(Percorre, TheReturnDetails) {
  auto* v = ui::Create<TF_AprovacaoTituloPagarDetalhe>(&ui::Application());
  v->AbreParaTitulo(1001);
  std::vector<Linhas> linhas = {{nullptr, "b_imprime", "F_DevolucaoDigitacaoPedido", {}}};
  AbreEPercorre("F_AprovacaoTituloPagarDetalhe", [&] { ui::SafeCall([&] { v->ShowModal(); }); },
                [&](ui::TForm& f) { AbreLinhas(f, linhas); });
  ui::FreeAndNil(v);
  for (const Linhas& l : linhas) EXPECT_GT(l.abertas, 0) << l.botao << " never opened " << l.janela;
}

// Title 1000 settled through the bank, by cheque and by conversion from the settlement window: each
// receipt window with its detail window (the title's receipt row, a new cheque, a new title), left
// without receiving. The cheque is entered a second time with the cheque reader on, whose port (a
// pseudo-terminal) opens with the window; its "Configurar" opens the port's setup dialog, left.
TEST_P(Percorre, TheReceiptsByChequeAndByConversion) {
  PseudoTerminal leitor;
  ASSERT_TRUE(leitor.ok());
  for (const auto& [tipo, janela, botao, detalhe, comLeitor] :
       {std::tuple{1, "F_Recebimento_Titulo_Banco", "b_modifica", "F_Recebimento_Titulo_Banco_Detalhe", false},
        std::tuple{2, "F_Recebimento_Titulo_Cheque", "b_adiciona", "F_Recebimento_Titulo_Cheque_Detalhe", false},
        std::tuple{2, "F_Recebimento_Titulo_Cheque", "b_adiciona", "F_Recebimento_Titulo_Cheque_Detalhe", true},
        std::tuple{4, "F_Recebimento_Titulo_Conversao", "b_adiciona", "F_Recebimento_Titulo_Conversao_Detalhe", false}}) {
    SCOPED_TRACE(testing::Message() << janela << (comLeitor ? " with the cheque reader" : ""));
    bool configurou = false;
    if (comLeitor) {
      kolvatest::LeitorChequeNaPorta(leitor.slave());
    }
    F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(&ui::Application());
    TF_Recebimento_Titulo& w = *F_Recebimento_Titulo;
    ui::SafeCall([&] { w.Show(); });
    w.Edit1->SetText(QStringLiteral("1000"));
    ui::SafeCall([&] { w.Edit1Exit(w.Edit1); });
    ASSERT_FALSE(w.Q_Titulo_Aberto->IsEmpty()) << "title 1000 is not found";
    w.DBGrid1->SelectAll();
    w.Edit3->SetText(QString::number(tipo));
    ui::SafeCall([&] { w.Edit3Exit(w.Edit3); });
    std::function<void(ui::TForm&)> porta;
    if (comLeitor)
      porta = [&](ui::TForm& f) {
        auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
        EXPECT_TRUE(d.ComPort1->Connected()) << "the reader's port did not open";
        if (const auto configura = Botao(f, "B_Porta")) configurou = AbreEPercorre("F_ComSetup", configura);
        EXPECT_TRUE(d.ComPort1->Connected()) << "the reader's port did not open again";
      };
    std::vector<Linhas> linhas = {{nullptr, botao, detalhe, {}, porta}};
    AbreEPercorre(janela, [&] { ui::SafeCall([&] { w.b_baixarClick(w.b_baixar); }); }, [&](ui::TForm& f) { AbreLinhas(f, linhas); });
    EXPECT_GT(linhas[0].abertas, 0) << detalhe << " never opened";
    if (comLeitor) EXPECT_TRUE(configurou) << "the port's setup dialog never opened";
    Fecha(w);
    ui::FreeAndNil(F_Recebimento_Titulo);
    if (comLeitor) Executa(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET UTILIZA_LEITOR_CHEQUE = 0"));
  }
}

// The windows of the slips' e-mail and numbering and of a listing's export, opened as the windows that
// use them do: the e-mail composer for two clients with a slip attached, the our-number range message
// of an account whose range is used up, and the export dialog of a listing.
TEST_P(Percorre, TheMailNumberingAndExportWindows) {
  {
    auto* composer = ui::Create<TF_Notify>(&ui::Application());
    TListaEntidades entidades;
    for (int id : {10, 11}) {
      auto e = std::make_shared<TEntidade>();
      e->idEntidade = id;
      e->adicionarTag(QStringLiteral("<CLIENTE>"), QStringLiteral("CLIENTE %1").arg(id));
      entidades.emplace_back(QString::number(id), e);
    }
    composer->gerenciarNotificacoes(1, QStringLiteral("KOLVA_FIN.TITULO_RECEBER"), entidades, 1, true);
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("boleto_1000.pdf"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("%PDF-1.4\n");
    arquivo.close();
    TAnexo anexo;
    anexo.caminhoArquivo = caminho;
    anexo.nomeArquivo = QFileInfo(caminho).fileName();
    anexo.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
    composer->adicionarAnexo(anexo, 0);
    AbreEPercorre("F_Notify", [&] { ui::SafeCall([&] { composer->ShowModal(); }); });
    ui::FreeAndNil(composer);
  }
  Executa(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 2501 WHERE SEQUENCIAL_CONTA_CORRENTE = 1"));
  AbreEPercorre("F_MensagemNossoNumero", [] { VerificaFaixaNossoNumero(237, 1); });
  {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT NUMERO_TITULO, DATA_VENCIMENTO, VALOR FROM KOLVA_FIN.TITULO_RECEBER ORDER BY 1"));
    q.Open();
    rpt::TReport relatorio;
    relatorio.TitleBand()->AddLabel(QStringLiteral("Títulos a Receber"), 10, 10);
    auto* impressao = ui::Create<TF_Print_Form5>(&ui::Application());
    AbreEPercorre("F_RelatorioExportar", [&] { ui::SafeCall([&] { impressao->exportar_relatorio(&q, &relatorio, 0); }); });
    ui::FreeAndNil(impressao);
  }
}

// The instalment windows of a title payable (2950, with two cost lines) and of the demo title
// receivable 1000, each opened from its title's window as the windows that generate instalments do
// (the button, enabled on a new title, pressed on the saved one), and left without generating.
TEST_P(Percorre, TheInstalmentWindows) {
  kolvatest::TituloPagarParaParcelar();
  ui::Application().CreateForm(F_Titulo_Pagar);
  ui::SafeCall([&] { F_Titulo_Pagar->AbreTitulo(2950); });
  ASSERT_FALSE(F_Titulo_Pagar->Q_TituloPagar->IsEmpty());
  AbreEPercorre("F_Titulo_Pagar_Detalhe", [&] { ui::SafeCall([&] { F_Titulo_Pagar->B_Altera->Click(); }); }, [&](ui::TForm&) {
    AbreEPercorre("F_GerarParcelasContasPagar", [&] { ui::SafeCall([&] { F_Titulo_Pagar_Detalhe->b_parcela->Click(); }); });
  });
  if (ui::Application().MainForm() == F_Titulo_Pagar) ui::Application().SetMainForm(nullptr);
  ui::FreeAndNil(F_Titulo_Pagar);

  TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(nullptr);
  ui::SafeCall([&] { lista->AbreTitulo(0, 1000); });
  ASSERT_FALSE(lista->Q_Titulo_Receber->IsEmpty());
  AbreEPercorre("F_Titulo_Receber_Novo_Detalhe", [&] { ui::SafeCall([&] { lista->B_Altera->Click(); }); }, [&](ui::TForm&) {
    AbreEPercorre("F_GerarParcelasContasReceber", [&] { ui::SafeCall([&] { F_Titulo_Receber_Novo_Detalhe->b_parcela->Click(); }); });
  });
  ui::FreeAndNil(F_Titulo_Receber_Novo);
}

// The homologation divergence report of title 1000, as the slip issuing prints it when the account's
// homologated slip differs: its header (bank, agency, account, collection species) and its rows.
TEST_P(Percorre, TheHomologationDivergenceReport) {
  Executa(QStringLiteral("INSERT INTO KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
                         "SEQUENCIAL_TITULO_RECEBER, USUARIO, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) "
                         "SELECT 1, 1, 1000, USER, 'Multa', '2', '5' FROM DUAL UNION ALL "
                         "SELECT 1, 1, 1000, USER, 'Carteira', '101', '102' FROM DUAL"));
  auto* relatorio = ui::Create<TF_Rel_DivergenciaHomologacao>(&ui::Application());
  AbreEPercorre("F_Preview", [&] { ui::SafeCall([&] { relatorio->Pr_ImprimeDivergenciaHomologacao(); }); });
  ui::FreeAndNil(relatorio);
}

// The error window as the exception handler shows it for a delete the database refused, left without
// its menu.
TEST_P(Percorre, TheErrorWindow) {
  auto* erro = ui::Create<TF_Erro>(&ui::Application());
  AbreEPercorre("F_Erro", [&] {
    erro->Translate(std::runtime_error("ORA-02292: integrity constraint (KOLVA_FIN.FK_TITULO_RECEBER_CLIENTE) violated - "
                                       "child record found"));
  });
  ui::FreeAndNil(erro);
}

// The accounting inconsistencies the error window lists for an on-line posting that failed (the
// posting leaves them pending in the session, through the accounting package). Its Imprime goes
// straight to the printer, so it is not pressed.
TEST_P(Percorre, TheAccountingInconsistencies) {
  const rtl::TDateTime hoje = rtl::Date();
  kolvatest::InconsistenciaPendente(hoje, QStringLiteral("TR-10"), QStringLiteral("NF"), QStringLiteral("000123"),
                                    QString::fromUtf8("Conta contábil não informada"));
  kolvatest::InconsistenciaPendente(hoje - 1, QStringLiteral("TR-11"), QStringLiteral("DP"), QStringLiteral("000124"),
                                    QString::fromUtf8("Histórico padrão não cadastrado para a transação do documento"));
  auto* erro = ui::Create<TF_Erro>(&ui::Application());
  AbreEPercorre(
      "F_ProcessarContabilizacaoInconsistencia",
      [&] { erro->Translate(rtl::EDatabaseError(QString::fromUtf8("ORA-20001: CTB_ONLINE: lançamento inconsistente"), 20001)); },
      [](ui::TForm& f) {
        EXPECT_EQ(dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(f).Q_Inconsistencia->RecordCount(), 2);
      });
  ui::FreeAndNil(erro);
}

INSTANTIATE_TEST_SUITE_P(Idiomas, Percorre, ::testing::Values(1, 2, 3));

}  // namespace
