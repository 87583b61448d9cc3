/*
 * Opens the help file named by File afresh for each request and shows a topic, a pop-up or the
 * contents through HelpViewer, reporting every problem in a message box instead. Requests by
 * number first map the context through the file. CheckTopic then tells a topic the file does not
 * list apart from one that is listed but unreadable. Requests by URL and for the contents first
 * insist on a name ending in "chm"; requests by number skip that check. The opened file goes to
 * the viewer as a shared pointer.
 */
#include "ClassMyHtmlHelp.h"

#include "ChmFile.h"
#include "Global.h"
#include "HelpViewer.h"
#include "MessageBoxService.h"

#include <memory>

namespace {

void ShowHelpProblem(const QString& Prompt)
{
    Global::ShowMessageBox(Prompt, MsgBox::OkOnly | MsgBox::Exclamation);
}

void ShowNotValid(const QString& FileName)
{
    ShowHelpProblem(FileName + QStringLiteral(" is not a valid HTML Help file."));
}

// Each request reads the file afresh, so a file replaced or removed since the
// last one is noticed; a file that cannot be read is reported, never shown.
std::shared_ptr<const ChmFile> OpenHelpFile(const QString& Path)
{
    auto file = std::make_shared<ChmFile>();
    switch (file->Open(Path)) {
    // An invalid file gets its own message. An unreadable file, or any status not handled here,
    // leaves the switch and gets the generic message below.
    case ChmFile::Status::Opened:
        return file;
    case ChmFile::Status::Invalid:
        ShowNotValid(Path);
        return nullptr;
    case ChmFile::Status::Unreadable:
        break;
    }
    ShowHelpProblem(QStringLiteral("Cannot open the help file \"%1\".").arg(Path));
    return nullptr;
}

// Topic is what the caller asked for, named in the message when it is missing.
bool CheckTopic(const ChmFile& File, const std::optional<QString>& Topic, const QString& Asked)
{
    // An unmapped context and a path the file does not contain get the same message; Asked fills
    // in what was requested, for example "for help context 42".
    if (!Topic || !File.Contains(ChmFile::TopicPath(*Topic))) {
        ShowHelpProblem(QStringLiteral("The help file \"%1\" has no topic %2.").arg(File.FileName(), Asked));
        return false;
    }
    // The topic is listed, so a refusal here is reported as damage, naming the topic path instead
    // of the request.
    if (!File.HasTopic(*Topic)) {
        ShowHelpProblem(QStringLiteral("The help file \"%1\" is damaged: %2 cannot be read.").arg(File.FileName(), *Topic));
        return false;
    }
    return true;
}

std::optional<QString> TopicForContext(const ChmFile& File, qint32 IdTopic)
{
    // A negative number keeps its bits, so -1 becomes 4294967295, while the message still shows
    // the signed value.
    const auto topic = File.ResolveContext(static_cast<quint32>(IdTopic));
    if (!CheckTopic(File, topic, QStringLiteral("for help context %1").arg(IdTopic)))
        return std::nullopt;
    return topic;
}

} // namespace

QString ClassMyHtmlHelp::CHMFile() const
{
    return File;
}

void ClassMyHtmlHelp::SetCHMFile(const QString& vData)
{
    File = vData;
}

void ClassMyHtmlHelp::HHDisplayTopicID(QWidget* CallingForm, qint32 IdTopic)
{
    const auto file = OpenHelpFile(File);
    if (!file)
        return;
    if (const auto topic = TopicForContext(*file, IdTopic))
        HelpViewer::ForOwner(CallingForm)->ShowTopic(file, *topic);
}

void ClassMyHtmlHelp::HHDisplayPopUp(QWidget* CallingForm, qint32 IdTopic)
{
    const auto file = OpenHelpFile(File);
    if (!file)
        return;
    if (const auto topic = TopicForContext(*file, IdTopic))
        HelpViewer::ShowPopup(CallingForm, file, *topic);
}

void ClassMyHtmlHelp::HHDisplayTopicURL(QWidget* CallingForm, const QString& HHTopicURL)
{
    // The name is checked before any read, so a wrong name gives only the "not a valid" message.
    if (!IsValidCHMFile(File))
        return;
    const auto file = OpenHelpFile(File);
    if (file && CheckTopic(*file, HHTopicURL, QLatin1Char('"') + HHTopicURL + QLatin1Char('"')))
        HelpViewer::ForOwner(CallingForm)->ShowTopic(file, HHTopicURL);
}

void ClassMyHtmlHelp::HHDisplayContents(QWidget* CallingForm)
{
    if (!IsValidCHMFile(File))
        return;
    const auto file = OpenHelpFile(File);
    if (!file)
        return;
    // The contents are refused only when the default topic cannot be read and the contents list is
    // empty; either one alone is enough to show them.
    if (!file->HasTopic(file->DefaultTopic()) && file->Contents().isEmpty()) {
        ShowHelpProblem(QStringLiteral("The help file \"%1\" has no contents that can be read.").arg(File));
        return;
    }
    HelpViewer::ForOwner(CallingForm)->ShowContents(file);
}

void ClassMyHtmlHelp::HHClose()
{
    HelpViewer::CloseAll();
}

bool ClassMyHtmlHelp::IsValidCHMFile(const QString& FileName) const
{
    // The comparison is case-sensitive and includes no dot, so "help.CHM" is refused.
    if (FileName.endsWith(QLatin1String("chm"), Qt::CaseSensitive))
        return true;
    ShowNotValid(FileName);
    return false;
}
