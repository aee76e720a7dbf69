// The small windows the host reaches, opened as the clerk opens them (each by its button, offscreen),
// on each engine: the contract window, the title windows of both sides on a few titles, the
// instalment generators, the host's custody and return windows, the return wizard and the
// instruction window it opens, the return details and the returned order's typing window.
// An opening is timed from the press to the window run modally (made, filled and shown), through
// the library's connection as the host hands it over (DBSync on the embedded database,
// DBSyncServidor on the server). For each window: its first opening on a fresh connection and the
// best of the repeats, by the wall clock (which holds the server's share), the desk's processor time
// and the server's processor time (when the server runs on this machine), and the round trips of an
// opening (ServerRequests) beside what that many round trips of the plainest statement cost on a
// bare libpq connection. Goal on the server: every opening under 0.2 s of wall time, first or
// repeated, in a few round trips; printed, not held as a timed test.
// Short form (CI): two openings of each window. KOLVA_BENCH_JANELA=TEXT opens only the windows whose
// label holds TEXT.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSpinBox>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <libpq-fe.h>

#include "bench/common/base_erp.h"
#include "bench/common/curto.h"
#include "bench/common/relogio.h"
#include "bench/common/servidor.h"
#include "bench/common/sql.h"
#include "contracts/u_contrato.h"
#include "core/bridge.h"
#include "core/datamodule.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"
#include "erpdb/on_server.h"
#include "host/custodia_janelas.h"
#include "host/devolucao_janela.h"
#include "module/ligacoes_modulo.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/engine.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/seams.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "returns/u_aprovacaotitulopagardetalhe.h"
#include "returns/u_devolucaomercadoriaassistente.h"
#include "tests/common/linhas_erp.h"
#include "tests/common/pg_test_db.h"

namespace {

struct Abertura {
  double parede = -1, processador = 0, servidor = -1;
  unsigned long long idas = 0;
};

// The connection the library works on, and the opening being timed.
class Bancada {
 public:
  explicit Bancada(Motor m) : motor(m) {}

  Motor motor;
  QString uri;                 // on the server: the desk's database
  sqlite3* handle = nullptr;   // on the embedded engine
  int erros = 0;

  unsigned long long Idas() { return db::pg::ServerRequests(DataModule_Library->Database1.engine()); }

  // A new connection of the library, as when the host hands it over again.
  void Reconecta() {
    if (motor == Motor::Servidor) core::bridge::DBSyncServidor(uri);
    else core::bridge::DBSync(handle);
    ui::Application().OnException = [this](const std::exception& e) {
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      std::fprintf(stderr, "error: %s\n", (re ? re->message() : QString::fromUtf8(e.what())).toLocal8Bit().constData());
      ++erros;
    };
  }

  // Times `press` until the window `janela` runs modally (or, with janela empty, until press returns).
  void Cronometra(const QString& janela, const std::function<void()>& press) {
    alvo_ = janela;
    medida_ = {};
    idas0_ = Idas();
    servidor0_ = motor == Motor::Servidor ? ProcessadorServidor() : -1;
    relogio_ = std::make_unique<Relogio>();
    ui::SafeCall(press);
    if (janela.isEmpty()) Registra();
    relogio_.reset();
  }

  // What is done in the window `janela` when it runs (an outer window whose button opens the one timed).
  void Dentro(const QString& janela, std::function<void(ui::TForm&)> fn) { dentro_.push_back({janela, std::move(fn)}); }

  // One opening: `abre` brings the window up through Cronometra; the opening measured.
  Abertura Abre(const QString& janela, const std::function<void()>& abre) {
    alvoFinal_ = janela;
    medida_ = {};
    ultima_ = {};
    ui::SafeCall(abre);
    dentro_.clear();
    if (ultima_.parede < 0) {
      std::fprintf(stderr, "error: %s did not open\n", janela.toLocal8Bit().constData());
      ++erros;
    }
    return ultima_;
  }

