// The cheque window and its CMC-7 reader.
#include "receivables/u_recebimento_titulo_cheque_detalhe.h"

#include <vector>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "core/u_kolva_sys.h"
#include "payables/u_leitor_codbar.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_cheque.h"

// Edits one cheque of a receipt, whose bank, agency, number and account are either typed or cut
// out of a 30-digit line. FormShow prepares the record and decides from the configuration which of
// the two ways is open. Serial packets and the "Código Barra" field both end in LeLinha, which
// splits the line with DecompoeCMC7 and writes the dataset fields. The exit handlers look up names
// and check dates; the pick-list buttons and LeLinha call the lookups directly too.
// F_Recebimento_Titulo must exist before this window is built and shown, because the cheque data
// and the titles come from it.
TF_Recebimento_Titulo_Cheque_Detalhe* F_Recebimento_Titulo_Cheque_Detalhe = nullptr;

// The offsets below count from zero, on the line without separators. For example
// 237123450180001235678900456789 gives bank 237, agency 1234, cheque 000123 and account 045678.
// The parts stay text, so leading zeros survive.
bool DecompoeCMC7(const QString& texto, TLinhaCMC7& partes) {
  const QString linha = RemoveCaracteres(texto).trimmed();
  // The size is tested before any cutting, because mid() on a short line returns a shorter or
  // empty string without an error.
  if (linha.size() != 30) return false;
  // The comparison with '0' and '9' admits ASCII digits only; QChar::isDigit would also accept the
  // digits of other scripts.
  for (QChar c : linha)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  // Nothing is assigned until both tests have passed, so a false result leaves the caller's partes
  // untouched.
  partes.linha = linha;
  partes.banco = linha.mid(0, 3);
  partes.agencia = linha.mid(3, 4);
  partes.cheque = linha.mid(11, 6);
  partes.conta = linha.mid(23, 6);
  return true;
}

using namespace recebimento;

