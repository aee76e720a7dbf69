/*
 * Drives a serial bar-code reader and puts the codes it delivers into an edit of the payment
 * window. The constructor gives the port default settings and hooks the packet event.
 * AbreLeitorCodBar closes the port, reads the station's row, applies it and opens the port again,
 * so settings change only while the port is closed. A packet is then trimmed, the bank, layout and
 * form of the current row choose a field name, and the control of that name is looked up in the
 * owner. The window has to set Linha first, since packets are dropped without it.
 */
#include "payables/u_leitor_codbar.h"

#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/ui/dialogs.h"

namespace {

// The packet's text without blanks and control characters at either end.
QString AparaCodigo(const QString& texto) {
  // Narrows the half-open range from i to j from both ends. For a blank, 123 and a tab, i stops at
  // 1 and j at 4, so mid(1, 3) gives 123. A text of blanks only ends with i equal to j and gives
  // an empty string.
  qsizetype i = 0, j = texto.size();
  while (i < j && texto.at(i).unicode() <= 32) ++i;
  while (j > i && texto.at(j - 1).unicode() <= 32) --j;
  return texto.mid(i, j - i);
}

}  // namespace

QString CampoLeitorCodBar(const rtl::Variant& banco, const QString& leiaute, const QString& forma) {
  if (banco.isNull()) return {};
  // Form 11 has an edit of its own in banks 33, 41, 637, 756 and 237 under CNAB 240; the other
  // banks ignore the form.
  const bool contas = forma == QLatin1String("11");
  switch (static_cast<int>(banco.toInt())) {
    case 1: return QStringLiteral("edtCodBarBB");
    case 33:
      return contas ? QStringLiteral("edtCodBarraSantanderCtaTriComCodigoBarra") : QStringLiteral("edtCodBarSantander");
    case 41:
      return contas ? QStringLiteral("EdtCodBarraBanrisulCtaTriComCodigoBarra") : QStringLiteral("edtBanrisulCodBarraTT");
    case 237:
      // The layout is tested before the form, so form 11 outside CNAB 240 still goes to
      // ed_Codigo_Barra.
      if (leiaute != QLatin1String("CNAB 240")) return QStringLiteral("ed_Codigo_Barra");
      return contas ? QStringLiteral("edtCodBarraBradescoCtaTriComCodigoBarra") : QStringLiteral("edtCodBarBradesco");
    case 341: return QStringLiteral("edtCodBarItau");
    case 356: return QStringLiteral("edtCodBarReal");
    case 399: return QStringLiteral("edtCodBarHSBC");
    case 409: return QStringLiteral("edtCodBarUnb");
    case 745: return QStringLiteral("edtCodBarCtb");
    case 637:
      return contas ? QStringLiteral("EdtCodBarraSofisaCtaTriComCodigoBarra") : QStringLiteral("edtSofisaCodBarraTT");
    case 756:
      return contas ? QStringLiteral("EdtCodBarraSicoobCtaTriComCodigoBarra") : QStringLiteral("EdtCodBarraSicoob");
    default: return {};
  }
}