  // The window system's hooks: the modal run of the window timed ends its clock; every window is
  // then left (Exit, else closed), a question on leaving answered No (or Cancel); any other box is an
  // error.
  void Instala() {
    ui::TSeams& s = ui::Seams();
    s.ModalRun = [this](ui::TForm& f) {
      if (relogio_ && f.objectName() == alvo_ && medida_.parede < 0) Registra();
      else
        for (auto& d : dentro_)
          if (d.janela == f.objectName() && !d.feito) {
            d.feito = true;
            d.fn(f);
            break;
          }
      Fecha(f);
    };
    s.MessageBox = [this](const ui::TMessageBox& b) {
      if (b.Buttons & ui::mbNo) return ui::mrNo;
      if (b.Buttons & ui::mbCancel) return ui::mrCancel;
      std::fprintf(stderr, "error: a box came: %s\n", b.PlainText().toLocal8Bit().constData());
      ++erros;
      return ui::mrOk;
    };
    s.PrintDialog = [](ui::TPrintDialog&) { return false; };
    s.Unexpected = [this](const QString& m) {
      std::fprintf(stderr, "error: %s\n", m.toLocal8Bit().constData());
      ++erros;
    };
  }

 private:
  struct Passo {
    QString janela;
    std::function<void(ui::TForm&)> fn;
    bool feito = false;
  };
  void Registra() {
    medida_.parede = relogio_->Parede();
    medida_.processador = relogio_->Processador();
    medida_.idas = Idas() - idas0_;
    if (servidor0_ >= 0) medida_.servidor = ProcessadorServidor() - servidor0_;
    if (alvo_ == alvoFinal_ || alvo_.isEmpty()) ultima_ = medida_;
  }
  static void Fecha(ui::TForm& f) {
    auto* sair = f.findChild<ui::TSpeedButton*>(QStringLiteral("B_Sair"));
    if (sair && sair->isEnabled() && sair->isVisibleTo(&f)) ui::SafeCall([&] { sair->Click(); });
    if (f.isVisible()) ui::SafeCall([&] { f.Close(); });
    if (f.isVisible()) f.SetModalResult(ui::mrCancel);
  }

  QString alvo_, alvoFinal_;
  std::unique_ptr<Relogio> relogio_;
  unsigned long long idas0_ = 0;
  double servidor0_ = -1;
  Abertura medida_, ultima_;
  std::vector<Passo> dentro_;
};

// A window of the benchmark: its name as printed, the window timed and how it is brought up.
struct Janela {
  const char* rotulo;
  QString janela;
  std::function<void(Bancada&)> abre;
};

void LiberaListaPagar() {
  if (ui::Application().MainForm() == F_Titulo_Pagar) ui::Application().SetMainForm(nullptr);
  ui::FreeAndNil(F_Titulo_Pagar);
}

// The title payable window on `chave`, from the titles payable list.
Janela TituloPagar(const char* rotulo, int chave) {
  return {rotulo, QStringLiteral("F_Titulo_Pagar_Detalhe"), [chave](Bancada& b) {
            ui::Application().CreateForm(F_Titulo_Pagar);
            F_Titulo_Pagar->AbreTitulo(chave);
            b.Cronometra(QStringLiteral("F_Titulo_Pagar_Detalhe"), [] { F_Titulo_Pagar->B_Altera->Click(); });
            LiberaListaPagar();
          }};
}

// The title receivable window on `chave`, from the titles receivable list.
Janela TituloReceber(const char* rotulo, int empresa, int chave) {
  return {rotulo, QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [empresa, chave](Bancada& b) {
            TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(nullptr);
            lista->AbreTitulo(empresa, chave);
            b.Cronometra(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [lista] { lista->B_Altera->Click(); });
            ui::FreeAndNil(F_Titulo_Receber_Novo);
          }};
}

// The host's return window on order 5001, for a return of `tipo` (whole), with `fn` run on it.
void NaDevolucao(int tipo, const std::function<void(TF_DevolucaoMercadoria&)>& fn) {
  TF_DevolucaoMercadoria janela;
  janela.DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); });
  janela.edtPedido->setText(QStringLiteral("5001"));
  janela.btnCarregaPedido->click();
  janela.AdrockRadioGroup1->button(tipo)->setChecked(true);
  janela.AdrockRadioGroup2->button(0)->setChecked(true);
  fn(janela);
}

