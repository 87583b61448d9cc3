/*
 * Carries out the main window's file commands on a ClassHalvo model. Open first offers to save
 * pending changes, warns when the unit is online, then picks a file and loads it. Save writes
 * either to the current file or to a newly chosen one. The shared state is File, SaveNeedsName and
 * DialogFile; UpdateFormCaption shows File in the window title after a load or save. AskToSave
 * joins the two paths: a Yes answer runs Save before the calling command goes on.
 */
#include "FileCommands.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "PathFunctions.h"
#include "Services.h"

#include <QWidget>

#include <utility>

namespace {

// "*.*" would leave out names without a dot: the entry reads so but matches "*".
const QString FileFilter = QStringLiteral("All Files (*.*) (*);;HalvorantPro Files (*.HVR)");
const QString ParameterFileFilter = QStringLiteral("HalvorantPro Files (*.HVR)");

} // namespace

FileCommands::FileCommands(ClassHalvo& Model, QWidget* Owner, std::function<bool()> Online)
    : Halvo(Model), Window(Owner), IsOnline(std::move(Online))
{
    // IsOnline is called on every Open, so it must hold a callable.
    Q_ASSERT(IsOnline);
}

bool FileCommands::Open()
{
    // The lambda never reports skipped questions, so during Open only the user's answer decides.
    if (Halvo.FileChangesNeedSaving()
        && !AskToSave(QStringLiteral("Save changes in file ") + File + QStringLiteral("?"), [] { return false; }))
        return false;
    if (IsOnline()) {
        const int answer = Global::ShowMessageBox(QStringLiteral("Opening a file when online will load\n"
                                                                 "the Halvorant Pro with the new settings.\n\nContinue?"),
                                                  MsgBox::YesNo | MsgBox::Exclamation);
        if (answer != MsgBox::Yes)
            return false;
    }
    const QString path = Services::GetWritableFileName(false, Window, FileFilter, ParameterFileFilter, DialogFile);
    if (path.isEmpty())
        return false;
    DialogFile = path;

    QString error;
    const ClassHalvo::OpenResult result = Halvo.OpenFile(path, &error);
    // Any message from the model is shown first, whatever the result.
    if (!error.isEmpty())
        Global::ShowMessageBox(error, MsgBox::OkOnly);
    if (result == ClassHalvo::Loaded) {
        File = path;
        SaveNeedsName = false;
        UpdateFormCaption();
    } else if (result == ClassHalvo::NotAllLoaded) {
        Global::ShowMessageBox(QStringLiteral("Not all items were loaded from the file!"), MsgBox::Exclamation);
        SaveNeedsName = true;
        UpdateFormCaption();
    } else {
        Global::ShowMessageBox(QStringLiteral("Error opening file!"), MsgBox::Exclamation);
    }
    return true;
}

bool FileCommands::Save(bool SaveAs)
{
    QString path = File;
    // A name is asked for on Save As, before any file is named, and after a partial load.
    if (SaveAs || path.isEmpty() || SaveNeedsName) {
        path = Services::GetWritableFileName(true, Window, FileFilter, ParameterFileFilter, DialogFile);
        if (path.isEmpty())
            return false;
        DialogFile = path;
    }
    QString error;
    // A true result from SaveFile is handled as the file not having been written.
    if (Halvo.SaveFile(path, &error)) {
        if (!error.isEmpty())
            Global::ShowMessageBox(error, MsgBox::OkOnly);
        Global::ShowMessageBox(QStringLiteral("Error. File not saved!"), MsgBox::Exclamation);
        return false;
    }
    // Named only once written, so a failed Save As leaves the caption true.
    File = path;
    SaveNeedsName = false;
    Global::ShowMessageBox(QStringLiteral("File saved successfully."), MsgBox::Information);
    UpdateFormCaption();
    return true;
}

bool FileCommands::SaveBeforeClose(const std::function<bool()>& QuestionsSkipped)
{
    if (QuestionsSkipped() || !Halvo.FileChangesNeedSaving())
        return true;
    return AskToSave(QStringLiteral("The currently open file has been changed. Do you want to save the changes?"),
                     QuestionsSkipped);
}

bool FileCommands::AskToSave(const QString& Prompt, const std::function<bool()>& QuestionsSkipped)
{
    const int answer = Global::ShowMessageBox(Prompt, MsgBox::YesNoCancel | MsgBox::Question);
    if (QuestionsSkipped())
        return true;
    // The changes the user wanted kept would be lost to what comes next.
    return !(answer == MsgBox::Cancel || (answer == MsgBox::Yes && !Save(false)));
}

void FileCommands::UpdateFormCaption()
{
    // Until a file is named, the caption stays as the window set it; after that it reads as the
    // file name, a dash and the program title.
    if (File.isEmpty())
        return;
    Window->setWindowTitle(PathFunctions::FileNameFromPath(File) + QStringLiteral(" - ")
                           + QString::fromLatin1(Global::AppTitle));
}
