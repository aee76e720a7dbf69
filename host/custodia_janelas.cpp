// The host's custody windows.
#include "host/custodia_janelas.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"

namespace {

// Asks Oracle for USER, the database user of the session. The result goes into the USUARIO columns
// of the batch and of the return, and is empty if the query gives no row.
QString UsuarioSessao() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT USER FROM DUAL"));
  q.Open();
  return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Builds a path field with a browse button and hands back two things: the edit as the result and
// the row layout through linha. The layout has no parent yet, so the caller must add it to its
// form. salvar picks the dialog: true for a file to be written, false for one that must exist.
QLineEdit* CampoArquivo(QWidget* parent, const QString& inicial, bool salvar, QHBoxLayout*& linha) {
  auto* edit = new QLineEdit(inicial, parent);
  auto* procura = new QPushButton(QStringLiteral("..."), parent);
  procura->setFixedWidth(32);
  QObject::connect(procura, &QPushButton::clicked, parent, [parent, edit, salvar] {
    const QString nome = salvar ? QFileDialog::getSaveFileName(parent, QString(), edit->text())
                                : QFileDialog::getOpenFileName(parent, QString(), edit->text());
    // A cancelled dialog returns an empty name, and the path already in the field is then kept.
    if (!nome.isEmpty()) edit->setText(nome);
  });
  linha = new QHBoxLayout;
  linha->addWidget(edit);
  linha->addWidget(procura);
  return edit;
}

// Runs the steps in a transaction of the host's "Data_Base"; false (rolled back) when a step
// failed or the export reported a failure. Errors of the host's own steps are shown in the label.
bool EmTransacao(QLabel* situacao, const std::function<bool()>& passos) {
  // A missing or closed database is reported in the label before any step runs, so the steps can
  // count on a connection.
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  if (base == nullptr || !base->Connected()) {
    situacao->setText(QStringLiteral("Sem conexão com o banco de dados."));
    return false;
  }
  bool ok = false;
  try {
    // A transaction that is already open is joined, but it is ended below all the same, unlike in
    // EmTransacaoCustodia, which leaves a caller's transaction open.
    if (!base->InTransaction()) base->StartTransaction();
    ok = passos();
  } catch (const std::exception& e) {
    // The message stays in the label; a step that merely returns false writes nothing here,
    // because the callback has shown its failure already.
    situacao->setText(QString::fromUtf8(e.what()));
    ok = false;
  }
  try {
    // Reached after success and after failure alike. InTransaction is tested again in case the
    // steps closed the transaction themselves.
    if (base->InTransaction()) ok ? base->Commit() : base->Rollback();
  } catch (const std::exception& e) {
    situacao->setText(QString::fromUtf8(e.what()));
    // A commit that fails counts as a failure of the whole run, so the window does not announce a
    // file or an import that the database refused.
    return false;
  }
  return ok;
}

}  // namespace

TJanelaRemessaCustodia::TJanelaRemessaCustodia(QWidget* parent, TExecutaCustodia executa)
    : QDialog(parent), executa_(std::move(executa)) {
  setObjectName(QStringLiteral("F_RemessaCustodia"));
  setWindowTitle(QStringLiteral("Remessa de Custódia de Cheques - Bradesco"));
  lotes_ = new QComboBox(this);
  QHBoxLayout* linhaArquivo = nullptr;
  // The suggested name carries day and month: on 5 March it is CB0503.REM in the user's home
  // directory. The user may type or browse to another path.
  const QString padrao = QDir::home().filePath(QStringLiteral("CB%1.REM").arg(QDate::currentDate().toString(QStringLiteral("ddMM"))));
  arquivo_ = CampoArquivo(this, padrao, true, linhaArquivo);
  situacao_ = new QLabel(this);
  situacao_->setWordWrap(true);
  auto* gerar = new QPushButton(QStringLiteral("&Gerar Arquivo"), this);
  auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
  connect(gerar, &QPushButton::clicked, this, [this] { Gera(); });
  connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Lote:"), lotes_);
  form->addRow(QStringLiteral("Arquivo:"), linhaArquivo);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(gerar);
  botoes->addWidget(fechar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(situacao_);
  layout->addLayout(botoes);
  resize(520, 160);
  // Runs last because it fills lotes_ and may write an error to situacao_, so both widgets must
  // exist.
  CarregaLotes();
}

// Rebuilds the list from the database. An entry reads like "12 - dd/mm/yyyy - 3 cheque(s)
// (enviado)", with the date left blank when it is null and the last part shown for state E. On an
// error the entries read so far remain and the message goes to the label.
void TJanelaRemessaCustodia::CarregaLotes() {
  lotes_->clear();
  try {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "SELECT L.ID_CUSTODIA_CHEQUE, L.DATA_CUSTODIA, L.SITUACAO,\n"
        "       (SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM I WHERE I.ID_CUSTODIA_CHEQUE = L.ID_CUSTODIA_CHEQUE) QTDE\n"
        "  FROM KOLVA_FIN.CUSTODIA_CHEQUE L ORDER BY L.ID_CUSTODIA_CHEQUE"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const QString texto = QStringLiteral("%1 - %2 - %3 cheque(s)%4")
                                .arg(q.Fields(0).AsString(),
                                     q.Fields(1).IsNull() ? QString() : rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q.Fields(1).AsDateTime()),
                                     q.Fields(3).AsString(),
                                     q.Fields(2).AsString() == QLatin1String("E") ? QStringLiteral(" (enviado)") : QString());
      // The key travels as the entry's data, so Gera never has to parse it out of the text.
      lotes_->addItem(texto, QVariant::fromValue<qlonglong>(q.Fields(0).AsInteger()));
    }
  } catch (const std::exception& e) {
    situacao_->setText(QString::fromUtf8(e.what()));
  }
}

