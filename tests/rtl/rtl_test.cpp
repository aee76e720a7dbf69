// The run-time: number and date formatting with the library's settings, variants, string lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/typed_number.h"
#include "platform/rtl/variant.h"
#include "tests/common/limite_arquivo.h"

using namespace rtl;

namespace {

struct FloatCase {
  const char* format;
  double value;
  const char* expected;
};

TEST(FormatFloat, SectionsThousandsAndRounding) {
  const FloatCase cases[] = {
      {",0.00", 1234567.891, "1.234.567,89"},
      {",0.00", 0, "0,00"},
      {",0.00", 100, "100,00"},
      {",0.00", 999, "999,00"},
      {",0.00", 1000, "1.000,00"},
      {",0.00", -1234.5, "-1.234,50"},
      {",0.00", 999.995, "1.000,00"},
      {"#,0.00;-#,0.00", -1234.5, "-1.234,50"},
      {"#,0.00;-#,0.00", 0.005, "0,01"},     // half away from zero
      {"#,0.00;-#,0.00", -0.005, "-0,01"},
      {"0.00", 1.005, "1,01"},                // on the decimal form, not the binary one
      {"0.00", 2.675, "2,68"},
      {"0.00", 0.125, "0,13"},
      {"0.00", -0.001, "0,00"},               // rounds to zero: no sign
      {",0.0000", 5.12345, "5,1235"},
      {",0.0000", 1.5, "1,5000"},
      {"00000", 42, "00042"},
      {"00000", 1234567, "1234567"},
      {"#.## Kb", 1.5, "1,5 Kb"},
      {"#.## Kb", 12.3456, "12,35 Kb"},
      {"#.## Kb", 0.5, ",5 Kb"},
      {"#.## Kb", 0, " Kb"},
      {"R$ ,0.00", 1234.5, "R$ 1.234,50"},
      {"#,##0.00;(#,##0.00);Zero", -5, "(5,00)"},
      {"#,##0.00;(#,##0.00);Zero", 0, "Zero"},
      {"#,##0.00;(#,##0.00);Zero", 0.001, "Zero"},
      {"0.###", 1.5, "1,5"},
      {"0.###", 2, "2"},
      {"#", 0, ""},
      {",0", 1234567, "1.234.567"},
      {"'Total: '0", 5, "Total: 5"},
      {"0.00E+00", 1234.5, "1,23E+03"},
      {"0.00E+00", 0.00012, "1,20E-04"},
      {"00-00", 1234, "12-34"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.format, c.value), QString::fromUtf8(c.expected)) << c.format << " " << c.value;
}

TEST(FloatText, FloatToStrAndBack) {
  EXPECT_EQ(FloatToStr(0.1), "0,1");
  EXPECT_EQ(FloatToStr(1234.5), "1234,5");
  EXPECT_EQ(FloatToStr(-2), "-2");
  EXPECT_EQ(FloatToStr(1.0 / 3), "0,333333333333333");
  EXPECT_EQ(FloatToStr(0.00001), "0,00001");
  EXPECT_EQ(FloatToStr(1e-6), "1E-6");
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(CurrToStr(10.12345), "10,1235");

  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat(" -0,25 "), -0.25);
  EXPECT_DOUBLE_EQ(StrToFloat("1,5e3"), 1500);
  for (const char* bad : {"1.5", "", "1,2,3", "abc", "1.000,00", "-"}) {
    EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
    EXPECT_EQ(StrToFloatDef(bad, -1), -1) << bad;
  }
  // What a clerk types: decimal comma and thousands dots, or a lone dot that can only be the decimal
  // point; a dot before three digits could be either and gives no number.
  const struct {
    const char* texto;
    TTypedNumber leitura;
    double valor;
  } digitados[] = {
      {"10,50", TTypedNumber::tnNumber, 10.5},        {"10.50", TTypedNumber::tnNumber, 10.5},
      {"1.5", TTypedNumber::tnNumber, 1.5},           {" 1.234,56 ", TTypedNumber::tnNumber, 1234.56},
      {"1.234.567", TTypedNumber::tnNumber, 1234567}, {"1234.5", TTypedNumber::tnNumber, 1234.5},
      {",5", TTypedNumber::tnNumber, 0.5},            {"-3", TTypedNumber::tnNumber, -3},
      {"1.500", TTypedNumber::tnAmbiguous, 0},        {"10.500", TTypedNumber::tnAmbiguous, 0},
      {"1.50,0", TTypedNumber::tnNotANumber, 0},      {"1,234.56", TTypedNumber::tnNotANumber, 0},
      {"1e12", TTypedNumber::tnNotANumber, 0},        {"1.", TTypedNumber::tnNotANumber, 0},
      {"", TTypedNumber::tnNotANumber, 0},            {"-", TTypedNumber::tnNotANumber, 0},
      {"1 000", TTypedNumber::tnNotANumber, 0},       {"dois", TTypedNumber::tnNotANumber, 0},
  };
  for (const auto& d : digitados) {
    double v = -1;
    EXPECT_EQ(ReadTypedNumber(QString::fromUtf8(d.texto), v), d.leitura) << d.texto;
    if (d.leitura == TTypedNumber::tnNumber) EXPECT_DOUBLE_EQ(v, d.valor) << d.texto;
    else EXPECT_EQ(v, -1) << d.texto;
  }
  EXPECT_EQ(StrToInt(" 42 "), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_THROW(StrToInt("4,2"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 9), 9);
}

TEST(DateTime, EncodeDecodeAndCalendar) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2025, 3, 7), 45723);
  EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  TDateTime dt = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999);
  int y, m, d, h, n, s, z;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2024, 2, 29, 23, 59, 59, 999}));
  EXPECT_EQ(DateOf(dt), EncodeDate(2024, 2, 29));
  // a time less than half a millisecond before midnight rounds to the next day's midnight, before
  // 30/12/1899 too (the day is the integral part, the time the fraction's absolute value)
  struct {
    TDateTime dt;
    int y, m, d;
  } const midnights[] = {{EncodeDate(2024, 2, 28) + 0.9999999999, 2024, 2, 29},
                         {-1.9999999999, 1899, 12, 30},
                         {-2.9999999999, 1899, 12, 29},
                         {-0.9999999999, 1899, 12, 31}};
  for (const auto& c : midnights) {
    DecodeDate(c.dt, y, m, d);
    DecodeTime(c.dt, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{c.y, c.m, c.d, 0, 0, 0, 0})) << c.dt;
  }
  EXPECT_EQ(DayOfWeek(EncodeDate(2025, 3, 7)), 6);   // a Friday
  EXPECT_EQ(DayOfWeek(EncodeDate(2025, 3, 9)), 1);   // a Sunday
  EXPECT_EQ(IncMonth(EncodeDate(2025, 1, 31), 1), EncodeDate(2025, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 2, 29), 12), EncodeDate(2025, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2025, 3, 31), -1), EncodeDate(2025, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2025, 1, 15), -13), EncodeDate(2023, 12, 15));
  EXPECT_EQ(FromQDateTime(ToQDateTime(dt)), dt);
  EXPECT_EQ(ToQDate(EncodeDate(2025, 3, 7)), QDate(2025, 3, 7));

  SetLocalClockOffset(1.0);
  TDateTime shifted = Now();
  SetLocalClockOffset(0);
  EXPECT_NEAR(shifted - Now(), 1.0, 0.01);
}

