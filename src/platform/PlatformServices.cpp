/*
 * Backs the program's message-box, file-dialog, URL-opening, program-start and program-lookup
 * interfaces with Qt. Install makes one static instance of each and registers them with Global and
 * Services; as statics they live until the program ends, so the registered pointers stay valid.
 * QtMessageBoxService turns style bits into an icon and buttons and the pressed button back into a
 * MsgBox code. The file dialog service passes its filters through ForDialog, so captions that hold
 * a bracketed group of their own still read as written.
 */
#include "PlatformServices.h"

#include "Global.h"
#include "MessageBoxService.h"
#include "MessageBoxText.h"
#include "Services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

class QtMessageBoxService : public MessageBoxService
{
public:
    int Show(QObject* Owner, const QString& Prompt, int Style, const QString& Title) override
    {
        // An owner that is not a widget gives a box with no parent.
        QMessageBox box(qobject_cast<QWidget*>(Owner));
        if (MessageBoxText::HasColumns(Prompt)) {
            // A label's fixed tab stops would not line up the columns, so such prompts are shown
            // as a table.
            box.setTextFormat(Qt::RichText);
            box.setText(MessageBoxText::ColumnsAsRichText(Prompt));
        } else {
            box.setText(Prompt);
        }
        box.setWindowTitle(Title);
        // Bits 0x70 choose the icon; any value not listed shows none.
        switch (Style & 0x70) {
        case MsgBox::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgBox::Question: box.setIcon(QMessageBox::Question); break;
        case MsgBox::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgBox::Information: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        // Bits 0x0F choose the buttons; any set other than YesNoCancel and YesNo gets a single OK
        // button.
        switch (Style & 0x0F) {
        case MsgBox::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MsgBox::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        // OK falls through to the default result below, as do Esc and the close box.
        switch (box.exec()) {
        case QMessageBox::Yes: return MsgBox::Yes;
        case QMessageBox::No: return MsgBox::No;
        case QMessageBox::Cancel: return MsgBox::Cancel;
        default: break;
        }
        // Esc or the close box on a box without Cancel.
        return (Style & 0x0F) == MsgBox::YesNo ? MsgBox::No : MsgBox::Ok;
    }
};

// The dialog matches an entry's last bracketed group. An entry whose caption
// has a group of its own before it ("All Files (*.*) (*)") is shown without
// its last group, as "All Files (*.*)"; the dialog can only hide the last
// group of every entry, so the others get theirs twice and read as written.
struct DialogFilters
{
    QString Filter;
    QString Selected;
    QFileDialog::Options Options;
};

DialogFilters ForDialog(const QString& Filter, const QString& Selected)
{
    // Group 1 is everything before the entry's last bracketed group, group 2 that group's
    // contents; an entry that does not end in ")" has no match.
    static const QRegularExpression lastGroup(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    const auto ownGroup = [](const QString& Entry) {
        const QRegularExpressionMatch match = lastGroup.match(Entry.trimmed());
        // "All Files (*.*) (*)" has its own group: the text before "(*)" is "All Files (*.*)",
        // which matches again.
        return match.hasMatch() && lastGroup.match(match.captured(1).trimmed()).hasMatch();
    };
    const auto doubled = [&ownGroup](const QString& Entry) {
        const QRegularExpressionMatch match = lastGroup.match(Entry.trimmed());
        // Entries without a trailing group, and those with their own group, are returned
        // unchanged.
        if (!match.hasMatch() || ownGroup(Entry))
            return Entry;
        // "Text (*.txt)" becomes "Text (*.txt) (*.txt)", which reads as "Text (*.txt)" once
        // details are hidden.
        return Entry.trimmed() + QStringLiteral(" (") + match.captured(2) + QLatin1Char(')');
    };
    QStringList entries = Filter.split(QStringLiteral(";;"));
    // When no entry has its own group, the filter goes through unchanged and details are not
    // hidden.
    if (std::none_of(entries.cbegin(), entries.cend(), ownGroup))
        return {Filter, Selected, {}};
    for (QString& entry : entries)
        entry = doubled(entry);
    // Selected is rewritten the same way so that it still matches its rewritten entry.
    return {entries.join(QStringLiteral(";;")), doubled(Selected), QFileDialog::HideNameFilterDetails};
}

class QtFileDialogService : public FileDialogService
{
public:
    QString GetOpenFileName(QWidget* Owner, const QString& Title, const QString& Filter,
                            const QString& SelectedFilter, const QString& StartPath) override
    {
        DialogFilters filters = ForDialog(Filter, SelectedFilter);
        return QFileDialog::getOpenFileName(Owner, Title, StartPath, filters.Filter, &filters.Selected,
                                            filters.Options);
    }

    QString GetSaveFileName(QWidget* Owner, const QString& Title, const QString& Filter,
                            const QString& SelectedFilter, const QString& StartPath, Overwrite Existing) override
    {
        DialogFilters filters = ForDialog(Filter, SelectedFilter);
        if (Existing == Overwrite::Replace)
            filters.Options |= QFileDialog::DontConfirmOverwrite;
        return QFileDialog::getSaveFileName(Owner, Title, StartPath, filters.Filter, &filters.Selected,
                                            filters.Options);
    }
};

class DesktopUrlOpenService : public UrlOpenService
{
public:
    bool OpenUrl(const QString& Url) override { return QDesktopServices::openUrl(QUrl(Url)); }
};

class ProcessStartService : public ProgramStartService
{
public:
    bool StartDetached(const QString& Program, const QStringList& Arguments) override
    {
        // The started program runs on independently of this one; the result tells whether it
        // started.
        return QProcess::startDetached(Program, Arguments);
    }
};

class PathLookupService : public ProgramLookupService
{
public:
    // Searches the system path; an empty string means no such program.
    QString FindProgram(const QString& Name) override { return QStandardPaths::findExecutable(Name); }
};

} // namespace

namespace PlatformServices {

void Install()
{
    static QtMessageBoxService boxes;
    static QtFileDialogService dialogs;
    static DesktopUrlOpenService urls;
    static ProcessStartService starter;
    static PathLookupService lookup;
    Global::SetPlatformMessageBoxService(&boxes);
    Services::SetPlatformServices(&dialogs, &urls, &starter, &lookup);
}

} // namespace PlatformServices
