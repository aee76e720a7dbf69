/*
 * Holds the rules of each PIX key type for three moments: the length limit, the typed character
 * and the leaving of the field. It works on the text alone and keeps no state.
 */
#include "payables/u_chave_pix.h"

int TamanhoChavePix(const QString& tipo) {
  if (tipo == QLatin1String("01")) return 14;
  if (tipo == QLatin1String("02")) return 77;
  if (tipo == QLatin1String("03")) return 14;
  return 40;
}

QString VerificaChavePix(const QString& tipo, const QString& chave) {
  // The trimmed copy serves the tests only; the key returned keeps its blanks.
  const QString t = chave.trimmed();
  if (tipo == QLatin1String("02") && !t.isEmpty() && !t.contains(QLatin1Char('@')))
    throw EChavePix(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\nFavor verificar."));
  if (tipo == QLatin1String("03") && !t.isEmpty() && t.size() != 11 && t.size() != 14)
    throw EChavePix(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar."));
  return chave.toUpper();
}

namespace {
bool Digito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

bool FiltraTeclaChavePix(const QString& tipo, QString& texto, QChar& key) {
  const bool telefone = tipo == QLatin1String("01");
  if ((telefone || tipo == QLatin1String("03")) && !Digito(key) && key != QChar(8)) {
    key = QChar(0);
    return false;
  }
  // With "1" in the box and "1" typed, texto becomes "+551" and the key still follows, giving
  // "+5511".
  if (telefone && texto.size() == 1 && Digito(texto.at(0))) {
    texto = QStringLiteral("+55") + texto;
    return true;
  }
  return false;
}
