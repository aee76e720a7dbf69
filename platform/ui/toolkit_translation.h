#pragma once
// The toolkit's own texts (print and file dialogs, the edit menus) in the interface language: the
// language set with SetActiveLanguage loads the toolkit's translation (Portuguese qtbase_pt_BR, Spanish
// qtbase_es; English needs none) into the running application in place of the one loaded before.

namespace ui {

void InstallToolkitTranslation(int language);

}  // namespace ui