std::vector<Janela> Janelas() {
  return {
      {"contract 1", QStringLiteral("F_Contrato_Detalhe"),
       [](Bancada& b) {
         ui::Application().CreateForm(F_Contrato);
         F_Contrato->Show();
         F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(1)});
         b.Cronometra(QStringLiteral("F_Contrato_Detalhe"), [] { F_Contrato->B_Altera->Click(); });
         if (ui::Application().MainForm() == F_Contrato) ui::Application().SetMainForm(nullptr);
         ui::FreeAndNil(F_Contrato);
       }},
      // From the list as the clerk has it (shown, searched): the first press also makes the editor.
      {"title payable 2000, first press in the list", QStringLiteral("F_Titulo_Pagar_Detalhe"),
       [](Bancada& b) {
         ui::Application().CreateForm(F_Titulo_Pagar);
         F_Titulo_Pagar->Show();
         F_Titulo_Pagar->B_Pesquisa->Click();
         if (F_Titulo_Pagar->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {rtl::Variant(2000)}))
           b.Cronometra(QStringLiteral("F_Titulo_Pagar_Detalhe"), [] { F_Titulo_Pagar->B_Altera->Click(); });
         F_Titulo_Pagar->Hide();
         LiberaListaPagar();
       }},
      TituloPagar("title payable 2000 (open)", 2000),
      TituloPagar("title payable 2002 (partly paid)", 2002),
      TituloPagar("title payable 2006 (dollars)", 2006),
      {"title payable, new", QStringLiteral("F_Titulo_Pagar_Detalhe"),
       [](Bancada& b) {
         ui::Application().CreateForm(F_Titulo_Pagar);
         F_Titulo_Pagar->AbreTitulo(0);
         b.Cronometra(QStringLiteral("F_Titulo_Pagar_Detalhe"), [] { F_Titulo_Pagar->B_Novo->Click(); });
         LiberaListaPagar();
       }},
      TituloReceber("title receivable 1000 (open)", 0, 1000),
      TituloReceber("title receivable 1002 (partly received)", 0, 1002),
      TituloReceber("title receivable 1020 (history)", 0, 1020),
      {"instalments of title payable 2950", QStringLiteral("F_GerarParcelasContasPagar"),
       [](Bancada& b) {
         ui::Application().CreateForm(F_Titulo_Pagar);
         F_Titulo_Pagar->AbreTitulo(2950);
         b.Dentro(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&b](ui::TForm&) {
           b.Cronometra(QStringLiteral("F_GerarParcelasContasPagar"), [] { F_Titulo_Pagar_Detalhe->b_parcela->Click(); });
         });
         F_Titulo_Pagar->B_Altera->Click();
         LiberaListaPagar();
       }},
      {"instalments of title receivable 1000", QStringLiteral("F_GerarParcelasContasReceber"),
       [](Bancada& b) {
         TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(nullptr);
         lista->AbreTitulo(0, 1000);
         b.Dentro(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&b](ui::TForm&) {
           b.Cronometra(QStringLiteral("F_GerarParcelasContasReceber"),
                        [] { F_Titulo_Receber_Novo_Detalhe->b_parcela->Click(); });
         });
         lista->B_Altera->Click();
         ui::FreeAndNil(F_Titulo_Receber_Novo);
       }},
      {"custody remittance (host)", QString(),
       [](Bancada& b) {
         std::unique_ptr<TJanelaRemessaCustodia> w;
         b.Cronometra(QString(), [&] { w = std::make_unique<TJanelaRemessaCustodia>(nullptr, [](TCustodiaHost* const*) { return true; }); });
       }},
      {"custody return (host)", QString(),
       [](Bancada& b) {
         std::unique_ptr<TJanelaRetornoCustodia> w;
         b.Cronometra(QString(), [&] { w = std::make_unique<TJanelaRetornoCustodia>(nullptr, [](TCustodiaHost* const*) { return true; }); });
       }},
      {"return window, order 5001 (host)", QString(),
       [](Bancada& b) {
         std::unique_ptr<TF_DevolucaoMercadoria> w;
         b.Cronometra(QString(), [&] {
           w = std::make_unique<TF_DevolucaoMercadoria>();
           w->edtPedido->setText(QStringLiteral("5001"));
           w->btnCarregaPedido->click();
         });
       }},
      {"return wizard, order 5001", QStringLiteral("F_DevolucaoMercadoriaAssistente"),
       [](Bancada& b) {
         NaDevolucao(0, [&](TF_DevolucaoMercadoria& j) {
           b.Cronometra(QStringLiteral("F_DevolucaoMercadoriaAssistente"), [&] { j.btnAssistente->click(); });
         });
       }},
      {"instructions of the return wizard", QStringLiteral("F_Instrucao_Titulo"),
       [](Bancada& b) {
         NaDevolucao(2, [&](TF_DevolucaoMercadoria& j) {
           b.Dentro(QStringLiteral("F_DevolucaoMercadoriaAssistente"), [&b](ui::TForm& f) {
             auto& w = dynamic_cast<TF_DevolucaoMercadoriaAssistente&>(f);
             b.Cronometra(QStringLiteral("F_Instrucao_Titulo"), [&] { w.B_Instrucao5->Click(); });
           });
           j.btnAssistente->click();
         });
       }},
      {"return details of title 1001", QStringLiteral("F_AprovacaoTituloPagarDetalhe"),
       [](Bancada& b) {
         auto* v = ui::Create<TF_AprovacaoTituloPagarDetalhe>(&ui::Application());
         b.Cronometra(QStringLiteral("F_AprovacaoTituloPagarDetalhe"), [&] {
           v->AbreParaTitulo(1001);
           v->ShowModal();
         });
         ui::FreeAndNil(v);
       }},
      {"returned order typing, title 1001", QStringLiteral("F_DevolucaoDigitacaoPedido"),
       [](Bancada& b) {
         auto* v = ui::Create<TF_AprovacaoTituloPagarDetalhe>(&ui::Application());
         v->AbreParaTitulo(1001);
         b.Dentro(QStringLiteral("F_AprovacaoTituloPagarDetalhe"), [&b](ui::TForm& f) {
           auto* botao = f.findChild<ui::TSpeedButton*>(QStringLiteral("b_imprime"));
           b.Cronometra(QStringLiteral("F_DevolucaoDigitacaoPedido"), [botao] { botao->Click(); });
         });
         v->ShowModal();
         ui::FreeAndNil(v);
       }},
  };
}

