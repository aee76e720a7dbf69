#pragma once
// The window desk: a child process with the module's windows on one ERP database file (or the
// server's URI), driven through stdin as a clerk drives them. "--desk janela FILE" starts it; it
// answers "pronto", then one line per command ("ok [value]" or "erro <message>"):
//   abre pagar|receber|contrato|modalidade KEY   opens the window on that record in editing (the
//                    titles payable editor, the title receivable window, the contract window, the
//                    payment modality window of the title's first modality row)
//   inside the window: campo FIELD VALUE | valor FIELD | estado | grava (the window's save button;
//                    the window closes when it saved) | fecha (left without saving)
//   sai
namespace desks {

// Runs the window desk when argv asks for it, returning its exit code; -1 otherwise.
int RunWindowDesk(int argc, char** argv);

}  // namespace desks
