#pragma once
// The settlement window over the embedded ERP database: opened by the fixture, titles added by key,
// the kind of settlement chosen, and the receipt window that the kind opens driven by a script.
#include <functional>

#include "platform/ui/application.h"
#include "receivables/u_recebimento_titulo.h"
#include "tests/common/erp_test_db.h"

class JanelaLiquidacao : public ErpDbTest {
 public:
  void TearDown() override {
    delete F_Recebimento_Titulo;
    ErpDbTest::TearDown();
  }
  void AbreJanela() {
    F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(&ui::Application());
    F_Recebimento_Titulo->Show();
  }
  TF_Recebimento_Titulo& W() { return *F_Recebimento_Titulo; }
  void BuscaChave(int chave) {
    W().Edit1->SetText(QString::number(chave));
    W().Edit1Exit(W().Edit1);
  }
  void Tipo(int codigo) {
    W().Edit3->SetText(QString::number(codigo));
    W().Edit3Exit(W().Edit3);
  }
  // Settles the marked titles with kind `tipo`; the script runs the window `janela` that opens.
  template <class Janela>
  void Liquida(int tipo, const char* janela, std::function<void(Janela&)> script) {
    Tipo(tipo);
    ui.OnModal(QString::fromLatin1(janela), [script](ui::TForm& f) { script(dynamic_cast<Janela&>(f)); });
    W().b_baixarClick(W().b_baixar);
  }
  int Conta(const QString& sql) { return one(sql).toInt(); }
};
