/*
 * Switches controls between editable and read-only according to their class names. Two routines
 * walk a container's children recursively; HabilitaControles sets each control directly, while
 * HabilitaEdicao hands the edit controls to HabilitaControle. The walks accept descendants of the
 * listed classes, but HabilitaControle accepts the exact classes alone, so a derived edit control
 * can be found by the walk and still come back unchanged.
 */
#include "core/u_kolva_controles.h"

#include <QString>
#include <initializer_list>

using ui::TControl;

namespace {

bool isA(const TControl* c, std::initializer_list<const char*> classes) {
  for (const char* k : classes)
    if (c->InheritsFrom(QString::fromLatin1(k))) return true;
  return false;
}

bool isExactly(const TControl* c, std::initializer_list<const char*> classes) {
  for (const char* k : classes)
    if (c->ClassNameIs(QString::fromLatin1(k))) return true;
  return false;
}

}  // namespace

void HabilitaControles(TControl* container, bool habilitar) {
  if (!container) return;
  for (TControl* child : container->Controls()) {
    // A child that has children is walked and then still tested itself, so a radio group is
    // switched along with what it holds.
    if (child->IsWindowed() && child->ControlCount() > 0) HabilitaControles(child, habilitar);
    // Must come before the TCustomEdit test: in the VCL hierarchy TEdit descends from TCustomEdit
    // and would otherwise be disabled instead of made read-only.
    if (isA(child, {"TEdit", "TDBEdit"})) {
      child->SetReadOnly(!habilitar);
    } else if (isA(child, {"TCustomEdit"})) {
      child->SetEnabled(habilitar);
    } else if (isA(child, {"TButton", "TSpeedButton", "TRadioGroup", "TCheckBox", "TDBCheckBox", "TcxRadioGroup",
                           "TcxDBRadioGroup", "TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox",
                           "TRxDBLookupCombo", "TcxGrid", "TcxDBCheckBox"})) {
      child->SetEnabled(habilitar);
    }
  }
}

void HabilitaEdicao(TControl* container, bool habilitar) {
  if (!container) return;
  for (TControl* child : container->Controls()) {
    // A container with two or more children is walked but never switched itself. With one child it
    // falls through to the class tests, and that child is not visited.
    if (child->IsWindowed() && child->ControlCount() > 1) {
      HabilitaEdicao(child, habilitar);
      continue;
    }
    if (isA(child, {"TEdit", "TDBEdit", "TCustomEdit"})) {
      HabilitaControle(child, habilitar);
    } else if (isA(child, {"TButton", "TSpeedButton", "TRadioGroup", "TCheckBox", "TDBCheckBox", "TcxRadioGroup"})) {
      child->SetEnabled(habilitar);
    } else if (isA(child, {"TcxDBRadioGroup"})) {
      child->SetReadOnly(!habilitar);
    } else if (isA(child, {"TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox", "TRxDBLookupCombo", "TcxDBCalcEdit",
                           "TDBComboBox"})) {
      HabilitaControle(child, habilitar);
    }
  }
}

void HabilitaControle(TControl* controle, bool habilitar) {
  if (!controle) return;
  if (!isExactly(controle, {"TEdit", "TDBEdit", "TMemo", "TDBMemo", "TcxDateEdit", "TcxDBDateEdit",
                            "TDBLookupComboBox", "TRxDBLookupCombo", "TDBDateEdit", "TcxDBCalcEdit", "TDBComboBox",
                            "TcxDBMemo"}))
    return;
  const bool cxMemo = controle->ClassNameIs(QStringLiteral("TcxDBMemo"));
  const bool memo = isExactly(controle, {"TMemo", "TDBMemo"});
  if (habilitar) {
    // The read-only branch never clears Enabled; setting it here undoes a disabling done
    // elsewhere, such as by HabilitaControles. A TcxDBMemo keeps its Enabled and tab stop in both
    // branches.
    if (!cxMemo) controle->SetEnabled(true);
    controle->SetReadOnly(false);
    if (!cxMemo) controle->SetTabStop(true);
    controle->SetColor(ui::clWhite);
  } else {
    controle->SetReadOnly(true);
    if (!memo && !cxMemo) controle->SetTabStop(false);
    controle->SetColor(ui::clMenu);
  }
}

// The top bit is masked off: 0x80 counts as off, 0x81 as on.
void HabilitaControleFlag(TControl* controle, uint8_t habilitar) { HabilitaControle(controle, (habilitar & 0x7F) != 0); }