TEST(DateTime, FormatTokens) {
  const TDateTime dt = EncodeDate(2025, 3, 7) + EncodeTime(14, 5, 9, 123);
  const std::pair<const char*, const char*> cases[] = {
      {"dd/mm/yyyy", "07/03/2025"},
      {"d/m/yy", "7/3/25"},
      {"hh:nn:ss", "14:05:09"},
      {"hh:mm", "14:05"},                 // m after h is minutes
      {"ddmmyy", "070325"},
      {"yyyymmdd", "20250307"},
      {"dd/mm/yyyy hh:nn:ss.zzz", "07/03/2025 14:05:09.123"},
      {"mmmm", "março"},
      {"mmm/yyyy", "mar/2025"},
      {"dddd", "sexta-feira"},
      {"ddddd", "07/03/2025"},
      {"c", "07/03/2025 14:05:09"},
      {"h:nn am/pm", "2:05 pm"},
      {"'Data: 'dd \"de\" mm", "Data: 07 de 03"},
      {"HH:NN", "14:05"},
  };
  for (const auto& [f, expected] : cases) EXPECT_EQ(FormatDateTime(f, dt), QString::fromUtf8(expected)) << f;
  EXPECT_EQ(DateToStr(dt), "07/03/2025");
  EXPECT_EQ(TimeToStr(dt), "14:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2025, 3, 7)), "07/03/2025");   // no time at midnight
}

TEST(DateTime, ReadingDates) {
  EXPECT_EQ(StrToDate("07/03/2025"), EncodeDate(2025, 3, 7));
  EXPECT_EQ(StrToDate(" 7/3/2025 "), EncodeDate(2025, 3, 7));
  EXPECT_EQ(StrToDate("7/3/25"), EncodeDate(2025, 3, 7));       // two-digit years: a window around now
  EXPECT_EQ(StrToDate("01/01/99"), EncodeDate(1999, 1, 1));
  int y, m, d;
  DecodeDate(Date(), y, m, d);
  EXPECT_EQ(StrToDate("05/04"), EncodeDate(y, 4, 5));           // day and month: this year
  for (const char* bad : {"31/02/2025", "2025-03-07", "abc", "", "07/13/2025", "07/03/2025 x"}) {
    TDateTime out;
    EXPECT_FALSE(TryStrToDate(bad, out)) << bad;
    EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
  }
  EXPECT_EQ(StrToDateTime("07/03/2025 14:05:09"), EncodeDate(2025, 3, 7) + EncodeTime(14, 5, 9));
  EXPECT_EQ(StrToDateTime("07/03/2025 14:05"), EncodeDate(2025, 3, 7) + EncodeTime(14, 5, 0));
  EXPECT_EQ(StrToDateTime("07/03/2025"), EncodeDate(2025, 3, 7));
  EXPECT_THROW(StrToDateTime("07/03/2025 25:00"), EConvertError);
}

TEST(Variant, ConversionsAndEquality) {
  const TDateTime day = EncodeDate(2025, 3, 7);
  EXPECT_EQ(Variant::fromDateTime(day).toString(), "07/03/2025");
  EXPECT_EQ(Variant::fromDateTime(day + EncodeTime(8, 30, 0)).toString(), "07/03/2025 08:30:00");
  EXPECT_EQ(Variant(1234.5).toString(), "1234,5");
  EXPECT_EQ(Variant(int64_t(42)).toString(), "42");
  EXPECT_EQ(Variant(true).toString(), "True");
  EXPECT_EQ(Variant().toString(), "");
  EXPECT_EQ(Variant().toInt(), 0);
  EXPECT_EQ(Variant().toFloat(), 0);
  EXPECT_FALSE(Variant().toBool());
  EXPECT_EQ(Variant("12").toInt(), 12);
  EXPECT_EQ(Variant("2,5").toFloat(), 2.5);
  EXPECT_EQ(Variant(2.5).toInt(), 2);   // half to even, as Delphi's variants
  EXPECT_EQ(Variant(3.5).toInt(), 4);
  EXPECT_EQ(Variant("07/03/2025").toDateTime(), day);
  EXPECT_THROW(Variant("abc").toInt(), EConvertError);
  EXPECT_THROW(Variant("1.5").toFloat(), EConvertError);
  EXPECT_EQ(Variant(QByteArray("ab")).toBlob(), QByteArray("ab"));

  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant(), Variant::null());
  EXPECT_NE(Variant(), Variant(0));
  EXPECT_NE(Variant("1"), Variant(1));
  EXPECT_NE(Variant::fromDateTime(1), Variant(1.0));
  EXPECT_EQ(Variant::fromDateTime(day), Variant::fromDateTime(day));
  EXPECT_TRUE(VarIsNull(Variant()));
}

