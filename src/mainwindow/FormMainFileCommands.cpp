// File commands of the main window.
#include "FormMain.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "ConnectionSession.h"
#include "MessageBoxService.h"
#include "PathFunctions.h"
#include "Services.h"

namespace {

// "*.*" would leave out names without a dot: the entry reads so but matches "*".
const QString FileFilter = QStringLiteral("All Files (*.*) (*);;HalvorantPro Files (*.HVR)");
const QString ParameterFileFilter = QStringLiteral("HalvorantPro Files (*.HVR)");

enum OpenResult { Loaded = 0, NotAllLoaded = 1 };

} // namespace

void FormMain::mnuFileOpen_Click()
{
    if (Session().Model().FileChangesNeedSaving()) {
        const int answer = Global::ShowMessageBox(QStringLiteral("Save changes in file ") + CurrentFile + QStringLiteral("?"),
                                                  MsgBox::YesNoCancel | MsgBox::Question);
        if (answer == MsgBox::Cancel)
            return;
        // The changes the user wanted kept would be overwritten by the file.
        if (answer == MsgBox::Yes && !mnuFileSave_Click(0))
            return;
    }
    if (Session().IsOnline()) {
        const int answer = Global::ShowMessageBox(QStringLiteral("Opening a file when online will load\n"
                                                                 "the Halvorant Pro with the new settings.\n\nContinue?"),
                                                  MsgBox::YesNo | MsgBox::Exclamation);
        if (answer != MsgBox::Yes)
            return;
    }
    const QString path = Services::GetWritableFileName(false, this, FileFilter, ParameterFileFilter, DialogFile);
    if (path.isEmpty())
        return;
    DialogFile = path;

    QString error;
    const int result = Session().Model().OpenFile(path, &error);
    if (!error.isEmpty())
        Global::ShowMessageBox(error, MsgBox::OkOnly);
    if (result == Loaded) {
        CurrentFile = path;
        SaveNeedsName = false;
        UpdateFormCaption();
    } else if (result == NotAllLoaded) {
        Global::ShowMessageBox(QStringLiteral("Not all items were loaded from the file!"), MsgBox::Exclamation);
        SaveNeedsName = true;
        UpdateFormCaption();
    } else {
        Global::ShowMessageBox(QStringLiteral("Error opening file!"), MsgBox::Exclamation);
    }
    ApplyModeLayout();
    // The markers follow the new values at once; the boxes and the list must too.
    UpdateStatusDisplay();
}

bool FormMain::mnuFileSave_Click(int Index)
{
    QString path = CurrentFile;
    if (Index == 1 || path.isEmpty() || SaveNeedsName) {
        path = Services::GetWritableFileName(true, this, FileFilter, ParameterFileFilter, DialogFile);
        if (path.isEmpty())
            return false;
        DialogFile = path;
    }
    if (Session().Model().SaveFile(path)) {
        Global::ShowMessageBox(QStringLiteral("Error. File not saved!"), MsgBox::Exclamation);
        return false;
    }
    // Named only once written, so a failed Save As leaves the caption true.
    CurrentFile = path;
    SaveNeedsName = false;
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