// The plainest round trip: "SELECT 1" on a bare libpq connection to the same database, best of 200.
double IdaCrua(const QString& uri) {
  PGconn* c = PQconnectdb(uri.toUtf8().constData());
  if (PQstatus(c) != CONNECTION_OK) {
    PQfinish(c);
    return -1;
  }
  double melhor = 1e9;
  for (int i = 0; i < Tamanho(200, 20); ++i) {
    QElapsedTimer t;
    t.start();
    PQclear(PQexec(c, "SELECT 1"));
    melhor = std::min(melhor, static_cast<double>(t.nsecsElapsed()) / 1e9);
  }
  PQfinish(c);
  return melhor;
}

bool Mede(Motor motor) {
  Bancada b(motor);
  std::unique_ptr<kolvatest::PgTestDatabase> modelo, copia;
  if (motor == Motor::Servidor) {
    // the ERP database built by the owner, worked on by a desk as the host hands it over
    modelo = std::make_unique<kolvatest::PgTestDatabase>(kolvatest::Dono::Erp);
    erpdb::OpenServer(modelo->ownerUri());
    copia = std::make_unique<kolvatest::PgTestDatabase>(modelo->name());
    b.uri = kolvatest::WithApplicationName(copia->uri(), QStringLiteral("kolva-bench-janelas"));
    std::unique_ptr<db::Engine> mesa = db::OpenEngine(b.uri);
    erpdb::WriteHostSessionRows(*mesa, QStringLiteral("1"), QStringLiteral("1"));
  } else {
    b.handle = erpdb::Open();
    erpdb::SetUser(b.handle, QStringLiteral("KOLVA"), 100);
    erpdb::WriteHostSessionRows(b.handle, QStringLiteral("1"), QStringLiteral("1"));
  }
  core::bridge::Startup();
  b.Instala();
  b.Reconecta();
  kolvatest::TituloPagarParaParcelar();  // for the payables instalment window
  const double crua = motor == Motor::Servidor ? IdaCrua(b.uri) : -1;

  std::printf("%s: each window's opening, from the press to the window shown (wall time, desk and server processor)\n",
              NomeMotor(motor));
  if (crua > 0) std::printf("  one round trip of the plainest statement (bare libpq): %.3f ms\n", crua * 1e3);
  std::printf("  %-40s %9s %9s %6s %9s %9s %9s %6s %10s\n", "window", "first ms", "server", "trips", "best ms", "desk",
              "server", "trips", "plain ms");
  bool ok = true;
  double pior = 0;
  const int rodadas = Tamanho(5, 2);
  const QString so = qEnvironmentVariable("KOLVA_BENCH_JANELA");
  for (const Janela& j : Janelas()) {
    if (!so.isEmpty() && !QString::fromUtf8(j.rotulo).contains(so)) continue;
    b.Reconecta();
    const int errosAntes = b.erros;
    Abertura primeira, melhor;
    for (int r = 0; r < rodadas; ++r) {
      const Abertura a = b.Abre(j.janela, [&] { j.abre(b); });
      if (r == 0) primeira = a;
      else if (melhor.parede < 0 || a.parede < melhor.parede) melhor = a;
    }
    ok = ok && b.erros == errosAntes && primeira.parede >= 0 && melhor.parede >= 0;
    auto ms = [](double s) { return s < 0 ? QByteArray("-") : QByteArray::number(s * 1e3, 'f', 1); };
    const bool perdida = motor == Motor::Servidor && (primeira.parede >= 0.2 || melhor.parede >= 0.2);
    pior = std::max({pior, primeira.parede, melhor.parede});
    std::printf("  %-40s %9s %9s %6llu %9s %9s %9s %6llu %10s%s\n", j.rotulo, ms(primeira.parede).constData(),
                ms(primeira.servidor).constData(), primeira.idas, ms(melhor.parede).constData(), ms(melhor.processador).constData(),
                ms(melhor.servidor).constData(), melhor.idas, ms(crua > 0 ? crua * melhor.idas : -1).constData(),
                MarcaAlvo(perdida));
  }
  if (motor == Motor::Servidor)
    std::printf("bench_windows on the server engine: slowest opening %.3f s (goal < 0.200 s wall, first or repeated)%s\n", pior,
                MarcaAlvo(pior >= 0.2));
  else
    std::printf("bench_windows on the embedded engine: slowest opening %.3f s\n", pior);
  std::printf("\n");
  core::bridge::LibExit();
  if (b.handle) erpdb::Close(b.handle);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("KOLVA_ROLE_PASSWORD", "bancada");   // the library's connect step asks for one
  QApplication app(argc, argv);
  LigaAreasDoModulo();
  bool ok = true;
  for (Motor m : Motores()) ok = Mede(m) && ok;
  return ok ? 0 : 1;
}