// Copies, moves and assignments between every pair of kinds keep the value and the type, and the
// source keeps its own (a copy of a text shares nothing that a later change could reach).
TEST(Variant, CopyMoveAndAssignAcrossKinds) {
  const TDateTime day = EncodeDate(2025, 3, 7);
  const std::vector<Variant> kinds = {Variant(),          Variant(true),         Variant(7),
                                      Variant(int64_t(1) << 40), Variant(2.25), Variant::fromDateTime(day),
                                      Variant(QStringLiteral("Conta à pagar")), Variant(QByteArray("\x01\x02", 2))};
  for (const Variant& a : kinds) {
    Variant copy(a);
    EXPECT_EQ(copy.type(), a.type());
    EXPECT_EQ(copy.isInt64(), a.isInt64());
    EXPECT_TRUE(copy == a || a.isNull());
    Variant moved(std::move(copy));
    EXPECT_EQ(moved.type(), a.type());
    EXPECT_EQ(moved.toString(), a.toString());
    for (const Variant& b : kinds) {
      Variant x(a);
      x = b;
      EXPECT_EQ(x.type(), b.type());
      EXPECT_EQ(x.toString(), b.toString());
      Variant y(b), z(a);
      z = std::move(y);
      EXPECT_EQ(z.type(), b.type());
      EXPECT_EQ(z.toString(), b.toString());
    }
    Variant self(a);
    const Variant& alias = self;
    self = alias;
    EXPECT_EQ(self.toString(), a.toString());
  }
  std::vector<Variant> row(3, Variant(QStringLiteral("abc")));
  row.reserve(100);   // moved on growth
  row[1] = Variant(5);
  EXPECT_EQ(row[0].toString(), "abc");
  EXPECT_EQ(row[1].toInt(), 5);
  EXPECT_EQ(row[2].toString(), "abc");
}

