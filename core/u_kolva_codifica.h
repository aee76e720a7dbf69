#pragma once
// The text scrambler: a short text to hexadecimal digits and back, mixed with a key made of the
// caller's key followed by the installation's fixed key text.
#include <QString>

// modo "E" scrambles texto, "D" unscrambles it; any other mode (also "e" or "d") gives an empty
// text. Unscrambling a text that holds only the seed, or a pair that is not hexadecimal, throws
// rtl::EConvertError.
QString CodificaTexto(const QString& modo, const QString& texto, const QString& chave);

// The installation's fixed key text: the environment variable KOLVA_CODIFICA_CHAVE when set and
// not empty, else the key this system has always shipped with. Every workstation of one
// installation must use the same value, or keys scrambled by one cannot be read by another.
QString ChaveFixaCodifica();