TF_Recebimento_Titulo_Cheque_Detalhe::TF_Recebimento_Titulo_Cheque_Detalhe(ui::TComponent* AOwner)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe")) {
  SetCaption(QStringLiteral("Detalhe Recebimento Cheque"));
  resize(620, 400);
  // The reader's setup button and its light in the tool bar's row, before "Sair".
  B_Porta = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Porta"));
  B_Porta->SetCaption(QStringLiteral("Configurar"));
  B_Porta->OnClick = [this](ui::TObject* s) { B_PortaClick(s); };
  ComLed1 = new serial::TComLed(ToolBar1, QStringLiteral("ComLed1"));
  ToolBar1->AddButton(ComLed1);

  // Read once, here: the field helpers below capture this pointer by value, so controls built
  // while F_Recebimento_Titulo is null stay without a data source.
  db::TDataSource* ds = F_Recebimento_Titulo ? F_Recebimento_Titulo->DS_Cheque_Pre : nullptr;
  // Only labels whose caption changes later are given a name and kept in a member; for the fixed
  // ones the result is dropped.
  auto rotulo = [this](const QString& t, int x, int y, int w = 110, const QString& nome = QString()) {
    auto* l = new ui::TLabel(this, nome, t);
    l->SetBounds(x, y, w, 16);
    return l;
  };
  auto edit = [this, ds](const char* nome, const char* campo, int x, int y, int w = 100) {
    return ui::Bound<ui::TDBEdit>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, w, 24);
  };
  auto data = [this, ds](const char* nome, const char* campo, int x, int y) {
    return ui::Bound<ui::TDBDateEdit>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, 100, 24);
  };
  auto texto = [this, ds](const char* nome, const char* campo, int x, int y, int w = 200) {
    return ui::Bound<ui::TDBText>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, w, 16);
  };
  // Makes F3 in a field press the button beside it. The key is zeroed so that it is not handled
  // further, and a disabled button makes F3 do nothing, which is how the bank list stays closed in
  // reader mode.
  auto f3 = [](ui::TControl* campo, ui::TSpeedButton* botao) {
    campo->OnKeyDown = [botao](ui::TObject*, ui::Word& k, ui::TShiftState) {
      if (k == ui::VK_F3 && botao->Enabled()) {
        k = 0;
        botao->Click();
      }
    };
  };

  rotulo(QStringLiteral("Banco"), 8, 48);
  DBEdit_Banco = edit("DBEdit_Banco", "CODIGO_BANCO", 8, 66, 60);
  DBEdit_Banco->OnExit = [this](ui::TObject* s) { BancoExit(s); };
  b_banco = new ui::TSpeedButton(this, QStringLiteral("b_banco"));
  b_banco->SetCaption(QStringLiteral("..."));
  b_banco->SetBounds(70, 66, 24, 24);
  b_banco->OnClick = [this](ui::TObject* s) { b_bancoClick(s); };
  f3(DBEdit_Banco, b_banco);
  DBText_Banco = texto("DBText_Banco", "BANCO", 100, 70);
  rotulo(QStringLiteral("Agência"), 310, 48);
  DBEdit_Agencia = edit("DBEdit_Agencia", "CODIGO_AGENCIA", 310, 66, 70);
  rotulo(QStringLiteral("Conta"), 390, 48);
  DBEdit_Conta = edit("DBEdit_Conta", "NUMERO_CONTA", 390, 66, 100);
  rotulo(QStringLiteral("Cheque"), 500, 48);
  DBEdit_Cheque = edit("DBEdit_Cheque", "NUMERO_CHEQUE", 500, 66, 100);
  rotulo(QStringLiteral("Valor"), 8, 96);
  DBEdit_Valor = edit("DBEdit_Valor", "VALOR", 8, 114);
  rotulo(QStringLiteral("Portador"), 120, 96);
  DBEdit_Portador = edit("DBEdit_Portador", "PORTADOR", 120, 114, 300);
  rotulo(QStringLiteral("Espécie"), 8, 144);
  DBEdit_Especie = edit("DBEdit_Especie", "CODIGO_ESPECIE", 8, 162, 60);
  DBEdit_Especie->OnExit = [this](ui::TObject* s) { EspecieExit(s); };
  B_Especie = new ui::TSpeedButton(this, QStringLiteral("B_Especie"));
  B_Especie->SetCaption(QStringLiteral("..."));
  B_Especie->SetBounds(70, 162, 24, 24);
  B_Especie->OnClick = [this](ui::TObject* s) { B_EspecieClick(s); };
  f3(DBEdit_Especie, B_Especie);
  DBText_Especie = texto("DBText_Especie", "DESCRICAO_ESPECIE", 100, 166);
  rotulo(QStringLiteral("Vencimento Original"), 310, 144, 140);
  DBEdit_VencimentoOriginal = data("DBEdit_VencimentoOriginal", "VENCIMENTO_ORIGINAL", 310, 162);
  DBEdit_VencimentoOriginal->OnExit = [this](ui::TObject* s) { VencimentoOriginalExit(s); };
  rotulo(QStringLiteral("Vencimento"), 460, 144);
  DBEdit_Vencimento = data("DBEdit_Vencimento", "VENCIMENTO", 460, 162);
  DBEdit_Vencimento->OnExit = [this](ui::TObject* s) { VencimentoExit(s); };
  rotulo(QStringLiteral("Código Barra"), 8, 192);
  DBEdit_CodigoBarra = edit("DBEdit_CodigoBarra", "CODIGO_BARRA", 8, 210, 300);
  DBEdit_CodigoBarra->OnExit = [this](ui::TObject* s) { CodigoBarraExit(s); };
  B_CodigoBarra = new ui::TSpeedButton(this, QStringLiteral("B_CodigoBarra"));
  B_CodigoBarra->SetCaption(QStringLiteral("..."));
  B_CodigoBarra->SetBounds(310, 210, 24, 24);
  B_CodigoBarra->OnClick = [this](ui::TObject* s) { B_CodigoBarraClick(s); };
  rotulo(QStringLiteral("Cliente"), 8, 240);
  DBText_Cliente = texto("DBText_Cliente", "CODIGO_CLIENTE", 8, 258, 60);
  Label_Cliente = rotulo(QString(), 70, 258, 400, QStringLiteral("Label_Cliente"));
  Label_Empenho = rotulo(QStringLiteral("Empenho"), 8, 282, 110, QStringLiteral("Label_Empenho"));
  DBText_Empenho = texto("DBText_Empenho", "CODIGO_EMPENHO", 8, 300, 60);
  DBText_DescricaoEmpenho = texto("DBText_DescricaoEmpenho", "EMPENHO", 70, 300, 400);

  // The reader: 2400 baud, 7 data bits, one stop bit, no parity and no handshake until the station
  // settings say otherwise.
  ComPort1 = new serial::TComPort(this, QStringLiteral("ComPort1"));
  ComPort1->SetPort(QStringLiteral("COM2"));
  ComPort1->SetBaudRate(serial::br2400);
  ComPort1->SetDataBits(serial::TDataBits::dbSeven);
  ComPort1->SetStopBits(serial::TStopBits::sbOneStopBit);
  ComPort1->SetParity(serial::TParityBits::prNone);
  ComPort1->SetFlowControl(serial::TFlowControl::fcNone);
  ComDataPacket1 = new serial::TComDataPacket(this, QStringLiteral("ComDataPacket1"));
  // The packet component listens to the port and cuts its stream into whole lines; the start and
  // stop marks are set in ConfiguraLeitor, before the port is opened.
  ComDataPacket1->SetComPort(ComPort1);
  ComDataPacket1->OnPacket = [this](QObject* s, const QString& t) { ComDataPacket1Packet(s, t); };
  ComLed1->SetComPort(ComPort1);
  ComLed1->OnChange = [this](QObject*, bool ligado) {
    ComLed1->setToolTip(ligado ? QStringLiteral("Leitor Ativado") : QStringLiteral("Leitor Desativado"));
  };
  // The port starts closed, so the hint is set by hand here; from then on OnChange keeps it in
  // step with the light.
  ComLed1->setToolTip(QStringLiteral("Leitor Desativado"));
  // A reader that goes away (unplugged) says so; its light goes off with the port, and "Configurar"
  // connects it again.
  ComPort1->OnConnectionLost = [](QObject*, const QString&) {
    ui::MessageDlg(QStringLiteral("A conexão com o leitor de cheques foi perdida!\n"
                                  "Verifique o leitor e conecte-o novamente pelo botão \"Configurar\" desta Tela!"),
                   ui::mtError, ui::mbOK);
  };
}

