// The window desk: a clerk's desk with the module's windows on one database (see janelas.h).
#include "tests/desks/janelas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/bridge.h"
#include "core/f_erro.h"
#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"
#include "erpdb/on_server.h"
#include "host/devolucao_janela.h"
#include "module/ligacoes_modulo.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/form.h"
#include "platform/ui/seams.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaomercadoriaassistente.h"
#include "tests/common/pedido_devolucao.h"

namespace desks {

namespace {

// What the desk answers for one command line.
void Answer(const QString& text) { std::cout << text.simplified().toStdString() << std::endl; }

bool ReadCommand(QString& cmd, QString& rest) {
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  const QString l = QString::fromStdString(line).trimmed();
  cmd = l.section(' ', 0, 0);
  rest = l.section(' ', 1);
  return true;
}

// The window being worked in: the dataset it edits, its save button, how it is left.
struct Window {
  ui::TForm* form = nullptr;
  db::TDataSet* data = nullptr;
  std::function<void()> save;    // the clerk's save (the window's button)
  std::function<void()> leave;   // closes it without saving
};

class Desk {
 public:
  explicit Desk(const QString& file) {
    if (db::pg::IsServerUri(file)) {
      uri_ = file;
    } else {
      handle_ = erpdb::Open(file);
      erpdb::SetUser(handle_, QStringLiteral("KOLVA"), 100);
    }
    LigaAreasDoModulo();
    core::bridge::Startup();
    if (handle_) {
      core::bridge::DBSync(handle_);
    } else {
      // the session rows, as the host writes them before it hands the server over
      qputenv("KOLVA_ROLE_PASSWORD", "mesa");   // the library's connect step asks for one
      {
        std::unique_ptr<db::Engine> mesa = db::OpenEngine(uri_);
        erpdb::WriteHostSessionRows(*mesa, QStringLiteral("1"), QStringLiteral("1"));
      }
      core::bridge::DBSyncServidor(uri_);
    }
    if (db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base")); base && handle_ == nullptr)
      erpdb::SetCompany(base->engine(), rtl::Variant(1));
    else if (handle_)
      erpdb::SetCompany(handle_, rtl::Variant(1));
    // what the windows show: the last message is the answer to a save; questions are answered No
    ui::Seams().MessageBox = [this](const ui::TMessageBox& b) {
      shown_ = b.PlainText();
      if (sim_ && (b.Buttons & ui::mbYes)) return ui::mrYes;
      if (b.Buttons & ui::mbNo) return ui::mrNo;
      return (b.Buttons & ui::mbOK) ? ui::mrOk : ui::mrCancel;
    };
    // an error goes to the library's error window (DBSync made it the application's handler), which
    // shows it as the clerk reads it
    ui::Seams().ModalRun = [this](ui::TForm& f) { work(f); };
  }
  ~Desk() {
    devolucao_.reset();   // the host's window goes before the library it lent its queries to
    core::bridge::LibExit();
    if (handle_) erpdb::Close(handle_);
  }

  int run() {
    Answer(QStringLiteral("pronto"));
    QString cmd, rest;
    while (ReadCommand(cmd, rest)) {
      if (cmd == QLatin1String("sai")) {
        Answer(QStringLiteral("ok"));
        return 0;
      }
      if (cmd == QLatin1String("abre")) {
        opened_ = false;
        shown_.clear();
        const bool ran = ui::SafeCall([&] { open(rest.section(' ', 0, 0), rest.section(' ', 1).toLongLong()); });
        if (!opened_) Answer(QStringLiteral("erro ") + (ran ? QStringLiteral("a janela não abriu ") + shown_ : shown_));
        continue;
      }
      Answer(QStringLiteral("erro comando fora de uma janela: ") + cmd);
    }
    return 0;
  }

 private:
  sqlite3* handle_ = nullptr;
  QString uri_;
  QString shown_;
  bool opened_ = false;
  Window w_;
  QString kind_;
  bool sim_ = false;   // questions answered Yes (the wizard's registration)
  std::unique_ptr<TF_DevolucaoMercadoria> devolucao_;

  // Opens the window of `kind` on the record `key` in editing; its modal run is the desk's work.
  void open(const QString& kind, long long key) {
    kind_ = kind;
    if (kind == QLatin1String("pagar") || kind == QLatin1String("modalidade")) {
      if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
      F_Titulo_Pagar->AbreTitulo(key);
      F_Titulo_Pagar->B_Altera->Click();
    } else if (kind == QLatin1String("receber")) {
      if (!F_Titulo_Receber_Novo) CriaListaTituloReceber(nullptr);
      F_Titulo_Receber_Novo->AbreTitulo(0, key);
      F_Titulo_Receber_Novo->B_Altera->Click();
    } else if (kind == QLatin1String("contrato")) {
      // the list searched again, as the clerk does to see the contract as it is now
      if (!F_Contrato) {
        ui::Application().CreateForm(F_Contrato);
        F_Contrato->Show();
      } else {
        F_Contrato->b_LocalizaClick(nullptr);
      }
      if (!F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(static_cast<int64_t>(key))}))
        throw rtl::Exception(QStringLiteral("contrato fora da lista"));
      F_Contrato->B_Altera->Click();
    } else if (kind == QLatin1String("devolucao")) {
      // the host's return window on the returned order, a re-invoicing of all of it; its wizard (a
      // held transaction of the library's connection, as the host asks for it) is the desk's work
      devolucao_ = std::make_unique<TF_DevolucaoMercadoria>();
      devolucao_->DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); },
                                   core::bridge::SeguraTransacao);
      devolucao_->edtPedido->setText(QString::number(key));
      devolucao_->btnCarregaPedido->click();
      devolucao_->AdrockRadioGroup1->button(1)->setChecked(true);
      devolucao_->AdrockRadioGroup2->button(1)->setChecked(true);
      devolucao_->btnAssistente->click();
      if (!opened_) shown_ = devolucao_->situacao->text();
    } else {
      throw rtl::Exception(QStringLiteral("janela desconhecida: ") + kind);
    }
  }

  // The return wizard: the reason, the registration and the new order, whose entry is opened keyed
  // for client 1 with the returned items priced; once the entry is closed the wizard waits for
  // "fecha", which leaves it (taking the whole return back).
  void wizard(ui::TForm& f) {
    auto& w = dynamic_cast<TF_DevolucaoMercadoriaAssistente&>(f);
    w.Edit_Motivo->SetText(QStringLiteral("2"));
    sim_ = true;
    const bool ran = ui::SafeCall([&] {
      w.Edit_MotivoExit(w.Edit_Motivo);
      w.Avancar[6]->Click();
      w.B_GerarPedido->Click();
      w.Avancar[0]->Click();
    });
    sim_ = false;
    if (!ran || w.PaginaAtual() != 4) {
      opened_ = true;   // answered here
      Answer(QStringLiteral("erro o assistente não chegou ao novo pedido: ") + shown_);
      ui::SafeCall([&] { f.Close(); });
      return;
    }
    kind_ = QStringLiteral("pedido");
    ui::SafeCall([&] { w.b_Pedido->Click(); });
    if (!opened_) {
      opened_ = true;   // answered here
      Answer(QStringLiteral("erro a digitação do pedido não abriu ") + shown_);
      ui::SafeCall([&] { f.Close(); });
      return;
    }
    QString cmd, rest;
    while (ReadCommand(cmd, rest)) {
      if (cmd == QLatin1String("fecha")) break;
      Answer(QStringLiteral("erro comando fora de uma janela: ") + cmd);
    }
    sim_ = true;
    ui::SafeCall([&] { f.Close(); });
    sim_ = false;
    Answer(QStringLiteral("ok"));
  }

  // The new order in the entry: its header keyed, the returned items added and priced.
  static void KeyOrder(TF_DevolucaoDigitacaoPedido& e) {
    db::TDataSet& p = *e.MainTable;
    kolvatest::ChaveiaCabecalhoDoPedido(p);
    e.b_adiciona->Click();
    db::TQuery& itens = *e.Q_Item_Pedido;
    for (const auto& [produto, valor] : {std::pair{1, 60.0}, std::pair{2, 45.0}}) {
      if (!itens.Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(produto)})) continue;
      if (itens.State() == db::TDataSetState::dsBrowse) itens.Edit();
      itens.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(valor);
      itens.Post();
    }
  }

  // A window opened modally: which record it edits and how it is saved and left.
  Window windowOf(ui::TForm& f) {
    Window w;
    w.form = &f;
    const QString name = f.objectName();
    if (name == QLatin1String("F_Titulo_Pagar_Detalhe")) w.data = F_Titulo_Pagar->Q_TituloPagar;
    else if (name == QLatin1String("F_Titulo_Pagar_Detalhe_Modalidade")) w.data = F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade;
    else if (name == QLatin1String("F_Titulo_Receber_Novo_Detalhe")) w.data = F_Titulo_Receber_Novo->Q_Titulo_Receber;
    else if (name == QLatin1String("F_Contrato_Detalhe")) w.data = F_Contrato->Q_Contrato;
    else if (name == QLatin1String("F_DevolucaoDigitacaoPedido")) w.data = dynamic_cast<TF_DevolucaoDigitacaoPedido&>(f).MainTable;
    // the window's own save button
    ui::TSpeedButton* grava = nullptr;
    for (auto* b : f.findChildren<ui::TSpeedButton*>())
      if (b->objectName() == QLatin1String("B_Grava") && b->window() == &f) grava = b;
    w.save = [grava] {
      if (!grava) throw rtl::Exception(QStringLiteral("a janela não tem botão de gravar"));
      grava->Click();
    };
    w.leave = [&f, data = w.data] {
      if (data && (data->State() == db::TDataSetState::dsEdit || data->State() == db::TDataSetState::dsInsert)) data->Cancel();
      f.Close();
    };
    return w;
  }

  // The clerk at the window: one command a line until the window is saved or left.
  void work(ui::TForm& f) {
    if (&f == F_Erro) {
      shown_ = F_Erro->Memo1->Text();
      f.AbortModal(ui::mrOk);
      return;
    }
    if (f.objectName() == QLatin1String("F_DevolucaoMercadoriaAssistente")) {
      wizard(f);
      return;
    }
    if (kind_ == QLatin1String("pedido") && f.objectName() == QLatin1String("F_DevolucaoDigitacaoPedido")) {
      kind_.clear();
      if (!ui::SafeCall([&] { KeyOrder(dynamic_cast<TF_DevolucaoDigitacaoPedido&>(f)); })) return;   // the wizard answers
    }
    Window w = windowOf(f);
    if (!w.data) {
      f.AbortModal(ui::mrCancel);
      return;
    }
    // the modality window of a title is reached from the title editor's modality tab
    if (kind_ == QLatin1String("modalidade") && f.objectName() == QLatin1String("F_Titulo_Pagar_Detalhe")) {
      kind_.clear();
      TF_Titulo_Pagar_Detalhe& e = *F_Titulo_Pagar_Detalhe;
      e.Q_Titulo_Modalidade->First();
      if (!ui::SafeCall([&] { e.SpeedButton2->Click(); }) && !opened_) Answer(QStringLiteral("erro ") + shown_);
      if (f.Visible()) w.leave();
      return;
    }
    opened_ = true;
    Answer(QStringLiteral("ok"));
    QString cmd, rest;
    while (ReadCommand(cmd, rest)) {
      shown_.clear();
      if (cmd == QLatin1String("campo")) {
        const QString field = rest.section(' ', 0, 0);
        const QString value = rest.section(' ', 1);
        // typed into the control that shows the field, else set on the record
        ui::TDBEdit* edit = nullptr;
        for (auto* e : f.findChildren<ui::TDBEdit*>())
          if (e->DataField().compare(field, Qt::CaseInsensitive) == 0 && e->isEnabled() && !e->ReadOnly()) edit = e;
        const bool ok = ui::SafeCall([&] {
          if (w.data->State() != db::TDataSetState::dsEdit && w.data->State() != db::TDataSetState::dsInsert) w.data->Edit();
          w.data->FieldByName(field).SetAsString(value);
          if (edit) edit->SetText(value);
        });
        Answer(ok ? QStringLiteral("ok") : QStringLiteral("erro ") + shown_);
      } else if (cmd == QLatin1String("valor")) {
        Answer(QStringLiteral("ok ") + w.data->FieldByName(rest).AsString());
      } else if (cmd == QLatin1String("grava")) {
        const bool ok = ui::SafeCall(w.save) && shown_.isEmpty();
        if (ok && !f.Visible()) {
          Answer(QStringLiteral("ok"));
          return;
        }
        Answer(QStringLiteral("erro ") + (shown_.isEmpty() ? QStringLiteral("a janela ficou aberta") : shown_));
      } else if (cmd == QLatin1String("estado")) {
        Answer(QStringLiteral("ok ") + (w.data->State() == db::TDataSetState::dsEdit     ? QStringLiteral("edit")
                                        : w.data->State() == db::TDataSetState::dsInsert ? QStringLiteral("insert")
                                                                                         : QStringLiteral("browse")));
      } else if (cmd == QLatin1String("fecha")) {
        ui::SafeCall(w.leave);
        Answer(QStringLiteral("ok"));
        return;
      } else {
        Answer(QStringLiteral("erro comando desconhecido: ") + cmd);
      }
    }
  }
};

}  // namespace

int RunWindowDesk(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "--desk" || std::string(argv[2]) != "janela") return -1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int n = 1;
  QApplication app(n, argv);
  try {
    Desk desk(QString::fromLocal8Bit(argv[3]));
    return desk.run();
  } catch (const rtl::Exception& e) {
    Answer(QStringLiteral("erro ") + e.message());
  } catch (const std::exception& e) {
    Answer(QStringLiteral("erro ") + QString::fromUtf8(e.what()));
  }
  return 1;
}

}  // namespace desks
