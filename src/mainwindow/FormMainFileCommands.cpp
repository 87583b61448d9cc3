// File commands of the main window.
#include "FormMain.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "PathFunctions.h"
#include "Services.h"

namespace {

const QString FileFilter = QStringLiteral("All Files (*.*);;HalvorantPro Files (*.HVR)");
const QString ParameterFileFilter = QStringLiteral("HalvorantPro Files (*.HVR)");

} // namespace

bool FormMain::mnuFileSave_Click(int Index)
{
    QString path = CurrentFile;
    if (Index == 1 || path.isEmpty()) {
        path = Services::FileDialogs().GetSaveFileName(this, FileFilter, ParameterFileFilter, CurrentFile);
        if (path.isEmpty())
            return false;
    }
    if (Halvo->SaveFile(path)) {
        Global::ShowMessageBox(QStringLiteral("Error. File not saved!"), MsgBox::Exclamation);
        return false;
    }
    // Named only once written, so a failed Save As leaves the caption true.
    CurrentFile = path;
    Global::ShowMessageBox(QStringLiteral("File saved successfully."), MsgBox::Information);
    UpdateFormCaption();
    return true;
}

void FormMain::UpdateFormCaption()
{
    if (CurrentFile.isEmpty())
        return;
    setWindowTitle(PathFunctions::FileNameFromPath(CurrentFile) + QStringLiteral(" - ") + QString::fromLatin1(Global::AppTitle));
}