// BeforeDestruction runs here while the members of this class still exist. The global pointer is
// cleared only when it points to this window, so destroying another instance does not lose the
// current one.
TF_Recebimento_Titulo_Cheque_Detalhe::~TF_Recebimento_Titulo_Cheque_Detalhe() {
  BeforeDestruction();
  if (F_Recebimento_Titulo_Cheque_Detalhe == this) F_Recebimento_Titulo_Cheque_Detalhe = nullptr;
}

// True only for a cheque not yet saved; an existing cheque being edited gives false, as does a
// missing MainTable. Defaults and several checks below depend on this difference.
bool TF_Recebimento_Titulo_Cheque_Detalhe::Inserindo() const {
  return MainTable && MainTable->State() == db::TDataSetState::dsInsert;
}

void TF_Recebimento_Titulo_Cheque_Detalhe::FormShow(ui::TObject* Sender) {
  FirstTabField = DBEdit_Banco;
  TF_DetailGrid2::FormShow(Sender);
  TF_Recebimento_Titulo& s = *F_Recebimento_Titulo;
  db::TQuery& w = *s.Q_Recebimento_Titulo;
  TF_Recebimento_Titulo_Cheque* r = F_Recebimento_Titulo_Cheque;
  db::TDataSet& c = *MainTable;
  // Only a new cheque started with operacao "N" takes defaults from the titles; an existing cheque
  // keeps what was saved.
  if (Inserindo() && r && r->operacao == QStringLiteral("N")) {
    if (w.Active() && !w.IsEmpty()) {
      c.FieldByName(QStringLiteral("CODIGO_CLIENTE")).SetValue(w.FieldByName(QStringLiteral("CODIGO_CLIENTE")).Value());
      c.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(w.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value());
    }
    c.FieldByName(QStringLiteral("NUMERO_COBRANCA")).SetAsInteger(0);
    // The proposed value is the sum over the titles: net values of 100.00 and 50.00 propose
    // 150.00. Without mostra_valor the value is left for the user to type.
    if (mostra_valor) c.FieldByName(QStringLiteral("VALOR")).SetAsFloat(Soma(w, "VALOR_LIQUIDO"));
  }
  const db::TField& empenho = c.FieldByName(QStringLiteral("CODIGO_EMPENHO"));
  // EMPENHO holds a looked-up description, not the code. It is refreshed only in an editing state,
  // since a dataset refuses field changes while browsing; a null code clears it.
  if (EmEdicao(&c))
    c.FieldByName(QStringLiteral("EMPENHO"))
        .SetValue(empenho.IsNull() ? rtl::Variant()
                                   : BuscaValor(QStringLiteral("KOLVA_GER.Empenho"), QStringLiteral("descricao"),
                                                QStringLiteral("codigo_empenho"), QString(), empenho.Value()));
  const db::TField& cliente = c.FieldByName(QStringLiteral("CODIGO_CLIENTE"));
  // The client's name lives in a plain label and not in a field, so it can be set in any dataset
  // state.
  Label_Cliente->SetCaption(cliente.IsNull() ? QString()
                                             : BuscaValor(QStringLiteral("KOLVA_FIN.cliente"), QStringLiteral("razao_social"),
                                                          QStringLiteral("codigo_cliente"), QString(), cliente.Value())
                                                   .toString());
  // A missing setting and a zero both keep the caption "Empenho"; any other number switches it.
  const rtl::Variant unificado = ConfigKolva(QStringLiteral("plano_contas_unificado"));
  Label_Empenho->SetCaption(!unificado.isNull() && unificado.toInt() != 0 ? QStringLiteral("Conta Contábil")
                                                                           : QStringLiteral("Empenho"));

  // Several titles are paid by one cheque only.
  const int titulos = w.Active() ? w.RecordCount() : 0;
  // With three titles and one cheque already entered, a new cheque is cancelled and the window
  // closes, while an existing cheque opens with "new" disabled. A single title may be paid by
  // several cheques and takes the other branch.
  if (titulos >= 2 && s.v_total_cheques_inserido >= 1) {
    if (Inserindo()) {
      // The insert is cancelled before Close so that the half-made record does not outlive the
      // window. The return then skips the transaction and the reader setup below.
      c.Cancel();
      if (r) r->b_adiciona->SetEnabled(false);
      Close();
      return;
    }
    B_Novo->SetEnabled(false);
  } else {
    if (r) r->b_adiciona->SetEnabled(true);
    B_Novo->SetEnabled(true);
  }
  // A transaction that is already open is joined and not replaced, because the cheque has to be
  // committed or rolled back together with the receipt rows.
  if (!MainTable->Database().InTransaction()) MainTable->Database().StartTransaction();

  const rtl::Variant leitor = ConfigKolva(QStringLiteral("utiliza_leitor_cheque"));
  utiliza_leitor_cheque = leitor.isNull() ? 0 : leitor.toInt();
  ui::TControl* digitados[] = {DBEdit_Banco, DBEdit_Agencia, DBEdit_Conta, DBEdit_Cheque};
  // Any value but 1, including a missing setting read as 0, means typing by hand: the four cheque
  // fields are open and the line field and its button are closed.
  if (utiliza_leitor_cheque != 1) {
    B_Porta->SetVisible(false);
    ComLed1->SetVisible(false);
    for (ui::TControl* e : digitados) Editavel(e, true);
    b_banco->SetEnabled(true);
    Editavel(DBEdit_CodigoBarra, false);
    B_CodigoBarra->SetEnabled(false);
    return;
  }
  B_Porta->SetVisible(true);
  ComLed1->SetVisible(true);
  // In reader mode these four fields are filled from the line only, so they are closed to typing
  // together with the bank list; otherwise they could disagree with CODIGO_BARRA.
  for (ui::TControl* e : digitados) Editavel(e, false);
  b_banco->SetEnabled(false);
  try {
    ConfiguraLeitor();
    // Type "L" types into the line field itself, so the field stays open. For the other types it
    // is locked until B_CodigoBarra opens it for one entry.
    if (Tipo_Leitor == QStringLiteral("L")) {
      Editavel(DBEdit_CodigoBarra, true);
      B_CodigoBarra->SetEnabled(false);
    } else {
      Editavel(DBEdit_CodigoBarra, false);
      B_CodigoBarra->SetEnabled(true);
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception&) {
    // Reached when the settings cannot be read, for instance when the query fails. The line field
    // is opened so that the cheque can still be entered. A port that fails to open does not come
    // here, as ConfiguraLeitor reports that itself.
    Editavel(DBEdit_CodigoBarra, true);
    B_CodigoBarra->SetEnabled(false);
  }
  if (DBEdit_CodigoBarra->CanFocus()) DBEdit_CodigoBarra->SetFocus();
}

// Loads the station's reader row, keeps its type in Tipo_Leitor for FormShow, and opens the serial
// port only for type "S". With no row for this company and station the type is empty and the port
// is not touched.
void TF_Recebimento_Titulo_Cheque_Detalhe::ConfiguraLeitor() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #6018 */ * FROM kolva_pcp.parametro_balanca\n"
                               " WHERE codigo_empresa = :empresa\n   AND estacao = :estacao"));
  q.ParamByName(QStringLiteral("empresa")).SetValue(EmpresaAtual());
  // The station name is sent in capitals, so the ESTACAO column is expected to hold it in capitals
  // too.
  q.ParamByName(QStringLiteral("estacao")).SetAsString(NomeEstacao().toUpper());
  q.Open();
  Tipo_Leitor = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("TIPO_LEITOR")).AsString();
  if (q.IsEmpty() || Tipo_Leitor != QStringLiteral("S")) return;
  try {
    // The window can be shown again while the port is open, so the port is closed first; the
    // parameters are applied to a closed port and take effect with Open.
    if (ComPort1->Connected()) ComPort1->Close();
    AplicaParametrosLeitor(*ComPort1, q);
    // The hex escape ends at '<' because that is not a hex digit. A mark beginning with 0-9 or A-F
    // would be swallowed into the escape and would need a split literal.
    ComDataPacket1->StartString = QStringLiteral("\x02<");
    ComDataPacket1->StopString = QStringLiteral(":\x03");
    // Drops bytes collected earlier, so that a half-received line does not run into the first new
    // one.
    ComDataPacket1->ResetBuffer();
    ComPort1->Open();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception&) {
    // The failure is only reported. Tipo_Leitor stays "S", so FormShow goes on and leaves
    // B_CodigoBarra enabled as the way to enter the line by hand.
    ui::MessageDlg(QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\n"
                                  "Verifique as suas configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!"),
                   ui::mtError, ui::mbOK);
  }
}

