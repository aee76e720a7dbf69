// The report-parameter base and its exports.
#include "core/c_print_form5.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/datamodule.h"
#include "core/f_preview.h"
#include "core/f_relatorio_exportar.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"


namespace {

// Builds a report's parameter window, guards its view and print buttons, and carries a query's
// rows to a workbook or a report to a PDF file. The constructor wires the buttons to virtual click
// methods; FormCreate then puts those handlers behind a guard with one shared flag, so the two
// buttons shut each other out. Both spreadsheet exports follow one path through Planilha: add
// sheets, write cells, then Salva, which puts the finished file in the target's place. A cell that
// cannot be written throws, and the half-made file is removed on the way out.
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

ui::TSpeedButton* Botao(ui::TToolBar* bar, const QString& name, const QString& caption, const QString& hint) {
  auto* b = new ui::TSpeedButton(bar, name, caption);
  if (!hint.isEmpty()) b->SetHint(hint);
  return b;
}

// The workbook under construction. It is written to a file of its own beside the target and moved
// over the target only once complete, so a failure leaves the target as it was.
class Planilha {
 public:
  explicit Planilha(const QString& destino) : destino_(destino) {
    const QFileInfo fi(destino);
    // For a target rel.xlsx this gives .~rel.xlsx.part in the same folder. Same folder means same
    // file system, which the rename in Salva needs to replace the target in one step.
    parcial_ = fi.absoluteDir().filePath(QStringLiteral(".~") + fi.fileName() + QStringLiteral(".part"));
    QFile::remove(parcial_);
    wb_ = workbook_new(QFile::encodeName(parcial_).constData());
    if (!wb_) throw rtl::Exception(QStringLiteral("Não foi possível criar o arquivo %1").arg(destino));
    data_ = workbook_add_format(wb_);
    format_set_num_format(data_, "dd/mm/yyyy");
    dataHora_ = workbook_add_format(wb_);
    format_set_num_format(dataHora_, "dd/mm/yyyy hh:mm:ss");
    inteiro_ = workbook_add_format(wb_);
    format_set_num_format(inteiro_, "0");
  }
  // Finds wb_ still set only when Salva was not reached. workbook_close frees the workbook but
  // also writes the file as it does so, so the removal has to come after it.
  ~Planilha() {
    if (wb_) {
      workbook_close(wb_);
      QFile::remove(parcial_);
    }
  }
  // Without a name the library numbers the sheet itself. A name it refuses, such as one over 31
  // characters, gives a null sheet and so an exception.
  lxw_worksheet* Folha(const QString& nome = {}) {
    const QByteArray n = nome.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb_, nome.isEmpty() ? nullptr : n.constData());
    if (!ws) throw rtl::Exception(QStringLiteral("Nome de planilha inválido: %1").arg(nome));
    return ws;
  }
  // Rows and columns count from 0. The format ends at 1,048,576 rows and 32,767 characters in a
  // cell; beyond that the library returns an error code, which verifica turns into an exception.
  void Texto(lxw_worksheet* ws, int lin, int col, const QString& t) {
    verifica(worksheet_write_string(ws, lin, col, t.toUtf8().constData(), nullptr));
  }
  void Numero(lxw_worksheet* ws, int lin, int col, double v) {
    verifica(worksheet_write_number(ws, lin, col, v, nullptr));
  }
  void Inteiro(lxw_worksheet* ws, int lin, int col, double v) {
    verifica(worksheet_write_number(ws, lin, col, v, inteiro_));
  }
  // The sheet counts days from 31/12/1899 as day 0 and holds a 29/02/1900 that never was: from
  // 01/03/1900 on its serial is the day count from 30/12/1899, before that one less. A day before
  // 01/01/1900 is no date of the sheet's and goes as its text.
  void Data(lxw_worksheet* ws, int lin, int col, rtl::TDateTime v) {
    const bool comHora = v != std::floor(v);
    if (v < 2) {
      Texto(ws, lin, col, rtl::FormatDateTime(comHora ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : QStringLiteral("dd/mm/yyyy"), v));
      return;
    }
    // 01/01/1900 is 2 here and goes out as 1, 28/02/1900 is 60 and goes out as 59, 01/03/1900 is
    // 61 and stays 61; serial 60, the day that never was, is not produced for a day.
    verifica(worksheet_write_number(ws, lin, col, v < 61 ? v - 1 : v, comHora ? dataHora_ : data_));
  }
  // A field's value in its cell: numbers as numbers, except one of more digits than a double holds,
  // which goes as the text of its digits; dates as dates; every other field as text, whatever its
  // text looks like (a code "00123" stays "00123"). texto is the text written for such a field.
  void Campo(lxw_worksheet* ws, int lin, int col, const db::TField& f, const QString& texto) {
    switch (f.DataType()) {
      case db::TFieldType::ftFloat:
      case db::TFieldType::ftCurrency:
      case db::TFieldType::ftInteger: {
        const rtl::Variant v = f.Value();
        // A value held as a string, or a whole number of 16 digits or more, is written as AsString
        // gives it, since a double could change its last digits. 999999999999999 still goes as a
        // number, 1000000000000000 as text.
        if (v.type() == rtl::Variant::Type::String || (v.type() == rtl::Variant::Type::Integer && DigitosDemais(v.toInt())))
          Texto(ws, lin, col, f.AsString());
        else if (f.DataType() == db::TFieldType::ftInteger)
          Inteiro(ws, lin, col, static_cast<double>(f.AsInteger()));
        else
          Numero(ws, lin, col, f.AsFloat());
        return;
      }
      case db::TFieldType::ftDateTime: Data(ws, lin, col, f.AsDateTime()); return;
      default: Texto(ws, lin, col, texto); return;
    }
  }
  void Salva() {
    const lxw_error e = workbook_close(wb_);
    // workbook_close frees the workbook whether or not it succeeds. Clearing the pointer before
    // the result is looked at keeps the destructor from closing it a second time.
    wb_ = nullptr;
    if (e != LXW_NO_ERROR) {
      QFile::remove(parcial_);
      throw rtl::Exception(QString::fromUtf8(lxw_strerror(e)));
    }
    // rename(2) replaces the target in one step: if it fails, the old file is still there.
    if (std::rename(QFile::encodeName(parcial_).constData(), QFile::encodeName(destino_).constData()) != 0) {
      QFile::remove(parcial_);
      throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(destino_));
    }
  }

 private:
  // More significant digits than the 15 a double keeps exactly.
  static bool DigitosDemais(int64_t v) {
    // The magnitude is taken in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart and negating it as signed would overflow; here it becomes 9223372036854775808
    // and counts as too long.
    const uint64_t a = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return a >= 1000000000000000ULL;
  }
  static void verifica(lxw_error e) {
    if (e != LXW_NO_ERROR) throw rtl::Exception(QString::fromUtf8(lxw_strerror(e)));
  }
  QString destino_, parcial_;
  lxw_workbook* wb_ = nullptr;
  lxw_format* data_ = nullptr;
  lxw_format* dataHora_ = nullptr;
  lxw_format* inteiro_ = nullptr;
};

}  // namespace

