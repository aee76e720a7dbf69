/*
 * Scrambles a text into pairs of hexadecimal digits and back, chaining each character to the
 * scrambled byte before it and to one character of the key. CodificaTexto joins the caller's key
 * to the fixed one and walks the result in a circle through IndiceChave. Both directions start at
 * the first key character and use one per text character, so they stay in step. The first pair is
 * a random seed, so one text can give different results.
 */
#include "core/u_kolva_codifica.h"

#include <QRandomGenerator>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"

namespace {

// The key text installations have been using; it can be replaced by the installation setting.
const char kChavePadrao[] = "Kv7#mQ2@rT9!xLp4$wZ6&nB1*hD8^sF3%jG5(cY0)aE-uR+";

// Walks the joined key: 1, 2, ... length, then back to 1.
class IndiceChave {
 public:
  explicit IndiceChave(const QString& chave) : chave_(chave) {}
  int Proximo() {
    // Needs a key of at least one character; ChaveFixaCodifica never returns an empty text, so the
    // joined key meets this.
    k_ = k_ < chave_.size() ? k_ + 1 : 1;
    return chave_.at(k_ - 1).unicode();
  }

 private:
  // Held by reference: the joined key must outlive the walker.
  const QString& chave_;
  int k_ = 0;
};

QString Hex2(int valor) { return QStringLiteral("%1").arg(valor, 2, 16, QLatin1Char('0')).toUpper(); }

int ValorHex(const QString& par) {
  bool ok = !par.isEmpty();
  int valor = 0;
  for (QChar c : par) {
    const ushort u = c.unicode();
    int d = -1;
    if (u >= '0' && u <= '9') d = u - '0';
    else if (u >= 'A' && u <= 'F') d = u - 'A' + 10;
    else if (u >= 'a' && u <= 'f') d = u - 'a' + 10;
    if (d < 0) {
      ok = false;
      break;
    }
    valor = valor * 16 + d;
  }
  if (!ok) throw rtl::EConvertError(rtl::InvalidIntegerMessage(QLatin1Char('$') + par));
  return valor;
}

}  // namespace

QString ChaveFixaCodifica() {
  const QString ajuste = qEnvironmentVariable("KOLVA_CODIFICA_CHAVE");
  return ajuste.isEmpty() ? QString::fromLatin1(kChavePadrao) : ajuste;
}

QString CodificaTexto(const QString& modo, const QString& texto, const QString& chave) {
  const QString chaveCompleta = chave + ChaveFixaCodifica();
  IndiceChave k(chaveCompleta);

  if (modo == QLatin1String("E")) {
    int b = static_cast<int>(QRandomGenerator::global()->bounded(256));
    QString saida = Hex2(b);
    for (QChar ch : texto) {
      // With b = 10, "A" (65) and key character "B" (66): 75 ^ 66 = 9, written "09". Going back, 9
      // ^ 66 = 75 and 75 - 10 = 65.
      b = ((b + ch.unicode()) % 255) ^ k.Proximo();
      saida += Hex2(b);
    }
    return saida;
  }

  if (modo == QLatin1String("D")) {
    int b = ValorHex(texto.mid(0, 2));
    QString saida;
    qsizetype pos = 3;
    // The body runs before the length is tested, so a text holding only the seed asks ValorHex for
    // an empty pair, which throws.
    do {
      const int c = ValorHex(texto.mid(pos - 1, 2));
      const int d = c ^ k.Proximo();
      // The plain code is (d - b) mod 255, written 1..255: a scrambled 0 or 255 comes back as 255.
      int plano = d - b;
      while (plano <= 0) plano += 255;
      saida += QChar(static_cast<char16_t>(plano));
      b = c;
      pos += 2;
    } while (pos <= texto.size());
    return saida;
  }

  return QString();
}