// A text reads back the same whatever its string's make: characters of their own block, fixed
// characters, characters far into a larger block, a null and an empty text; the value holds one
// reference to the characters while it lives and lets go of it when it goes.
TEST(Variant, TextsReadBackInEveryFormAndLetGoOfTheirCharacters) {
  QString far(70000, QLatin1Char('x'));
  far.append(QStringLiteral("fim"));
  far.remove(0, 69998);   // (the characters now lie past the first 65,536 of their block)
  const QString own = QString::fromUtf8("Conta \xc3\xa0 pagar");
  for (const auto& [text, expected] : std::vector<std::pair<QString, QString>>{
      {own, QStringLiteral("Conta à pagar")},
      {QStringLiteral("fixo"), QStringLiteral("fixo")},
      {far, QStringLiteral("xxfim")},
      {QString(), QString()},
      {QString::fromUtf8(""), QString()},
  }) {
    ASSERT_EQ(text, expected);
    std::vector<Variant> values;
    values.emplace_back(text);
    values.emplace_back(QString(text));
    for (int k = 0; k < 40; ++k) values.push_back(values[static_cast<size_t>(k) % 2]);   // copies, moved as it grows
    for (const Variant& v : values) {
      EXPECT_EQ(v.type(), Variant::Type::String);
      EXPECT_EQ(v.toString(), expected);
      EXPECT_EQ(v.toString().isNull(), text.isNull()) << expected.toStdString();
      EXPECT_EQ(v, Variant(expected));
    }
    Variant moved(std::move(values[0]));
    EXPECT_EQ(moved.toString(), expected);
    EXPECT_EQ(values[0].type(), Variant::Type::String);
    EXPECT_TRUE(values[0].toString().isEmpty());
    values[1] = Variant(7);
    EXPECT_EQ(values[1].toInt(), 7);
  }
  // the values gone, each string is again the only holder of its characters
  EXPECT_TRUE(const_cast<QString&>(own).isDetached());
  EXPECT_TRUE(far.isDetached());
  QByteArray bytes("\x00\x01", 2);
  {
    Variant b(bytes), c(b), e{QByteArray("")}, n{QByteArray()};
    EXPECT_EQ(c.toBlob(), bytes);
    EXPECT_FALSE(e.toBlob().isNull());
    EXPECT_TRUE(n.toBlob().isNull());
    EXPECT_EQ(n.type(), Variant::Type::Blob);
    Variant m(std::move(b));
    EXPECT_EQ(m.toBlob(), bytes);
    EXPECT_TRUE(b.toBlob().isEmpty());
  }
  EXPECT_TRUE(bytes.isDetached());
}

