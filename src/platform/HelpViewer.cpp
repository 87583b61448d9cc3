/*
 * Shows the pages of a compiled help file in a Qt window or pop-up, with every page, picture and
 * style sheet read from the file through a private URL scheme. HelpBrowser follows clicked links
 * itself and answers loadResource from its shared ChmFile, giving a "Topic not found" page for a
 * missing HTML topic. HelpViewer pairs a contents tree with a HelpBrowser: ShowTopic and
 * ShowContents pass the file to SetFile, which refills the tree and clears history only when the
 * file changes, then Present brings the window forward. A static list of open windows and pop-ups
 * lets ForOwner reuse one window per owner and CloseAll reach them all.
 */
#include "HelpViewer.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QSplitter>
#include <QStringDecoder>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every help window and pop-up, for CloseAll.
QList<QPointer<QWidget>>& OpenViewers()
{
    static QList<QPointer<QWidget>> viewers;
    // An entry whose widget has been deleted reads as null and is dropped on every access, so
    // callers only ever walk live windows.
    viewers.removeAll(nullptr);
    return viewers;
}

QString MissingTopicPage(const QString& Topic)
{
    return QStringLiteral("<html><body><h3>Topic not found</h3><p>%1 is not in this help file.</p></body></html>")
        .arg(Topic.toHtmlEscaped());
}

// Path of a contents entry or a topic without its anchor.
QString PagePath(const QString& Topic)
{
    // Lower-cased so that a contents entry and a browser URL that differ only in letter case still
    // match in Browser_SourceChanged.
    return ChmFile::TopicPath(Topic).toLower();
}

// Mirrors the entries depth first; each item keeps its Local path under Qt::UserRole, which
// ContentsView_ItemActivated and Browser_SourceChanged read back. An empty list adds nothing.
void AddContents(QTreeWidget* Tree, QTreeWidgetItem* Parent, const QList<ChmContentsEntry>& Entries)
{
    for (const auto& entry : Entries) {
        auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
        item->setText(0, entry.Name);
        item->setData(0, Qt::UserRole, entry.Local);
        AddContents(Tree, item, entry.Children);
    }
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* Parent)
    : QTextBrowser(Parent)
{
    // Links are followed by hand so that nothing outside the help file loads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) {
        // Resolving against the current page keeps a relative link such as "next.htm" inside the
        // help scheme; a link to any other scheme is ignored and nothing opens.
        const QUrl target = source().resolved(Link);
        if (target.scheme() == QLatin1String(HelpViewer::Scheme))
            setSource(target);
    });
}

void HelpBrowser::SetFile(std::shared_ptr<const ChmFile> NewFile)
{
    File = std::move(NewFile);
}

QVariant HelpBrowser::loadResource(int Type, const QUrl& Name)
{
    // Any other scheme, or a pane whose file has been released by closeEvent, loads nothing at
    // all.
    if (Name.scheme() != QLatin1String(HelpViewer::Scheme) || !File)
        return QVariant();
    const auto data = File->Read(Name.path());
    switch (Type) {
    case QTextDocument::HtmlResource: {
        // A missing page shows a placeholder naming the path instead of leaving the pane blank.
        if (!data)
            return MissingTopicPage(Name.path());
        auto decoder = QStringDecoder::decoderForHtml(*data);
        // The encoding comes from the HTML itself; when no valid decoder is found, Latin-1 turns
        // each byte into one character, so any bytes still show.
        return decoder.isValid() ? QString(decoder(*data)) : QString::fromLatin1(*data);
    }
    case QTextDocument::StyleSheetResource:
        return data ? QVariant(QString::fromUtf8(*data)) : QVariant();
    default:
        // Pictures and every other resource go to the document as raw bytes.
        return data ? QVariant(*data) : QVariant();
    }
}

HelpViewer* HelpViewer::ForOwner(QWidget* Owner)
{
    for (const auto& window : OpenViewers()) {
        auto* viewer = qobject_cast<HelpViewer*>(window.data());
        // Owned windows are reused even while hidden; an ownerless one is reused only while
        // visible, because closing it deletes it.
        if (viewer && viewer->parentWidget() == Owner && (Owner || viewer->isVisible()))
            return viewer;
    }
    auto* viewer = new HelpViewer(Owner);
    // Registered so that later ForOwner calls and CloseAll find it.
    OpenViewers().append(viewer);
    return viewer;
}

void HelpViewer::CloseAll()
{
    // Loops over a copy so the list can change while windows close; entries deleted meanwhile are
    // skipped by the null check.
    const auto viewers = OpenViewers();
    for (const auto& viewer : viewers) {
        if (viewer)
            viewer->close();
    }
}

HelpBrowser* HelpViewer::ShowPopup(QWidget* Owner, std::shared_ptr<const ChmFile> File, const QString& Topic)
{
    if (!File || !File->HasTopic(Topic))
        return nullptr;
    auto* popup = new HelpBrowser(Owner);
    // A popup window closes on a click outside it, and WA_DeleteOnClose then frees it.
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->SetFile(std::move(File));
    popup->setSource(TopicUrl(Topic));
    popup->resize(360, 220);
    // Placed at the mouse pointer, where the help was asked for.
    popup->move(QCursor::pos());
    OpenViewers().append(popup);
    popup->show();
    return popup;
}

