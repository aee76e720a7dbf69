/*
 * Compares the last our-number used with the end of the account's range and tells the user when
 * the range is finished or close to it. One query reads the counter, the limit and the warning
 * settings; a function that touches neither database nor screen turns them into a text and an
 * exhausted flag, and a modal window shows the text if there is one. Reading and showing are
 * separate steps, so a caller with an open transaction can commit between them. Standard
 * exceptions in either step are swallowed, so they don't stop the issuing.
 */
#include "collection/u_mensagem_nosso_numero.h"

#include "platform/db/query.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"

// lblMensagem starts without text; MostraFaixaNossoNumero fills it before the window opens. Label1
// is fixed.
TF_MensagemNossoNumero::TF_MensagemNossoNumero(ui::TComponent* AOwner)
    : TF_Single_Form5(AOwner, QStringLiteral("F_MensagemNossoNumero")) {
  SetCaption(QStringLiteral("Limite da Faixa de Nosso Número atingido ..."));
  SetBorderStyle(ui::bsDialog);
  resize(460, 260);
  B_Sair->SetCaption(QStringLiteral("&Ok"));
  lblMensagem = new ui::TLabel(this, QStringLiteral("lblMensagem"));
  lblMensagem->SetAlignment(ui::taCenter);
  lblMensagem->setWordWrap(true);
  QFont fonte = lblMensagem->font();
  fonte.setBold(true);
  lblMensagem->setFont(fonte);
  lblMensagem->setStyleSheet(QStringLiteral("color: red;"));
  lblMensagem->SetBounds(12, 52, 436, 130);
  Label1 = new ui::TLabel(this, QStringLiteral("Label1"),
                          QStringLiteral("Para não exibir mais esta mensagem até a renovação da faixa, desmarque a opção "
                                         "\"Exibir aviso de término da faixa\" no cadastro da conta corrente."));
  Label1->setWordWrap(true);
  Label1->SetBounds(12, 190, 436, 48);
}

namespace collection {

QString MensagemFaixaNossoNumero(const TFaixaNossoNumero& f, bool& esgotada) {
  // Reset first, so the early returns below leave the caller's flag false.
  esgotada = false;
  // An account with no range end has no limit to check, even when the bank keeps the counter.
  if (f.NossoNumeroFim.isNull()) return QString();
  const double fim = f.NossoNumeroFim.toFloat();
  const double proximo = f.NumeroBoleto + 1;
  const bool porBanco = f.TipoNumeracao == QLatin1String("B");
  QString mensagem;
  // The text and the flag differ at the boundary. With a limit of 100 and 99 used, the next number
  // is 100: the message already says the range is over, but esgotada stays false because 100 can
  // still be issued. With 100 used, the next is 101 and esgotada becomes true.
  if (fim <= proximo) {
    esgotada = proximo > fim;
    // FlagMensagem isn't consulted in this branch; it only silences the early warning below.
    mensagem = QStringLiteral("A faixa de nosso-número ") +
               (porBanco ? QStringLiteral("acabou!") : QStringLiteral("da conta corrente ") + f.NomeConta + QStringLiteral(" acabou!"));
  } else if (f.NumeroBoleto + f.QuantidadeRestaMsg >= fim && f.FlagMensagem == 1) {
    // With a limit of 1000 and QuantidadeRestaMsg 50, the warning starts once 950 is the last
    // number used; at 949 nothing is shown.
    mensagem = QStringLiteral("A faixa de nosso-número atual ") +
               (porBanco ? QStringLiteral("está acabando!!")
                         : QStringLiteral("da conta corrente ") + f.NomeConta + QStringLiteral(" está acabando!!"));
  } else {
    return QString();
  }
  // Carriage returns separate the lines of the label's text.
  const QChar cr = QLatin1Char('\r');
  return mensagem + cr + QStringLiteral("Nosso-Número: ") + cr + QStringLiteral(" Atual  -> ") + rtl::FloatToStr(proximo) + cr +
         QStringLiteral(" Limite -> ") + f.NossoNumeroFim.toString() + cr + cr + QStringLiteral("Entre em contato com o Banco ") +
         f.NomeBanco + QStringLiteral(", para obter uma nova faixa.");
}

}  // namespace collection

