#pragma once
// The links between the areas that the module makes at start-up: which contract list ex_contrato
// opens, how the titles receivable windows issue slips, how the contract window reaches its titles
// receivable, and which windows the title payable editor uses for its modality rows, its cost lines
// and the bank register. Made once, before the bridge's start-up.
void LigaAreasDoModulo();
