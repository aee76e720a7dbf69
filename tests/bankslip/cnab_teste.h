#pragma once
// Helpers of the remittance and return file tests: position tables, hand-made return lines, files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "qstring_print.h"

#include "bankslip/ztcobranca.h"
#include "bankslip/ztremessa.h"
#include "platform/rtl/exceptions.h"

namespace cnab_teste {

// One field of a record layout: positions ini to fim (from 1, both included) and what they hold.
// "<b>" means blanks and "<0>" zeros over the whole field; a shorter text is followed by blanks.
struct Posicao {
  int ini, fim;
  const char* esperado;
};

// Checks a record against its layout; the table must cover the record from 1 to its length.
inline void ConferirRegistro(const QString& registro, int tamanho, std::initializer_list<Posicao> tabela,
                             const char* nome) {
  SCOPED_TRACE(nome);
  ASSERT_EQ(registro.size(), tamanho);
  int proxima = 1;
  for (const Posicao& p : tabela) {
    ASSERT_EQ(p.ini, proxima) << "the layout table skips or repeats positions before " << p.ini;
    proxima = p.fim + 1;
    const int largura = p.fim - p.ini + 1;
    const QString esperado = QString::fromUtf8(p.esperado);
    QString campo;
    if (esperado == "<b>")
      campo = QString(largura, u' ');
    else if (esperado == "<0>")
      campo = QString(largura, u'0');
    else
      campo = esperado.leftJustified(largura, u' ');
    ASSERT_EQ(campo.size(), largura) << "table text too long at " << p.ini;
    EXPECT_EQ(registro.mid(p.ini - 1, largura), campo) << "positions " << p.ini << "-" << p.fim;
  }
  EXPECT_EQ(proxima, tamanho + 1) << "the layout table ends early";
}

// A hand-made record: blanks with the given texts at their positions.
inline QString Linha(int tamanho, std::initializer_list<std::pair<int, const char*>> campos) {
  QString l(tamanho, u' ');
  for (const auto& [ini, texto] : campos) {
    const QString t = QString::fromUtf8(texto);
    l.replace(ini - 1, t.size(), t);
  }
  return l;
}

// The bytes of a file, split into its records; every record must end with CR LF.
inline QStringList LerRegistros(const QString& caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  QStringList registros = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
  registros.removeLast();
  for (const QString& r : registros) EXPECT_FALSE(r.contains(u'\r') || r.contains(u'\n'));
  return registros;
}

inline void GravarArquivo(const QString& caminho, const QStringList& linhas, const char* quebra = "\r\n") {
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  for (const QString& l : linhas) f.write(l.toLatin1() + quebra);
}

// The file written equals, byte for byte, the fixture of that name in tests/bankslip/arquivos (made
// field by field from the layout by gerar.py there); a difference names its record and position.
inline void ConferirComArquivoFixo(const QString& caminho, const char* fixo) {
  SCOPED_TRACE(fixo);
  QFile escrito(caminho), esperado(QStringLiteral(KOLVA_ARQUIVOS_CNAB "/") + QString::fromLatin1(fixo));
  ASSERT_TRUE(escrito.open(QIODevice::ReadOnly)) << caminho.toStdString();
  ASSERT_TRUE(esperado.open(QIODevice::ReadOnly)) << esperado.fileName().toStdString();
  const QByteArray a = escrito.readAll(), e = esperado.readAll();
  if (a == e) return;
  const QList<QByteArray> la = a.split('\n'), le = e.split('\n');
  for (qsizetype i = 0; i < std::min(la.size(), le.size()); ++i) {
    if (la[i] == le[i]) continue;
    qsizetype p = 0;
    while (p < std::min(la[i].size(), le[i].size()) && la[i][p] == le[i][p]) ++p;
    ADD_FAILURE() << "record " << i + 1 << " differs from position " << p + 1 << ":\n  written:  "
                  << la[i].mid(p, 40).toStdString() << "\n  expected: " << le[i].mid(p, 40).toStdString();
    return;
  }
  ADD_FAILURE() << "the file has " << la.size() << " records' lines, the fixture " << le.size();
}

inline QString MensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

}  // namespace cnab_teste
