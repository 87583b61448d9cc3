#pragma once

#include <QDialog>
#include <QString>

class QToolBar;
class QToolButton;

// The read-or-write prompt shown before going online: Read, Write or Cancel.
// The close box and Esc choose Cancel.
class FormReadWrite : public QDialog
{
    Q_OBJECT
public:
    explicit FormReadWrite(QWidget* Parent = nullptr);

    // 0 Read, 1 Write, 2 Cancel; Cancel until a button is clicked.
    int OptionSelected = 2;

    // Loads the prompt, shows it modally over Owner and unloads it.
    static int Ask(QWidget* Owner);

    void reject() override;

private:
    void Toolbar1_ButtonClick(const QString& Key);
    QToolButton* AddButton(const QString& Key, const QString& Caption, const QString& ToolTip, const QIcon& Picture);

    QToolBar* Toolbar1 = nullptr;
};