void AbrePlanilha(const QString& arquivo) {
  if (!AbreArquivo(arquivo))
    ui::MessageBoxFlags(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                       "Verifique se algum destes softwares estão instalado!"),
                        ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
}

TF_Print_Form5::TF_Print_Form5(ui::TComponent* AOwner, const QString& name) : TF_Global_Form5(AOwner, name) {
  SetCaption(QStringLiteral("Relatorio"));
  KeyPreview = true;
  EnterRule = ui::erMemoKeeps;
  B_Visualiza = Botao(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                      QStringLiteral("Exibir o relatório em vídeo"));
  // The call is virtual, so a press reaches a descendant's override even though the button is
  // wired here in the base constructor.
  B_Visualiza->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
  B_Imprime = Botao(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
  B_Exportar = Botao(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), {});
  B_Exportar->SetVisible(false);
  B_Envia = Botao(ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
  B_Envia->SetVisible(false);
  B_Sair = Botao(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  // Left to right: the visible buttons first; a descendant that shows Export or Send places them.
  B_Visualiza->SetBounds(2, 2, 70, 36);
  B_Imprime->SetBounds(74, 2, 70, 36);
  B_Sair->SetBounds(146, 2, 70, 36);
  B_Exportar->SetBounds(218, 2, 70, 36);
  B_Envia->SetBounds(290, 2, 70, 36);

  siLang_F_Print_Form5 = new ui::TsiLang(this, QStringLiteral("siLang_F_Print_Form5"));
  struct Traducao {
    const char* componente;
    QString es, en, dicaEs, dicaEn;
  };
  const Traducao traducoes[] = {
      {"B_Visualiza", QStringLiteral("&Ver"), QStringLiteral("&View"), QStringLiteral("Vea el informe en video"),
       QStringLiteral("View the report on video")},
      {"B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("&Print"), QStringLiteral("Imprimir el informe"),
       QStringLiteral("Print the report")},
      {"B_Envia", QStringLiteral("&Envia"), QStringLiteral("&Send"), QStringLiteral("Enviar correo"),
       QStringLiteral("Send E-mail")},
      {"B_Sair", QStringLiteral("&Salir"), QStringLiteral("E&xit"), QStringLiteral("Cierre la ventana"),
       QStringLiteral("Close the window")},
  };
  for (const Traducao& t : traducoes) {
    const QString c = QString::fromLatin1(t.componente);
    siLang_F_Print_Form5->SetCaption(c, ui::LangSpanish, t.es);
    siLang_F_Print_Form5->SetCaption(c, ui::LangEnglish, t.en);
    siLang_F_Print_Form5->SetHint(c, ui::LangSpanish, t.dicaEs);
    siLang_F_Print_Form5->SetHint(c, ui::LangEnglish, t.dicaEn);
  }
  // The window's own caption is keyed by the name it was given, so a descendant created under
  // another name is translated too.
  siLang_F_Print_Form5->SetCaption(name, ui::LangSpanish, QStringLiteral("Reporte"));
  siLang_F_Print_Form5->SetCaption(name, ui::LangEnglish, QStringLiteral("Report"));
  if (DataModule_Library) siLang_F_Print_Form5->SetDispatcher(&DataModule_Library->siLangDispatcher_Main);
}

// Must run once, after the handlers are in place: what OnClick holds now is stored and later
// called from behind the guard. A second run would store the guard as its own handler, and a press
// would then set the flag, meet it set and abort.
void TF_Print_Form5::FormCreate(ui::TObject*) {
  ui::Application().ProcessMessages();
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](ui::TObject* s) { ExecutaVisualizaFilho(s); };
  B_Imprime->OnClick = [this](ui::TObject* s) { ExecutaImprimeFilho(s); };
  BotaoClicado = false;
}

// Runs one stored handler with the shared flag up. Abort comes before the flag is touched, so a
// refused press leaves the running click's flag alone. Libera lowers it on return and on an
// exception; without that, one failed report would block both buttons.
void TF_Print_Form5::ExecutaGuardado(ui::TNotifyEvent& evento, ui::TObject* Sender) {
  SetActiveControl(nullptr);
  if (BotaoClicado) rtl::Abort();
  BotaoClicado = true;
  struct Libera {
    bool& b;
    ~Libera() { b = false; }
  } libera{BotaoClicado};
  if (evento) evento(Sender);
}

void TF_Print_Form5::ExecutaVisualizaFilho(ui::TObject* Sender) { ExecutaGuardado(EventoVisualizaFilho, B_Visualiza); }

void TF_Print_Form5::ExecutaImprimeFilho(ui::TObject* Sender) { ExecutaGuardado(EventoImprimeFilho, B_Imprime); }

void TF_Print_Form5::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erMemoKeeps); }

