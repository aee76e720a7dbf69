#pragma once
// The message helpers that the business windows and the custody files share.
#include <QString>

// Error box with an OK button, then the silent abort.
[[noreturn]] void ErroAborta(const QString& mensagem);