void AplicaParametrosLeitor(serial::TComPort& porta, const db::TDataSet& parametros) {
  porta.SetPort(parametros.FieldByName(QStringLiteral("PORTA_LEITOR")).AsString());

  const db::TField& velocidade = parametros.FieldByName(QStringLiteral("BITS_SEGUNDOS_LEITOR"));
  if (!velocidade.IsNull()) {
    // Only the listed rates reach the port: 9600 is set, while 57600 falls to the default and the
    // port keeps the rate it had.
    switch (velocidade.AsInteger()) {
      case 2400: case 4800: case 9600: case 14400: case 19200: case 38400:
        porta.SetBaudRate(static_cast<int>(velocidade.AsInteger()));
        break;
      default: break;
    }
  }
  const db::TField& dados = parametros.FieldByName(QStringLiteral("BITS_DADOS_LEITOR"));
  // The range is checked before the cast, so no number outside 5 to 8 is turned into a TDataBits.
  if (!dados.IsNull() && dados.AsInteger() >= 5 && dados.AsInteger() <= 8)
    porta.SetDataBits(static_cast<serial::TDataBits>(dados.AsInteger()));

  const db::TField& parada = parametros.FieldByName(QStringLiteral("BITS_PARADA_LEITOR"));
  // A null becomes 0, which is neither 1 nor 1.5 and so ends as two stop bits. Both values are
  // exact in a double, so comparing with == works.
  const double bitsParada = parada.IsNull() ? 0 : parada.AsFloat();
  porta.SetStopBits(bitsParada == 1 ? serial::TStopBits::sbOneStopBit
                    : bitsParada == 1.5 ? serial::TStopBits::sbOne5StopBits
                                        : serial::TStopBits::sbTwoStopBits);

  const QString paridade = parametros.FieldByName(QStringLiteral("PARIDADE_LEITOR")).AsString();
  // A text that matches none of the four names, an empty one included, selects space parity. The
  // accented name needs QStringLiteral, because QLatin1String would read its UTF-8 bytes as two
  // characters.
  porta.SetParity(paridade == QLatin1String("Nenhum")   ? serial::TParityBits::prNone
                  : paridade == QLatin1String("Par")    ? serial::TParityBits::prEven
                  : paridade == QStringLiteral("Ímpar") ? serial::TParityBits::prOdd
                  : paridade == QLatin1String("Marca")  ? serial::TParityBits::prMark
                                                        : serial::TParityBits::prSpace);

  const QString fluxo = parametros.FieldByName(QStringLiteral("CONTROLE_FLUXO_LEITOR")).AsString();
  if (fluxo == QLatin1String("Nenhum")) porta.SetFlowControl(serial::TFlowControl::fcNone);
  else if (fluxo == QLatin1String("Hardware")) porta.SetFlowControl(serial::TFlowControl::fcHardware);
  else if (fluxo == QLatin1String("Software")) porta.SetFlowControl(serial::TFlowControl::fcSoftware);
}

TLeitorCodBar::TLeitorCodBar(ui::TComponent* janela, const QString& name)
    : QObject(janela ? janela->Object() : nullptr),
      ui::TComponent(this, QStringLiteral("TLeitorCodBar"), janela),
      parametros_(std::make_unique<db::TQuery>()) {
  if (!name.isEmpty()) setObjectName(name);
  ComPortLeitor = new serial::TComPort(this, QStringLiteral("ComPortLeitor"));
  // The stored settings: COM2, 9600 baud, 8 data bits, no parity, one stop bit, hardware handshake.
  ComPortLeitor->SetPort(QStringLiteral("COM2"));
  ComPortLeitor->SetBaudRate(serial::br9600);
  ComPortLeitor->SetDataBits(serial::TDataBits::dbEight);
  ComPortLeitor->SetParity(serial::TParityBits::prNone);
  ComPortLeitor->SetStopBits(serial::TStopBits::sbOneStopBit);
  ComPortLeitor->SetFlowControl(serial::TFlowControl::fcHardware);
  ComDataPacketLeitor = new serial::TComDataPacket(this, QStringLiteral("ComDataPacketLeitor"));
  ComDataPacketLeitor->SetComPort(ComPortLeitor);
  ComDataPacketLeitor->StopString = QStringLiteral("\r\n");
  ComDataPacketLeitor->OnPacket = [this](QObject* s, const QString& t) { ComDataPacketLeitorPacket(s, t); };
  // A plain alias for outside use; the query is owned and freed by parametros_.
  Q_ParametroPerifericos = parametros_.get();
  Q_ParametroPerifericos->DatabaseName = QStringLiteral("Data_Base");
  Q_ParametroPerifericos->SQL.Add(QStringLiteral("SELECT * FROM KOLVA_PCP.PARAMETRO_BALANCA"));
  Q_ParametroPerifericos->SQL.Add(QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ESTACAO = :ESTACAO"));
}

void TLeitorCodBar::AbreLeitorCodBar() { AbreLeitorCodBar(EmpresaAtual(), NomeEstacao()); }

void TLeitorCodBar::AbreLeitorCodBar(const rtl::Variant& empresa, const QString& estacao) {
  try {
    // Port and query are both closed first: the settings go on a closed port, and the query must
    // run again with the new parameters.
    ComPortLeitor->Close();
    Q_ParametroPerifericos->Close();
    Q_ParametroPerifericos->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresa);
    Q_ParametroPerifericos->ParamByName(QStringLiteral("ESTACAO")).SetAsString(estacao.toUpper());
    Q_ParametroPerifericos->Open();
    // The answer is kept in a variable because the query is closed before it is used.
    const bool temParametros = !Q_ParametroPerifericos->IsEmpty();
    if (temParametros) AplicaParametrosLeitor(*ComPortLeitor, *Q_ParametroPerifericos);
    Q_ParametroPerifericos->Close();
    if (!temParametros) return;
    ComDataPacketLeitor->StartString.clear();
    ComDataPacketLeitor->StopString = QStringLiteral("\r\n");
    // Drops whatever was received before this opening, so that an unfinished code is not joined to
    // the next one.
    ComDataPacketLeitor->ResetBuffer();
    ComPortLeitor->Open();
  } catch (const rtl::EAbort&) {
    // This handler stands ahead of the general one, so an abort reaches the caller without the
    // message below.
    throw;
  } catch (const std::exception&) {
    Q_ParametroPerifericos->Close();
    ui::MessageDlg(QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\n"
                                  "Verifique as suas configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!"),
                   ui::mtError, ui::mbOK);
  }
}