void TF_Print_Form5::B_SairClick(ui::TObject*) { Close(); }

void TF_Print_Form5::ToolButton6Click(ui::TObject*) { Close(); }

void TF_Print_Form5::B_ConfiguraClick(ui::TObject*) { PrintDialog1.Execute(); }

void TF_Print_Form5::Preview(ui::TObject*, rpt::TReport& Report) {
  std::unique_ptr<TF_Preview> f(ui::Create<TF_Preview>(this));
  f->Execute(Report);
}

// Replaces an existing file without asking. The headings are written before the loop, so an empty
// query still gives its heading row. EAbort passes on to the caller; other standard exceptions end
// in the message box.
void TF_Print_Form5::exportar_excel2(db::TDataSet& Q_Registro, const QString& caminho) {
  try {
    {
      Planilha p(caminho);
      lxw_worksheet* ws = p.Folha(QStringLiteral("Relatório"));
      p.Folha();
      const int n = Q_Registro.FieldCount();
      for (int c = 0; c < n; ++c) p.Texto(ws, 0, c, Q_Registro.Fields(c).DisplayLabel);
      int lin = 1;
      Q_Registro.DisableControls();
      // Enables the controls again also when a cell write throws; DisableControls must not be left
      // without its counterpart.
      struct Reabilita {
        db::TDataSet& d;
        ~Reabilita() { d.EnableControls(); }
      } reabilita{Q_Registro};
      for (Q_Registro.First(); !Q_Registro.Eof(); Q_Registro.Next(), ++lin) {
        for (int c = 0; c < n; ++c) {
          const db::TField& f = Q_Registro.Fields(c);
          if (!f.IsNull()) p.Campo(ws, lin, c, f, f.DisplayText());
        }
      }
      p.Salva();
    }
    if (ui::MessageBoxFlags(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                            QStringLiteral(".:: Processo Concluído ::."), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
      AbrePlanilha(caminho);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception&) {
    ui::MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                  "Office ou OpenOffice."),
                   ui::mtInformation, ui::mbOK);
  }
}

