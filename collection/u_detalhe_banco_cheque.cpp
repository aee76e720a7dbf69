// The cheque position dialogs.
#include "collection/u_detalhe_banco_cheque.h"

#include "collection/u_banco.h"
#include "platform/ui/application.h"

namespace {

// Sets the width and height itself because the caller gives only the position: 110 by 16 unless a
// width is passed. The parent is the only holder of the label, since the callers drop the returned
// pointer.
ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 110) {
  auto* l = new ui::TLabel(pai, QString(), texto);
  l->SetBounds(x, y, w, 16);
  return l;
}

}  // namespace

// linha and coluna are field names in the dataset behind DS_Banco, so each subclass differs from
// the next mainly by the two names it passes. The spin edits end at y = 94 (70 + 24), which leaves
// room in the 170 high window for a third control: the subclasses that need one put its label at
// 102 and its input from 120 to 144.
TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(ui::TComponent* AOwner, const QString& name, const QString& caption,
                                                 const QString& linha, const QString& coluna)
    : TF_Single_Form(AOwner, name) {
  SetCaption(caption);
  SetBorderStyle(ui::bsDialog);
  resize(300, 170);
  B_Sair->SetBounds(0, 0, 80, 40);
  // Read once, here: both spin edits keep this source, so the bank window has to exist before the
  // dialog is created.
  db::TDataSource* ds = Fonte();
  Rotulo(this, QStringLiteral("Linha"), 16, 52);
  SpinLinha = new ui::TDBSpinEdit(this, QStringLiteral("SpinLinha"));
  SpinLinha->SetDataSource(ds);
  SpinLinha->SetDataField(linha);
  SpinLinha->SetBounds(16, 70, 80, 24);
  Rotulo(this, QStringLiteral("Coluna"), 130, 52);
  SpinColuna = new ui::TDBSpinEdit(this, QStringLiteral("SpinColuna"));
  SpinColuna->SetDataSource(ds);
  SpinColuna->SetDataField(coluna);
  SpinColuna->SetBounds(130, 70, 80, 24);
}

// Gives null while there is no bank window, and the controls are then left without a data source
// instead of the constructor failing on a null pointer.
db::TDataSource* TF_Detalhe_Banco_Cheque::Fonte() const { return F_Banco ? F_Banco->DS_Banco : nullptr; }

void TF_Detalhe_Banco_Cheque::FormShow(ui::TObject* Sender) {
  TF_Single_Form::FormShow(Sender);
  // CanFocus is asked first because giving the focus to a control that is hidden or disabled is an
  // error in this kind of form library.
  if (SpinLinha->CanFocus()) SpinLinha->SetFocus();
}

void TF_Detalhe_Banco_Cheque::B_SairClick(ui::TObject* Sender) {
  SetActiveControl(nullptr);
  TF_Single_Form::B_SairClick(Sender);
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Valores"),
                              QStringLiteral("Detalhes do Valor..."), QStringLiteral("LINHA_VALOR"),
                              QStringLiteral("COLUNA_VALOR")) {}

TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso"),
                              QStringLiteral("Detalhes do Extenso 1..."), QStringLiteral("LINHA_EXTENSO1"),
                              QStringLiteral("COLUNA_EXTENSO1")) {}

TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso2"),
                              QStringLiteral("Detalhes do Extenso 2..."), QStringLiteral("LINHA_EXTENSO2"),
                              QStringLiteral("COLUNA_EXTENSO2")) {}

TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"),
                              QStringLiteral("Detalhes do Nominal..."), QStringLiteral("LINHA_NOMINAL"),
                              QStringLiteral("COLUNA_NOMINAL")) {}

TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Data"),
                              QStringLiteral("Detalhes da Cidade e Data..."), QStringLiteral("LINHA_DATA"),
                              QStringLiteral("COLUNA_DATA")) {}

TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), QStringLiteral("Detalhes do Ano..."),
                              QStringLiteral("LINHA_ANO"), QStringLiteral("COLUNA_ANO")) {
  Q_Casas = Make<db::TQuery>();
  Q_Casas->Name = QStringLiteral("Q_Casas");
  // The list is made of two constant rows, so no table has to hold it. CODIGO is the value that
  // goes to the bank row and DESCRICAO the text shown: choosing "2 - AA" puts 2 in
  // ANO_QUANTIDADE_CASAS.
  Q_Casas->SQL.SetText(QStringLiteral(
      "SELECT 4 CODIGO, '4 - AAAA' DESCRICAO FROM DUAL\nUNION ALL\nSELECT 2 CODIGO, '2 - AA' DESCRICAO FROM DUAL"));
  DS_Casas = Make<db::TDataSource>(Q_Casas);
  Rotulo(this, QStringLiteral("Qtd. Caracteres"), 16, 102);
  DBLookupComboBox_Casas = new ui::TDBLookupComboBox(this, QStringLiteral("DBLookupComboBox_Casas"));
  DBLookupComboBox_Casas->KeyField = QStringLiteral("CODIGO");
  DBLookupComboBox_Casas->ListField = QStringLiteral("DESCRICAO");
  // Two sources meet in this control: DS_Casas supplies the choices, while the bank's source, set
  // next, receives the chosen key.
  DBLookupComboBox_Casas->SetListSource(DS_Casas);
  DBLookupComboBox_Casas->SetDataSource(Fonte());
  DBLookupComboBox_Casas->SetDataField(QStringLiteral("ANO_QUANTIDADE_CASAS"));
  DBLookupComboBox_Casas->SetBounds(16, 120, 194, 24);
}

void TF_Detalhe_Banco_Cheque_Ano::FormShow(ui::TObject* Sender) {
  // The choices are loaded before the base show, so the combo can already find the text of the
  // row's current value when the window appears. Closing first makes a second show run the query
  // again.
  Q_Casas->Close();
  Q_Casas->Open();
  TF_Detalhe_Banco_Cheque::FormShow(Sender);
}

TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(ui::TComponent* AOwner)
    : TF_Detalhe_Banco_Cheque(AOwner, QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"),
                              QStringLiteral("Detalhes Vencimento"), QStringLiteral("LINHA_VENCIMENTO"),
                              QStringLiteral("COLUNA_VENCIMENTO")) {
  Rotulo(this, QStringLiteral("Descrição"), 16, 102);
  DBEdit_Descricao = new ui::TDBEdit(this, QStringLiteral("DBEdit_Descricao"));
  DBEdit_Descricao->SetDataSource(Fonte());
  DBEdit_Descricao->SetDataField(QStringLiteral("DESCRICAO_VENCIMENTO"));
  DBEdit_Descricao->SetBounds(16, 120, 194, 24);
}

// Calls TF_Single_Form directly and so passes over the parent class, whose show would move the
// focus to SpinLinha.
void TF_Detalhe_Banco_Cheque_Vencimento::FormShow(ui::TObject* Sender) { TF_Single_Form::FormShow(Sender); }