// The port is closed while its settings are changed and opened again afterwards. For reader type
// "S" the next FormShow applies the station's row once more over what was chosen here.
void TF_Recebimento_Titulo_Cheque_Detalhe::B_PortaClick(ui::TObject*) {
  try {
    if (ComPort1->Connected()) ComPort1->Close();
    ComPort1->ShowSetupDialog();
    if (!ComPort1->Connected()) ComPort1->Open();
  } catch (...) {
  }
}

void TF_Recebimento_Titulo_Cheque_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  TF_DetailGrid2::FormClose(Sender, Action);
  // The base class decides Action first. With caNone the window stays on screen, so the reader
  // must stay connected.
  if (Action != ui::caNone && ComPort1->Connected()) ComPort1->Close();
}

void TF_Recebimento_Titulo_Cheque_Detalhe::LeLinha(const QString& texto) {
  // All or nothing: a line that is not a whole cheque's, or a field that will not take its part,
  // leaves the cheque as it was.
  TLinhaCMC7 partes;
  // The line is split before the dataset is put into edit, so an unreadable line does not even
  // change its state. The code below counts on ErroAborta not returning.
  if (!DecompoeCMC7(texto, partes)) ErroAborta(QStringLiteral("Erro na leitura do cheque!"));
  db::TDataSet& c = *MainTable;
  if (!EmEdicao(&c)) c.Edit();
  // Each field written in the try block must be listed here, including BANCO, which BancoExit
  // fills; a field left out would keep its new value after a failed read.
  static const char* const kCampos[] = {"CODIGO_BANCO", "BANCO", "CODIGO_AGENCIA", "NUMERO_CHEQUE", "NUMERO_CONTA", "CODIGO_BARRA"};
  std::vector<rtl::Variant> antes;
  for (const char* campo : kCampos) antes.push_back(c.FieldByName(QString::fromLatin1(campo)).Value());
  try {
    // The bank code is stored as a number, so "001" becomes 1, while agency, cheque and account
    // keep their zeros as text.
    c.FieldByName(QStringLiteral("CODIGO_BANCO")).SetAsInteger(partes.banco.toInt());
    // Setting a field from code does not fire the control's OnExit, so the bank name is looked up
    // by a direct call.
    BancoExit(nullptr);
    c.FieldByName(QStringLiteral("CODIGO_AGENCIA")).SetAsString(partes.agencia);
    c.FieldByName(QStringLiteral("NUMERO_CHEQUE")).SetAsString(partes.cheque);
    c.FieldByName(QStringLiteral("NUMERO_CONTA")).SetAsString(partes.conta);
    c.FieldByName(QStringLiteral("CODIGO_BARRA")).SetAsString(partes.linha);
  } catch (const std::exception&) {
    for (size_t i = 0; i < antes.size(); ++i) c.FieldByName(QString::fromLatin1(kCampos[i])).SetValue(antes[i]);
    ErroAborta(QStringLiteral("Erro na leitura do cheque!"));
  }
  // The line holds no due date, so the user continues there. When the line was typed, this focus
  // change leaves "Código Barra" again, which saindo_codigo_barra absorbs.
  if (DBEdit_VencimentoOriginal->Enabled() && DBEdit_VencimentoOriginal->CanFocus()) DBEdit_VencimentoOriginal->SetFocus();
}