// A zero or negative column count means every field; 12 asked of a query with 8 fields gives 8.
// The headings are written along with the first record, so an empty query gives a sheet without
// them.
void TF_Print_Form5::exportar_excel(db::TDataSet& Q_Registro, const QString& caminho, int NumeroTotalColunas) {
  if (QFile::exists(caminho) && ui::MessageDlg(kSobrescrever, ui::mtWarning, ui::mbYesNo) != ui::mrYes) return;
  Planilha p(caminho);
  lxw_worksheet* ws = p.Folha();
  // A count beyond the query's fields takes the fields there are.
  const int colunas = NumeroTotalColunas <= 0 ? Q_Registro.FieldCount()
                                              : std::min(NumeroTotalColunas, Q_Registro.FieldCount());
  std::vector<double> larguras(static_cast<size_t>(colunas), LXW_DEF_COL_WIDTH);
  // Widths only grow from the library's default of 8.43: a heading of 4 letters asks for 7 and
  // changes nothing, a text of 10 letters asks for 15 and gets it.
  auto alarga = [&](int c, double largura) {
    if (larguras[static_cast<size_t>(c)] < largura) larguras[static_cast<size_t>(c)] = largura;
  };
  {
    ui::THourGlass espera(ui::TCursor::crSQLWait);
    Q_Registro.DisableControls();
    struct Reabilita {
      db::TDataSet& d;
      ~Reabilita() { d.EnableControls(); }
    } reabilita{Q_Registro};
    int r = 0;
    for (Q_Registro.First(); !Q_Registro.Eof(); Q_Registro.Next()) {
      ++r;
      for (int c = 0; c < colunas; ++c) {
        const db::TField& f = Q_Registro.Fields(c);
        if (r == 1) {
          p.Texto(ws, 0, c, f.DisplayLabel);
          alarga(c, f.DisplayLabel.length() + 3);
        }
        // Tested after the heading is written, so a Null in the first record does not cost the
        // column its title.
        if (f.IsNull()) continue;
        const QString texto = f.AsString();
        alarga(c, texto.length() + 5);
        // By the field's type, not by how its text reads: a text column stays text.
        p.Campo(ws, r, c, f, texto);
      }
    }
  }
  // The widest text is known only after the last record, and Salva closes the workbook, so the
  // widths have to be set between the two.
  for (int c = 0; c < colunas; ++c) worksheet_set_column(ws, c, c, larguras[static_cast<size_t>(c)], nullptr);
  p.Salva();
  ui::ShowMessage(kExportado);
}

// The device, file name and dialog settings must be made before Print. They are not put back here,
// so a later print of the same report on paper has to set them again.
void TF_Print_Form5::exportar_pdf(rpt::TReport& relatorio, const QString& caminho) {
  if (QFile::exists(caminho) && ui::MessageDlg(kSobrescrever, ui::mtWarning, ui::mbYesNo) != ui::mrYes) return;
  relatorio.DeviceType = rpt::TDeviceType::dtPdfFile;
  relatorio.OutputFileName = caminho;
  relatorio.ShowPrintDialog = false;
  relatorio.Print();
  ui::ShowMessage(kExportado);
}

// The dialog borrows the query and the report as plain pointers, so both must live until ShowModal
// returns.
void TF_Print_Form5::exportar_relatorio(db::TDataSet* Q_Registro, rpt::TReport* relatorio, int NumeroTotalColunas) {
  std::unique_ptr<TF_RelatorioExportar> f(ui::Create<TF_RelatorioExportar>(this));
  f->Q_Registro = Q_Registro;
  f->ppRelatorio = relatorio;
  f->NumeroTotalColunas = NumeroTotalColunas;
  f->ShowModal();
}
