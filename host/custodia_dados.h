#pragma once
// The datasets of the host's custody windows, on the host's own database component "Data_Base"
// (attached to the ERP session's handle). The module's custody routines read them through
// TCustodiaHost.
#include <QString>
#include <functional>

#include "custody/custodia_host.h"
#include "platform/db/query.h"

// Remittance: one batch and its cheques, in item order, with the account of the batch and totals.
class TCustodiaRemessaDados : public TCustodiaHost {
 public:
  TCustodiaRemessaDados();
  QString arquivo;   // full path of the file to write
  db::TQuery lote, cheques;

  QString NomeArquivo() const override { return arquivo; }
  db::TQuery* Master() const override { return const_cast<db::TQuery*>(&lote); }
  db::TQuery* Itens() const override { return const_cast<db::TQuery*>(&cheques); }

  // Marks the batch as sent now by the user (date, user, state "E") and opens both datasets on it.
  // The caller runs this inside its transaction: it commits after the file is written, or rolls back.
  void Prepara(long long idCustodiaCheque, const QString& usuario);
};

// Return: a new return row of a custody account, and its items with cached updates inserted by the
// host's update object.
class TCustodiaRetornoDados : public TCustodiaHost {
 public:
  TCustodiaRetornoDados();
  db::TQuery retorno, itens;
  db::TUpdateSQL atualizaItens;

  QString NomeArquivo() const override { return retorno.Active() ? retorno.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString() : QString(); }
  db::TQuery* Master() const override { return const_cast<db::TQuery*>(&retorno); }
  db::TQuery* Itens() const override { return const_cast<db::TQuery*>(&itens); }

  // Records a new return of the account for the file and opens the master on it and its (empty)
  // item dataset. Inside the caller's transaction. Returns the new key.
  long long Prepara(long long idCustodiaConta, const QString& nomeArquivo, const QString& usuario);
};

// Runs fn inside a transaction of the host's "Data_Base": commits when it returns, rolls back and
// rethrows when it throws.
void EmTransacaoCustodia(const std::function<void()>& fn);