void TLeitorCodBar::B_LeitorClick() {
  try {
    if (ComPortLeitor->Connected()) ComPortLeitor->Close();
    ComPortLeitor->ShowSetupDialog();
    if (!ComPortLeitor->Connected()) ComPortLeitor->Open();
  } catch (...) {
  }
}

void TLeitorCodBar::AcompanhaLuz(serial::TComLed* luz, ui::TLabel* rotulo) {
  if (rotulo)
    luz->OnChange = [rotulo](QObject*, bool ligado) {
      // The label's pointer is copied into the handler, so the label must exist for as long as the
      // light can change.
      rotulo->SetCaption(ligado ? QStringLiteral("Leitor CodBar ativado") : QStringLiteral("Leitor CodBar desativado"));
    };
  // The port is linked after the handler is set, so that a change raised by the linking itself
  // also reaches the label.
  luz->SetComPort(ComPortLeitor);
}

void TLeitorCodBar::ComDataPacketLeitorPacket(QObject*, const QString& texto) {
  // A new row (the first of a title has no other) takes a code as well as a stored one.
  const bool inserindo = Linha && Linha->State() == db::TDataSetState::dsInsert;
  if (!Linha || !Linha->Active() || (Linha->IsEmpty() && !inserindo)) return;
  const QString codigo = AparaCodigo(texto);
  // Without the callback the layout is empty, which for bank 237 means the field used outside CNAB
  // 240.
  const QString leiaute = LeiautePagfor ? LeiautePagfor() : QString();
  const QString campo = CampoLeitorCodBar(Linha->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).Value(), leiaute,
                                          Linha->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString());
  // An empty field name, a missing owner, an unknown component and one that is not a TControl all
  // give null here and share the message below.
  ui::TControl* controle = campo.isEmpty() ? nullptr : dynamic_cast<ui::TControl*>(Owner() ? Owner()->FindComponent(campo) : nullptr);
  if (!controle) {
    ui::MessageDlg(QStringLiteral("Atenção!\nInforme o Banco da Modalidade para Ler o Codbar!"), ui::mtError, ui::mbOK);
    return;
  }
  controle->SetText(codigo);
}
