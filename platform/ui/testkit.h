#pragma once
// Test support for window tests (header only; include it from GoogleTest tests that link Qt6::Test).
//
//   class MyWindowTest : public ui::testkit::UiTest {};
//   TEST_F(MyWindowTest, SairAsksAndStays) {
//     ui.AnswerBox(ui::mrCancel, "Deseja gravar");           // the next box gets Cancel
//     ui.OnModal("F_Detalhe", [&](ui::TForm& f) { ...; f.Close(); });
//     ...
//     EXPECT_EQ(ui.boxes.size(), 1u);
//   }
//
// While a UiTest runs, every message box must have been announced with AnswerBox (else the test
// fails with the box's text), every modal window is run by the next OnModal script (else it is closed
// with mrCancel and the test fails), file dialogs take the paths given with ChooseFile, shell calls
// are recorded and never run, the clipboard is a text of the test, and every exception that reaches
// the application's handler is recorded in errors (and fails the test unless AllowErrors()).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/seams.h"

namespace ui::testkit {

class Script {
 public:
  Script() {
    Application();
    saved_ = Seams();
    savedHandler_ = Application().OnException;
    TSeams& s = Seams();
    s.MessageBox = [this](const TMessageBox& b) { return onBox(b); };
    s.ModalRun = [this](TForm& f) { onModal(f); };
    s.FileDialog = [this](TFileDialogCall& c) { return onFile(c); };
    s.Shell = [this](const TShellCall& c) {
      shell.push_back(c);
      return true;
    };
    s.ClipboardGet = [this] { return clipboard; };
    s.ClipboardSet = [this](const QString& t) { clipboard = t; };
    s.PrintDialog = [](TPrintDialog&) { return true; };
    s.Unexpected = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    Application().OnException = [this](const std::exception& e) {
      QString m;
      if (auto* re = dynamic_cast<const rtl::Exception*>(&e)) m = re->message();
      else m = QString::fromUtf8(e.what());
      errors.push_back(m);
      if (!allowErrors_) ADD_FAILURE() << "Exceção não esperada: " << m.toStdString();
    };
  }
  ~Script() {
    for (auto& b : boxAnswers_)
      ADD_FAILURE() << "Caixa de mensagem esperada não apareceu: " << b.contains.toStdString();
    for (auto& m : modalScripts_)
      ADD_FAILURE() << "Janela modal esperada não abriu: " << m.form.toStdString();
    Seams() = saved_;
    Application().OnException = savedHandler_;
  }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // The next box (whose text contains `contains`, when given) is answered with `answer`.
  void AnswerBox(TModalResult answer, const QString& contains = {}) { boxAnswers_.push_back({contains, answer}); }
  // The next modal run of the window named `form` (any window when empty) runs fn.
  void OnModal(const QString& form, std::function<void(TForm&)> fn) { modalScripts_.push_back({form, std::move(fn)}); }
  // The next file dialog chooses this path (an empty path cancels it).
  void ChooseFile(const QString& path) { files_.push_back(path); }
  // Exceptions reaching the application's handler are expected (recorded in errors).
  void AllowErrors(bool allow = true) { allowErrors_ = allow; }

  std::vector<TMessageBox> boxes;   // every box, in order
  std::vector<TShellCall> shell;
  std::vector<QString> errors;
  QString clipboard;

  // The texts of the boxes shown (line breaks as "\n").
  QStringList BoxTexts() const {
    QStringList l;
    for (auto& b : boxes) l << b.PlainText();
    return l;
  }

 private:
  struct Answer {
    QString contains;
    TModalResult answer;
  };
  struct Modal {
    QString form;
    std::function<void(TForm&)> fn;
  };
  TModalResult onBox(const TMessageBox& b) {
    boxes.push_back(b);
    if (boxAnswers_.empty() || (!boxAnswers_.front().contains.isEmpty() &&
                                !b.PlainText().contains(boxAnswers_.front().contains))) {
      ADD_FAILURE() << "Caixa de mensagem inesperada [" << b.Caption.toStdString() << "]: " << b.PlainText().toStdString();
      return (b.Buttons & mbCancel) ? mrCancel : (b.Buttons & mbOK) ? mrOk : mrNo;
    }
    const TModalResult r = boxAnswers_.front().answer;
    boxAnswers_.pop_front();
    return r;
  }
  void onModal(TForm& f) {
    if (modalScripts_.empty() || (!modalScripts_.front().form.isEmpty() &&
                                  modalScripts_.front().form.compare(f.objectName(), Qt::CaseInsensitive) != 0)) {
      if (&f == lastModal_)
        ADD_FAILURE() << "Janela modal \"" << f.objectName().toStdString()
                      << "\" continua aberta depois do roteiro do teste";
      else
        ADD_FAILURE() << "Janela modal inesperada: " << f.objectName().toStdString();
      f.AbortModal(mrCancel);
      return;
    }
    auto fn = std::move(modalScripts_.front().fn);
    modalScripts_.pop_front();
    lastModal_ = &f;
    fn(f);
  }
  bool onFile(TFileDialogCall& c) {
    if (files_.empty()) {
      ADD_FAILURE() << "Diálogo de arquivo inesperado: " << c.Title.toStdString();
      return false;
    }
    const QString p = files_.front();
    files_.pop_front();
    if (p.isEmpty()) return false;
    c.Chosen = QStringList{p};
    return true;
  }
  TSeams saved_;
  std::function<void(const std::exception&)> savedHandler_;
  std::deque<Answer> boxAnswers_;
  std::deque<Modal> modalScripts_;
  std::deque<QString> files_;
  bool allowErrors_ = false;
  const TForm* lastModal_ = nullptr;
};

// Sends a key to the widget that has the focus in the window of w (or to w).
inline void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  if (!target || (w && target->window() != w->window())) target = w;
  QTest::keyClick(target, key, mods);
}
// Types a text into the focused widget of w's window.
inline void Type(QWidget* w, const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (!target || (w && target->window() != w->window())) target = w;
  QTest::keyClicks(target, text);
}

class UiTest : public ::testing::Test {
 protected:
  Script ui;
};

}  // namespace ui::testkit