bool TJanelaRemessaCustodia::Gera() {
  if (lotes_->currentIndex() < 0) {
    situacao_->setText(QStringLiteral("Nenhum lote de custódia."));
    return false;
  }
  const long long id = lotes_->currentData().toLongLong();
  dados_.arquivo = arquivo_->text();
  // The sent mark and the file are one unit: if the callback returns false or anything throws,
  // EmTransacao rolls back and the batch keeps its former state.
  const bool ok = EmTransacao(situacao_, [&] {
    dados_.Prepara(id, UsuarioSessao());
    return executa_(&janela_);
  });
  // Closed whatever the outcome, so no dataset goes on showing rows of a run that may have been
  // rolled back.
  dados_.lote.Close();
  dados_.cheques.Close();
  if (ok) situacao_->setText(QStringLiteral("Arquivo gerado: %1").arg(dados_.arquivo));
  // CarregaLotes empties the list to refresh the sent marks, which loses the selection, so the
  // position is remembered and set again afterwards.
  const int atual = lotes_->currentIndex();
  CarregaLotes();
  lotes_->setCurrentIndex(atual);
  return ok;
}

TJanelaRetornoCustodia::TJanelaRetornoCustodia(QWidget* parent, TExecutaCustodia executa)
    : QDialog(parent), executa_(std::move(executa)) {
  setObjectName(QStringLiteral("F_RetornoCustodia"));
  setWindowTitle(QStringLiteral("Retorno de Custódia de Cheques - Bradesco"));
  contas_ = new QComboBox(this);
  QHBoxLayout* linhaArquivo = nullptr;
  arquivo_ = CampoArquivo(this, QString(), false, linhaArquivo);
  situacao_ = new QLabel(this);
  situacao_->setWordWrap(true);
  auto* aplicar = new QPushButton(QStringLiteral("&Importar Retorno"), this);
  auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
  connect(aplicar, &QPushButton::clicked, this, [this] { Aplica(); });
  connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Conta de custódia:"), contas_);
  form->addRow(QStringLiteral("Arquivo:"), linhaArquivo);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(aplicar);
  botoes->addWidget(fechar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(situacao_);
  layout->addLayout(botoes);
  resize(520, 160);
  // The accounts are read once, when the window is built. If that fails, the window still opens
  // with the error in the label, and Aplica refuses to run while no account is selected.
  try {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT ID_CUSTODIA_CONTA, CODIGO_AGENCIA, NUMERO_CONTA, DIGITO FROM KOLVA_FIN.CUSTODIA_CONTA "
                                 "ORDER BY ID_CUSTODIA_CONTA"));
    q.Open();
    for (; !q.Eof(); q.Next())
      contas_->addItem(QStringLiteral("Agência %1 - Conta %2-%3").arg(q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()),
                       QVariant::fromValue<qlonglong>(q.Fields(0).AsInteger()));
  } catch (const std::exception& e) {
    situacao_->setText(QString::fromUtf8(e.what()));
  }
}

// Checks the account and the path first, since Prepara would otherwise record a return row with
// nothing to import.
bool TJanelaRetornoCustodia::Aplica() {
  if (contas_->currentIndex() < 0) {
    situacao_->setText(QStringLiteral("Nenhuma conta de custódia."));
    return false;
  }
  if (arquivo_->text().trimmed().isEmpty()) {
    situacao_->setText(QStringLiteral("Escolha o arquivo de retorno antes de importar."));
    return false;
  }
  const long long conta = contas_->currentData().toLongLong();
  int itens = 0;
  const bool ok = EmTransacao(situacao_, [&] {
    dados_.Prepara(conta, arquivo_->text(), UsuarioSessao());
    if (!executa_(&janela_)) return false;
    // The cached items are written inside the transaction, so they are committed or rolled back
    // together with the return row from Prepara. They go in only after the callback has reported
    // success.
    dados_.itens.CommitUpdates();
    // Counted here because the dataset is closed before the message is built.
    itens = dados_.itens.RecordCount();
    return true;
  });
  // Drops the pending rows before the close. The Active test covers a failure that came before
  // Prepara had opened itens.
  if (!ok && dados_.itens.Active()) dados_.itens.CancelUpdates();
  dados_.retorno.Close();
  dados_.itens.Close();
  if (ok) situacao_->setText(QStringLiteral("Retorno importado: %1 cheque(s).").arg(itens));
  return ok;
}
