#pragma once

#include <QString>

#include <functional>

class ClassHalvo;
class QWidget;

// The main window's parameter file commands: Open, Save and Save As, the
// question whether to save changes first, and the file they name, which the
// window's caption shows.
class FileCommands
{
public:
    // Window owns the file dialogs and carries the caption; Online tells
    // whether an opened file goes to the unit.
    FileCommands(ClassHalvo& Model, QWidget* Window, std::function<bool()> Online);

    // The file last opened or saved in full; empty before the first.
    QString CurrentFile() const { return File; }

    // File > Open. True when a file was chosen and read, whatever came of it:
    // the model's values may have changed.
    bool Open();
    // File > Save, or Save As when SaveAs is set. True when the file was written.
    bool Save(bool SaveAs);
    // Before the window closes: changes not yet in a file are offered for
    // saving. False when the close must not go on. QuestionsSkipped is asked
    // again once the question is answered, as a termination signal may come
    // while it is up; the close then goes on without a save.
    bool SaveBeforeClose(const std::function<bool()>& QuestionsSkipped);

private:
    // Asks Prompt and saves on Yes; false when the command that asked must not
    // go on: Cancel, or Yes and the file was not written.
    bool AskToSave(const QString& Prompt, const std::function<bool()>& QuestionsSkipped);
    void UpdateFormCaption();

    ClassHalvo& Halvo;
    QWidget* Window;
    std::function<bool()> IsOnline;
    QString File;
    // A partly loaded file is not the file the caption names: Save asks for a name.
    bool SaveNeedsName = false;
    // The name last chosen in either file dialog, offered again.
    QString DialogFile;
};
