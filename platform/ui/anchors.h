#pragma once
// Controls placed at fixed positions that follow the edges of their parent when it grows, in the
// manner of anchors: a control anchored left and right keeps its distances to both edges (it grows
// across), one anchored right only keeps its distance to the right edge (it moves); likewise top and
// bottom. The distances are those of the window as it was built.
//
//   ui::TakesTheRoom(DBGrid1);   // the window's main grid grows with the window, across and down;
//                                // what is below it moves down, what is beside it moves right
#include "platform/ui/component.h"

namespace ui {

enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

void SetAnchors(TControl* c, int anchors);

// The control and every container around it up to its window grow with the window; the controls
// below each of them move down, those beside them move right.
void TakesTheRoom(TControl* c);

}  // namespace ui
