/*
 * Builds the modal read-or-write prompt as a fixed-size dialog holding a toolbar of three
 * text-under-icon buttons. Each button passes its key string to Toolbar1_ButtonClick, which
 * records the choice in OptionSelected and ends the dialog. Ask is the entry point: it makes a new
 * prompt, runs it modally and returns the recorded choice, so callers read 0, 1 or 2 rather than
 * the dialog's result code.
 */
#include "FormReadWrite.h"

#include "Global.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// The fixed-size window hint and the layout's SetFixedSize together keep the window at the
// toolbar's natural size.
FormReadWrite::FormReadWrite(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QString::fromLatin1(Global::AppTitle));
    setModal(true);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(32, 32));

    // The spaces around the Read caption make its button wider than the other two.
    AddButton(QStringLiteral("Read"), QStringLiteral("      &Read     "), QStringLiteral("Read parameters from HVR-4100"),
              style()->standardIcon(QStyle::SP_ArrowDown));
    AddButton(QStringLiteral("Write"), QStringLiteral("&Write"), QStringLiteral("Write parameters to HVR-4100"),
              style()->standardIcon(QStyle::SP_ArrowUp));
    AddButton(QStringLiteral("Cancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel and stay offline"),
              style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Toolbar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QToolButton* FormReadWrite::AddButton(const QString& Key, const QString& Caption, const QString& ToolTip,
                                      const QIcon& Picture)
{
    // Buttons rather than actions: an action's toolbar text drops the mnemonic.
    auto* button = new QToolButton(Toolbar1);
    button->setObjectName(Key);
    button->setText(Caption);
    button->setToolTip(ToolTip);
    button->setIcon(Picture);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Key is captured by value, so each lambda keeps its own key after AddButton returns.
    connect(button, &QToolButton::clicked, this, [this, Key] { Toolbar1_ButtonClick(Key); });
    Toolbar1->addWidget(button);
    return button;
}

// Any key other than Read or Write counts as Cancel. For example, Read stores 0 and ends the
// dialog Accepted, while Cancel stores 2 and ends it Rejected.
void FormReadWrite::Toolbar1_ButtonClick(const QString& Key)
{
    if (Key == QLatin1String("Read"))
        OptionSelected = 0;
    else if (Key == QLatin1String("Write"))
        OptionSelected = 1;
    else
        OptionSelected = 2;
    done(OptionSelected == 2 ? QDialog::Rejected : QDialog::Accepted);
}

// Button clicks end the dialog through done(), so only the close box and Esc reach this override.
// The value is set before the base call, so it already reads Cancel when exec returns.
void FormReadWrite::reject()
{
    OptionSelected = 2;
    QDialog::reject();
}

int FormReadWrite::Ask(QWidget* Owner)
{
    // A fresh prompt each time, so no earlier choice can be read back.
    auto prompt = std::make_unique<FormReadWrite>(Owner);
    // The exec result is ignored because OptionSelected alone carries the answer, and the
    // unique_ptr deletes the prompt when Ask returns.
    prompt->exec();
    return prompt->OptionSelected;
}