void TF_Recebimento_Titulo_Cheque_Detalhe::ComDataPacket1Packet(QObject*, const QString& texto) {
  // Only the window the user is working in takes a cheque read.
  if (!isVisible() || (ui::Screen().ActiveForm() && ui::Screen().ActiveForm() != this)) return;
  try {
    // LeLinha has already shown the error, and a packet has no user action behind it to abort, so
    // the abort ends in this handler.
    LeLinha(texto);
  } catch (const rtl::EAbort&) {
  }
}

void TF_Recebimento_Titulo_Cheque_Detalhe::CodigoBarraExit(ui::TObject*) {
  // Reading the line moves the focus on, which leaves this field once more.
  if (!MainTable || saindo_codigo_barra) return;
  saindo_codigo_barra = true;
  // Resets the flag on every way out. LeLinha and tamanhoInvalido can leave by exception, and a
  // flag left true would make the field ignore all later input.
  struct Volta {
    bool& b;
    ~Volta() { b = false; }
  } volta{saindo_codigo_barra};
  const QString linha = DBEdit_CodigoBarra->Text().trimmed();
  auto tamanhoInvalido = [this]() {
    // The focus is moved before ErroAborta, because nothing after that call runs.
    if (DBEdit_CodigoBarra->CanFocus()) DBEdit_CodigoBarra->SetFocus();
    ErroAborta(QStringLiteral("Quantidade de caracteres inválida para o código de barras !"));
  };
  if (utiliza_leitor_cheque == 1 && !DBEdit_CodigoBarra->ReadOnly() && !linha.isEmpty()) {
    // A new cheque's typed line of the wrong length is told so before it is read, and read nothing.
    if (Inserindo() && RemoveCaracteres(linha).trimmed().size() != 30) tamanhoInvalido();
    // An existing cheque's line of the wrong length does get here; LeLinha refuses it with the
    // general reading error.
    LeLinha(linha);
  }
  const QString lida = MainTable->FieldByName(QStringLiteral("CODIGO_BARRA")).AsString().trimmed();
  // Checks the stored line as well, which matters when nothing was read above, as with a read-only
  // field. An empty line is allowed: a cheque may be typed without one.
  if (Inserindo() && !lida.isEmpty() && lida.size() != 30) tamanhoInvalido();
  // An enabled button means that the field was opened for one entry only, so it is locked again.
  // For type "L" the button is disabled and the field stays open.
  if (B_CodigoBarra->Enabled()) Editavel(DBEdit_CodigoBarra, false);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_CodigoBarraClick(ui::TObject*) {
  Editavel(DBEdit_CodigoBarra, true);
  if (DBEdit_CodigoBarra->CanFocus()) DBEdit_CodigoBarra->SetFocus();
}

// The sender is not used, so LeLinha and b_bancoClick can call this directly. Outside an editing
// state nothing happens; a null code clears the name.
void TF_Recebimento_Titulo_Cheque_Detalhe::BancoExit(ui::TObject*) {
  if (!MainTable || !EmEdicao(MainTable)) return;
  const db::TField& banco = MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"));
  MainTable->FieldByName(QStringLiteral("BANCO"))
      .SetValue(banco.IsNull() ? rtl::Variant()
                               : BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("nome"),
                                            QStringLiteral("codigo_banco"), QString(), banco.Value()));
}