TAvisoFaixaNossoNumero LeFaixaNossoNumero(const rtl::Variant& banco, const rtl::Variant& conta) {
  TAvisoFaixaNossoNumero aviso;
  try {
    db::TQuery q;
    // The counter comes from the bank row for type B, also the default when the type is null, and
    // from the account row for type C. The limit and warning settings come from the account in
    // both cases.
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 4405*/ NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,\n"
        "       CASE NVL(B.TIPO_NUMERACAO_BOLETO, 'B') WHEN 'B' THEN NVL(B.NUMERO_BOLETO, 0)\n"
        "            WHEN 'C' THEN NVL(C.NUMERO_BOLETO, 0) ELSE NULL END NUMERO_BOLETO,\n"
        "       B.NOME NOME_BANCO, C.NUMERO_CONTA || '-' || C.DIGITO || '(' || C.NOME || ')' NOME_CONTA,\n"
        "       C.NOSSO_NUMERO_INI, C.NOSSO_NUMERO_FIM, C.FLAG_MENSAGEM, C.QUANTIDADE_RESTA_MSG\n"
        "  FROM KOLVA_FIN.BANCO B, KOLVA_FIN.AGENCIA A, KOLVA_FIN.CONTA_CORRENTE C\n"
        " WHERE A.CODIGO_BANCO = B.CODIGO_BANCO\n"
        "   AND C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA\n"
        "   AND B.CODIGO_BANCO = :CODIGO_BANCO\n"
        "   AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA"));
    q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(banco);
    q.ParamByName(QStringLiteral("SEQ_NUMERO_CONTA")).SetValue(conta);
    q.Open();
    // The joins give no row unless the account belongs to an agency of the given bank; the answer
    // is then an empty message and false.
    if (q.IsEmpty()) return aviso;
    collection::TFaixaNossoNumero f;
    f.TipoNumeracao = q.FieldByName(QStringLiteral("TIPO_NUMERACAO_BOLETO")).AsString();
    f.NumeroBoleto = q.FieldByName(QStringLiteral("NUMERO_BOLETO")).AsFloat();
    f.NomeBanco = q.FieldByName(QStringLiteral("NOME_BANCO")).AsString();
    f.NomeConta = q.FieldByName(QStringLiteral("NOME_CONTA")).AsString();
    f.NossoNumeroFim = q.FieldByName(QStringLiteral("NOSSO_NUMERO_FIM")).Value();
    f.QuantidadeRestaMsg = q.FieldByName(QStringLiteral("QUANTIDADE_RESTA_MSG")).AsFloat();
    f.FlagMensagem = static_cast<int>(q.FieldByName(QStringLiteral("FLAG_MENSAGEM")).AsInteger());
    // Esgotada is filled by reference.
    aviso.Mensagem = collection::MensagemFaixaNossoNumero(f, aviso.Esgotada);
  } catch (const std::exception&) {
    // The check only informs: issuing goes on with the answer reached.
  }
  return aviso;
}

void MostraFaixaNossoNumero(const TAvisoFaixaNossoNumero& aviso, const rtl::Variant& conta) {
  if (aviso.Mensagem.isEmpty()) return;
  try {
    TF_MensagemNossoNumero* janela = nullptr;
    // CreateForm stores the new window in janela, which this function owns and must free on both
    // paths.
    ui::Application().CreateForm(janela);
    try {
      janela->lblMensagem->SetCaption(aviso.Mensagem);
      janela->SeqNumeroConta = conta;
      janela->ShowModal();
    } catch (...) {
      // Frees the window before rethrowing; the outer handler then absorbs standard exceptions.
      ui::FreeAndNil(janela);
      throw;
    }
    ui::FreeAndNil(janela);
  } catch (const std::exception&) {
  }
}

bool VerificaFaixaNossoNumero(const rtl::Variant& banco, const rtl::Variant& conta) {
  // Blocks until the user closes the window, if one is due, and only then returns the flag.
  const TAvisoFaixaNossoNumero aviso = LeFaixaNossoNumero(banco, conta);
  MostraFaixaNossoNumero(aviso, conta);
  return aviso.Esgotada;
}