HelpViewer::HelpViewer(QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    // An owned window lives as long as its owner and is reused; one on its
    // own has nobody to delete it.
    if (!Owner)
        setAttribute(Qt::WA_DeleteOnClose);
    // Closing the last visible help window does not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    BackButton = new QToolButton(this);
    BackButton->setText(tr("Back"));
    BackButton->setEnabled(false);
    ForwardButton = new QToolButton(this);
    ForwardButton->setText(tr("Forward"));
    ForwardButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addWidget(ForwardButton);
    buttons->addStretch();

    ContentsView = new QTreeWidget;
    ContentsView->setObjectName(QStringLiteral("ContentsView"));
    ContentsView->setHeaderHidden(true);
    ContentsView->setColumnCount(1);
    Browser = new HelpBrowser;
    Browser->setObjectName(QStringLiteral("Browser"));
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(ContentsView);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({220, 560});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);
    resize(780, 540);

    connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    // The history buttons are enabled exactly while the browser has somewhere to go back or
    // forward.
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this, &HelpViewer::Browser_SourceChanged);
    connect(ContentsView, &QTreeWidget::itemActivated, this, &HelpViewer::ContentsView_ItemActivated);
    connect(ContentsView, &QTreeWidget::itemClicked, this, &HelpViewer::ContentsView_ItemActivated);
}

QUrl HelpViewer::TopicUrl(const QString& Topic)
{
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setPath(ChmFile::TopicPath(Topic));
    // Everything after the first "#" becomes the fragment, so "intro.htm#setup" gives the path
    // TopicPath makes of it plus the fragment "setup".
    const qsizetype hash = Topic.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        url.setFragment(Topic.mid(hash + 1));
    return url;
}

bool HelpViewer::ShowTopic(std::shared_ptr<const ChmFile> NewFile, const QString& Topic)
{
    // Checked before SetFile, so a refused topic leaves the current file, contents and page
    // untouched.
    if (!NewFile || !NewFile->HasTopic(Topic))
        return false;
    SetFile(std::move(NewFile));
    Browser->setSource(TopicUrl(Topic));
    Present();
    return true;
}

bool HelpViewer::ShowContents(std::shared_ptr<const ChmFile> NewFile)
{
    if (!NewFile)
        return false;
    SetFile(std::move(NewFile));
    QString topic = File->DefaultTopic();
    // When the default topic is missing, the first top-level contents entry stands in for it; that
    // entry is not checked, so it may open the placeholder page.
    if (!File->HasTopic(topic) && ContentsView->topLevelItemCount() > 0)
        topic = ContentsView->topLevelItem(0)->data(0, Qt::UserRole).toString();
    // Fails only when the file has neither a contents tree nor its default topic.
    if (ContentsView->topLevelItemCount() == 0 && !File->HasTopic(topic))
        return false;
    if (!topic.isEmpty())
        Browser->setSource(TopicUrl(topic));
    Present();
    return true;
}

QString HelpViewer::CurrentTopic() const
{
    // The path alone, without any anchor.
    return Browser->source().path();
}

QString HelpViewer::FileName() const
{
    return File ? File->FileName() : QString();
}

void HelpViewer::closeEvent(QCloseEvent* Event)
{
    // Let go of the file while hidden; the next request opens it afresh.
    File.reset();
    // The browser's reference goes too, so nothing in the window holds the file.
    Browser->SetFile(nullptr);
    Event->accept();
}

void HelpViewer::SetFile(std::shared_ptr<const ChmFile> NewFile)
{
    // NewFile must be non-null, as it is dereferenced here; every caller has checked it. Files
    // count as the same when their names match.
    const bool sameFile = File && File->FileName() == NewFile->FileName();
    File = std::move(NewFile);
    Browser->SetFile(File);
    const QString title = File->Title().isEmpty() ? QFileInfo(File->FileName()).fileName() : File->Title();
    setWindowTitle(title);
    // A different file clears history, because its old URLs would resolve against the new file; an
    // empty tree is refilled even for the same file.
    if (!sameFile || ContentsView->topLevelItemCount() == 0) {
        Browser->clearHistory();
        FillContents();
    }
}

void HelpViewer::FillContents()
{
    ContentsView->clear();
    AddContents(ContentsView, nullptr, File->Contents());
    ContentsView->expandAll();
}

void HelpViewer::Browser_SourceChanged(const QUrl& Source)
{
    const QString page = PagePath(Source.path());
    // Matches by path without anchor or case; the first match wins, and with none the selection
    // stays as it was.
    for (QTreeWidgetItemIterator it(ContentsView); *it; ++it) {
        if (PagePath((*it)->data(0, Qt::UserRole).toString()) == page) {
            // Blocked so that moving the selection emits no tree signals while the page is the
            // cause.
            const QSignalBlocker blocker(ContentsView);
            ContentsView->setCurrentItem(*it);
            return;
        }
    }
}

void HelpViewer::ContentsView_ItemActivated(QTreeWidgetItem* Item)
{
    const QString topic = Item ? Item->data(0, Qt::UserRole).toString() : QString();
    if (!topic.isEmpty())
        Browser->setSource(TopicUrl(topic));
}

void HelpViewer::Present()
{
    // A minimized window is restored first; raising and activating then bring it in front of its
    // owner.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
