#pragma once
// The host's custody windows: the remittance window (pick a batch and a file name, write the file)
// and the return window (pick the custody account and a return file, apply it). Each runs the
// module's export through the callback with the address of its variable holding the window's data.
#include <QDialog>
#include <functional>

#include "host/custodia_dados.h"

class QComboBox;
class QLineEdit;
class QLabel;

// Runs one custody export with the address of the host's variable; false when it failed (the
// failure was already shown).
using TExecutaCustodia = std::function<bool(TCustodiaHost* const*)>;

class TJanelaRemessaCustodia : public QDialog {
 public:
  TJanelaRemessaCustodia(QWidget* parent, TExecutaCustodia executa);
  QComboBox* lotes() const { return lotes_; }
  QLineEdit* arquivo() const { return arquivo_; }
  QLabel* situacao() const { return situacao_; }
  // Marks the chosen batch as sent and writes its file; commits only when the file was written.
  bool Gera();

 private:
  void CarregaLotes();
  TExecutaCustodia executa_;
  TCustodiaRemessaDados dados_;
  TCustodiaHost* janela_ = &dados_;   // the variable whose address the export gets
  QComboBox* lotes_;
  QLineEdit* arquivo_;
  QLabel* situacao_;
};

class TJanelaRetornoCustodia : public QDialog {
 public:
  TJanelaRetornoCustodia(QWidget* parent, TExecutaCustodia executa);
  QComboBox* contas() const { return contas_; }
  QLineEdit* arquivo() const { return arquivo_; }
  QLabel* situacao() const { return situacao_; }
  // Records a return of the chosen account for the file and applies its items; commits only when
  // the whole file was read.
  bool Aplica();

 private:
  TExecutaCustodia executa_;
  TCustodiaRetornoDados dados_;
  TCustodiaHost* janela_ = &dados_;
  QComboBox* contas_;
  QLineEdit* arquivo_;
  QLabel* situacao_;
};