void TF_Recebimento_Titulo_Cheque_Detalhe::EspecieExit(ui::TObject*) {
  if (!MainTable || !EmEdicao(MainTable)) return;
  const db::TField& especie = MainTable->FieldByName(QStringLiteral("CODIGO_ESPECIE"));
  MainTable->FieldByName(QStringLiteral("DESCRICAO_ESPECIE"))
      .SetValue(especie.IsNull() ? rtl::Variant()
                                 : BuscaValor(QStringLiteral("KOLVA_FIN.especie_titulo"), QStringLiteral("descricao"),
                                              QStringLiteral("codigo_especie"), QString(), especie.Value()));
}

// Applies to new cheques only. Yesterday's date is refused, today's is accepted, because
// rtl::Date() has no time part; an empty date passes.
void TF_Recebimento_Titulo_Cheque_Detalhe::VencimentoOriginalExit(ui::TObject*) {
  if (!Inserindo()) return;
  const db::TField& f = MainTable->FieldByName(QStringLiteral("VENCIMENTO_ORIGINAL"));
  if (f.IsNull()) return;
  if (static_cast<double>(f.AsDateTime()) < static_cast<double>(rtl::Date())) {
    if (DBEdit_VencimentoOriginal->CanFocus()) DBEdit_VencimentoOriginal->SetFocus();
    ErroAborta(QStringLiteral("Data de vencimento não pode ser menor que a data atual!"));
  }
  // Runs each time the field is left, so it also replaces a due date that was entered by hand.
  MainTable->FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(f.AsDateTime());
}

