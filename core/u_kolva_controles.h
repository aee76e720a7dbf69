#pragma once
// The switch that makes the controls of a window (or of one panel) editable or read-only, in the
// two variants the windows use, and the state of one edit control.
#include <cstdint>

#include "platform/ui/component.h"

// Every control inside the container, recursively: edit boxes become read-only (or writable), the
// other edit controls, buttons, check boxes, radio groups, date edits, lookup combos and grid-pack
// grids are disabled (or enabled).
void HabilitaControles(ui::TControl* container, bool habilitar);
// The second variant: containers with more than one control are walked, a container with a single
// control counts as a control; edit controls go through HabilitaControle.
void HabilitaEdicao(ui::TControl* container, bool habilitar);
// One edit control of the listed classes (exact class): editable (enabled, writable, in the tab
// order, white) or read-only (read-only, out of the tab order but for memos, menu colour).
void HabilitaControle(ui::TControl* controle, bool habilitar);
// The same with the flag as a byte; only its low seven bits count.
void HabilitaControleFlag(ui::TControl* controle, uint8_t habilitar);
