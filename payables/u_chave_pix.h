#pragma once
// PIX keys of the payment modality: the key types, the longest key each type takes, the check made
// when the user leaves the key, and the filter of what may be typed into it.
//
//   TamanhoChavePix("01") == 14;
//   VerificaChavePix("02", "ana@x.com.br") == "ANA@X.COM.BR";   // throws EChavePix when refused
#include <QChar>
#include <QString>
#include <stdexcept>

// A key refused on leaving it; what() is the message to show (UTF-8).
class EChavePix : public std::runtime_error {
 public:
  explicit EChavePix(const QString& m) : std::runtime_error(m.toStdString()), mensagem(m) {}
  QString mensagem;
};

// The key types by code ("01" Telefone ... "05" Dados Bancários, Banrisul only).
inline const char* const kTiposChavePix[] = {"Telefone", "E-mail", "CPF/CNPJ", "Chave Aleatória", "Dados Bancários"};

// The longest key of a key type: Telefone 14, E-mail 77, CPF/CNPJ 14, any other type or none 40.
int TamanhoChavePix(const QString& tipo);
// The key as stored (upper case), or EChavePix: an e-mail without "@", a CPF/CNPJ of neither 11 nor
// 14 characters. An empty key passes; telephone and random keys are not tested.
QString VerificaChavePix(const QString& tipo, const QString& chave);
// Before a typed character is added to the key: for telephone and CPF/CNPJ keys only digits and
// backspace pass (key becomes 0 otherwise). For a telephone key whose text so far is exactly one
// digit, texto becomes "+55" and that digit, and the function returns true: the caret goes to the end.
bool FiltraTeclaChavePix(const QString& tipo, QString& texto, QChar& key);