// Unlike the original due date, this one is checked for existing cheques too, so leaving the field
// with a date already past is refused even if it was not changed.
void TF_Recebimento_Titulo_Cheque_Detalhe::VencimentoExit(ui::TObject*) {
  if (!MainTable) return;
  const db::TField& f = MainTable->FieldByName(QStringLiteral("VENCIMENTO"));
  if (!f.IsNull() && static_cast<double>(f.AsDateTime()) < static_cast<double>(rtl::Date())) {
    if (DBEdit_Vencimento->CanFocus()) DBEdit_Vencimento->SetFocus();
    ErroAborta(QStringLiteral("Data de vencimento não pode ser menor que a data atual!"));
  }
}

void TF_Recebimento_Titulo_Cheque_Detalhe::b_bancoClick(ui::TObject*) {
  if (!F_PesquisaGlobal || !MainTable) return;
  // The 2 picks the second column, the code, which is what CODIGO_BANCO stores. The true goes with
  // the :wordsearch parameter; the list in B_EspecieClick has none and passes false.
  const rtl::Variant escolha = EscolhaNaLista(QStringLiteral("SELECT nome \"Banco\", codigo_banco \"Código\" FROM KOLVA_FIN.Banco\n"
                                                             "WHERE nome like :wordsearch\n ORDER BY 1"),
                                              2, true);
  // Leaving before Edit means that a cancelled list does not put the cheque into an editing state.
  if (escolha.isNull()) return;
  if (!EmEdicao(MainTable)) MainTable->Edit();
  MainTable->FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(escolha);
  BancoExit(DBEdit_Banco);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_EspecieClick(ui::TObject*) {
  if (!F_PesquisaGlobal || !MainTable) return;
  const rtl::Variant escolha = EscolhaNaLista(QStringLiteral("SELECT descricao \"Descrição\", Codigo_especie \"Código\"\n"
                                                             "  FROM KOLVA_FIN.especie_titulo\n ORDER BY descricao"),
                                              2, false);
  if (escolha.isNull()) return;
  if (!EmEdicao(MainTable)) MainTable->Edit();
  MainTable->FieldByName(QStringLiteral("CODIGO_ESPECIE")).SetValue(escolha);
  // The code was set by program, so the description is refreshed here just as after typing.
  EspecieExit(DBEdit_Especie);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::Grava() {
  // Into the receipt's transaction: the receipt by cheque commits the cheque with its receipt rows.
  GravaNaTransacao(*this);
  // Reached only when the write succeeded, since an exception leaves Grava earlier. The receipt
  // window gets the cheque's key so that it can link it to its rows.
  if (F_Recebimento_Titulo_Cheque)
    F_Recebimento_Titulo_Cheque->ChequeGravado(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE")).AsFloat());
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_GravaClick(ui::TObject* Sender) {
  TF_DetailGrid2::B_GravaClick(Sender);
  // The label is not bound to data and would otherwise keep showing the previous client.
  Label_Cliente->SetCaption(QString());
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_NovoClick(ui::TObject* Sender) {
  TF_DetailGrid2::B_NovoClick(Sender);
  Label_Cliente->SetCaption(QString());
  // "N" is the mark FormShow looks for before it fills a new cheque from the titles.
  if (F_Recebimento_Titulo_Cheque) F_Recebimento_Titulo_Cheque->operacao = QStringLiteral("N");
}
