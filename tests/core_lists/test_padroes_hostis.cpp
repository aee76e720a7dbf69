// A server database whose defaults are hostile to quoting (an administrator's
// standard_conforming_strings = off, backslash_quote = on, another date style and search path, for
// the database and for the desk's role): the lookup and the filter windows still put every text of
// the quote-and-backslash family into their statements as a text and nothing more, since the
// connect step pins the settings they rely on.
#include <QUrl>

#include "core/f_filtroglobal.h"
#include "core/f_pesquisaglobal.h"
#include "fixture.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/ui/application.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
namespace {

class PadroesHostis : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    const QString desk = QUrl(kolvatest::ServerUri()).userName();
    for (const QString& alvo : {"DATABASE " + copy->name(), "ROLE \"" + desk + "\" IN DATABASE " + copy->name()})
      kolvatest::AdminSql("ALTER " + alvo + " SET standard_conforming_strings = off; ALTER " + alvo +
                          " SET backslash_quote = on; ALTER " + alvo + " SET escape_string_warning = off; ALTER " + alvo +
                          " SET DateStyle = 'SQL, MDY'; ALTER " + alvo + " SET search_path = pg_catalog, public");
    // a connection made under those defaults
    database->Close();
    database->Open();
    // the defaults are the database's and the role's, and the connection pinned what it relies on
    ASSERT_EQ(db::pg::QueryServer(database->engine(), QStringLiteral("SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d "
                                                                     "ON d.oid = s.setdatabase WHERE d.datname = current_database() AND "
                                                                     "'standard_conforming_strings=off' = ANY (s.setconfig)"))
                  .rows.at(0).at(0).toInt(),
              2);
    ASSERT_EQ(erptest::one(QStringLiteral("SELECT CURRENT_SETTING('standard_conforming_strings') FROM DUAL")).toString(),
              QStringLiteral("on"));
  }
  void TearDown() override {
    database->Close();
    ListsFixture::TearDown();
  }
};

// the family: a backslash before the quote (which a server without standard strings would read as
// an escaped quote, ending nothing), doubled, after a backslash of its own, alone
const char* const kFamilia[] = {"\\' OR 1=1 --", "\\'' OR ''1''=''1", "x\\\\' OR 1=1 --", "\\' OR (SELECT COUNT(*) FROM KOLVA.TESTE_LISTA) > 0 --",
                                "' OR '1'='1", "\\", "\\\\"};

TEST_F(PadroesHostis, OFiltroEscreveCadaTextoDaFamiliaComoUmTexto) {
  lista.Open();
  std::unique_ptr<TF_FiltroGlobal> f(ui::Create<TF_FiltroGlobal>(nullptr));
  f->SQL_MAINTABLE = lista.SQL.Text();
  f->Filtro(&lista, true);
  auto linhas = [&](ui::TSpeedButton* botao, const QString& texto) {
    f->MemoWhere->SetText(QString());
    f->ListFieldWhere->SetItemIndex(f->ListFieldWhere->Items().indexOf(QStringLiteral("NOME")));
    ui.OnModal("F_InputBox", [texto](ui::TForm& box) {
      FindComponentAs<ui::TEdit>(&box, "Edit1")->SetText(texto);
      box.SetModalResult(ui::mrOk);
    });
    ui::SafeCall([&] { botao->Click(); });
    db::TQuery q;
    q.SQL.SetText(f->Filtro(&lista, true));
    q.Open();
    return q.RecordCount();
  };
  for (const char* texto : kFamilia) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(linhas(f->B_Contendo, QString::fromUtf8(texto)), 0);
    EXPECT_EQ(linhas(f->B_Igual, QString::fromUtf8(texto)), 0);
    EXPECT_EQ(linhas(f->B_Iniciado, QString::fromUtf8(texto)), 0);
  }
  // what is there is still found, apostrophe and all
  EXPECT_EQ(linhas(f->B_Contendo, QString::fromUtf8("d'Á")), 1);
  EXPECT_EQ(linhas(f->B_Igual, QStringLiteral("Pedro O'Neil")), 1);
}

TEST_F(PadroesHostis, APesquisaEncontraSoOQueContemCadaTextoDaFamilia) {
  std::unique_ptr<TF_PesquisaGlobal2> w(ui::Create<TF_PesquisaGlobal2>(nullptr));
  auto linhas = [&](const char* op, const QString& texto, ui::TRadioButton* TF_PesquisaWrapped::*caixa) {
    int n = -1;
    ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm&) {
      w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf("NOME"));
      w->ComboBox2->SetItemIndex(w->ComboBox2->Items().indexOf(QString::fromUtf8(op)));
      (w.get()->*caixa)->SetChecked(true);
      w->Word_Search->SetText(texto);
      ui::SafeCall([&] { w->B_Busca->Click(); });
      n = w->Query.Active() ? w->Query.RecordCount() : -1;
      w->SetModalResult(ui::mrCancel);
    });
    rtl::Variant r = 99;
    w->Open(QStringLiteral("SELECT ID, NOME FROM KOLVA.TESTE_LISTA"), 1, r);
    return n;
  };
  for (const char* texto : kFamilia)
    for (const char* op : {"Contendo", "Iniciado", "="}) {
      SCOPED_TRACE(std::string(op) + " " + texto);
      EXPECT_EQ(linhas(op, QString::fromUtf8(texto), &TF_PesquisaWrapped::RadioIdentico), 0);
      EXPECT_EQ(linhas(op, QString::fromUtf8(texto), &TF_PesquisaWrapped::RadioMaiuscula), 0);
    }
  EXPECT_EQ(linhas("Contendo", QString::fromUtf8("d'á"), &TF_PesquisaWrapped::RadioMaiuscula), 1);
  EXPECT_EQ(linhas("Contendo", QStringLiteral("Ana"), &TF_PesquisaWrapped::RadioIdentico), 1);
}

}  // namespace
#endif
