// The status file and the archive-change guard until their units come: nothing is stored or
// read, and another archive may always be opened.

#include "mainwindow/shell/form_ze_main.h"

namespace zv {

void TFormZeMain::WriteArchiveStatus() {}
void TFormZeMain::ReadArchiveStatus(int& lastDocID, int& projectIndex)
{
    lastDocID = -1;
    projectIndex = 0;
}
void TFormZeMain::ClearLastOpenedMenus() {}
bool TFormZeMain::CanChangeArchive()
{
    return true;
}

}  // namespace zv