TEST(StringList, LinesValuesAndVersions) {
  TStringList l;
  l.SetText("SELECT *\r\nFROM T\nWHERE X = 1\r");
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l[2], "WHERE X = 1");
  EXPECT_EQ(l.Text(), "SELECT *\r\nFROM T\r\nWHERE X = 1\r\n");
  EXPECT_EQ(l.IndexOf("from t"), 1);
  EXPECT_EQ(l.IndexOf("nothing"), -1);
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Text(), "");

  TStringList p;
  p.Add("DEFAULT COMPANY=5");
  p.Add("LANGUAGE=2");
  EXPECT_EQ(p.Values("language"), "2");
  EXPECT_EQ(p.Values("missing"), "");
  EXPECT_EQ(p.Names(0), "DEFAULT COMPANY");
  p.SetValues("Language", "3");
  EXPECT_EQ(p.Count(), 2);
  EXPECT_EQ(p.Values("LANGUAGE"), "3");
  p.SetValues("LANGUAGE", "");     // an empty value removes the line
  EXPECT_EQ(p.Count(), 1);
  p.SetValues("X", "1=2");
  EXPECT_EQ(p.Values("x"), "1=2");

  // Every change, and every copy, has a stamp of its own.
  TStringList a;
  unsigned v0 = a.version();
  a.Add("x");
  EXPECT_NE(a.version(), v0);
  TStringList b = a;
  EXPECT_NE(b.version(), a.version());
  unsigned vb = b.version();
  b = TStringList(QStringList{"y"});
  EXPECT_NE(b.version(), vb);
  EXPECT_EQ(b[0], "y");
}

TEST(StringList, FilesInTheWindowsCodePage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("lista.txt");

  // Every line, the last one too, ends with CR LF; accented letters take one byte each.
  TStringList l(QStringList{QString::fromUtf8("Ação"), "", "fim"});
  l.SaveToFile(path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("A\xe7\xe3o\r\n\r\nfim\r\n"));
  f.close();

  // Reading splits on CR LF, LF or CR; a final break gives no empty last line.
  struct {
    QByteArray bytes;
    QStringList lines;
  } casos[] = {
      {"A\xe7\xe3o\r\n\r\nfim\r\n", {QString::fromUtf8("Ação"), "", "fim"}},
      {"um\ndois\rtres", {"um", "dois", "tres"}},
      {"um\r\n", {"um"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    TStringList lida;
    lida.Add("antiga");
    lida.LoadFromFile(path);
    EXPECT_EQ(lida.lines(), c.lines) << c.bytes.toStdString();
  }

  // A write cut short (a full disk) fails and keeps the file it was to replace, with nothing beside it.
  {
    TStringList grande;
    for (int i = 0; i < 10; ++i) grande.Add(QString(398, QLatin1Char('9')));
    bool falhou = false;
    {
      testes::LimiteDeArquivo limite(1024);
      ASSERT_TRUE(limite.ok());
      try {
        grande.SaveToFile(path);
      } catch (const Exception& e) {
        falhou = e.message().contains(path);
      }
    }
    EXPECT_TRUE(falhou);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\r\n"));   // the last file of the table above
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  // A file that cannot be written fails with the file's name and leaves nothing behind.
  const QString semPasta = dir.filePath("nao/existe.txt");
  try {
    l.SaveToFile(semPasta);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.message().contains(semPasta)) << e.message().toStdString();
  }
  EXPECT_FALSE(QFile::exists(semPasta));
  TStringList nada;
  EXPECT_THROW(nada.LoadFromFile(dir.filePath("ausente.txt")), Exception);
  // Nothing but the file itself is left in the folder (the temporary copy is gone).
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.txt"});
}

}  // namespace

namespace {

// Why a file failed, told in Portuguese where the system words it in English (its C locale).
TEST(Messages, FileErrorsInPortuguese) {
  const std::string antes = std::setlocale(LC_MESSAGES, nullptr);
  std::setlocale(LC_MESSAGES, "C");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile ausente(dir.filePath("nao/existe.ret"));
  EXPECT_FALSE(ausente.open(QIODevice::ReadOnly));
  QFile semNome{QString()};
  EXPECT_FALSE(semNome.open(QIODevice::ReadOnly));
  QFile pasta(dir.path());
  EXPECT_FALSE(pasta.open(QIODevice::WriteOnly));
  QFile cheio(QStringLiteral("/dev/full"));
  ASSERT_TRUE(cheio.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  EXPECT_EQ(cheio.write("x", 1), -1);
  const std::pair<QFile*, const char*> casos[] = {
      {&ausente, "o arquivo ou a pasta não existe"},
      {&semNome, "nenhum arquivo foi informado"},
      {&pasta, "o nome é de uma pasta, não de um arquivo"},
      {&cheio, "não há espaço livre no disco"},
  };
  for (const auto& [arquivo, motivo] : casos)
    EXPECT_EQ(FileErrorReason(*arquivo).toStdString(), motivo) << arquivo->errorString().toStdString();
  std::setlocale(LC_MESSAGES, antes.c_str());
}

}  // namespace
