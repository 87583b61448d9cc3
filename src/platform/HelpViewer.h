#pragma once

#include "ChmFile.h"

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

// The topic pane: pages, pictures and style sheets come from the help file.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* Parent = nullptr);
    void SetFile(std::shared_ptr<const ChmFile> File);
    QVariant loadResource(int Type, const QUrl& Name) override;

private:
    std::shared_ptr<const ChmFile> File;
};

// A non-modal help window owned by the window that asked for help: the
// contents on the left, the topic on the right. One per owner, reused.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* Scheme = "chm";

    // The owner's help window, made on first use. Owner may be null: the
    // window is then on its own and deletes itself when closed.
    static HelpViewer* ForOwner(QWidget* Owner);
    // A pop-up with one topic that closes on a click elsewhere; null when the
    // file lacks the topic.
    static HelpBrowser* ShowPopup(QWidget* Owner, std::shared_ptr<const ChmFile> File, const QString& Topic);
    // Closes every help window and pop-up still open.
    static void CloseAll();

    // Shows the window at a topic (a path inside the file, optionally with
    // "#anchor"), or at its contents; False when the file lacks the topic.
    bool ShowTopic(std::shared_ptr<const ChmFile> File, const QString& Topic);
    bool ShowContents(std::shared_ptr<const ChmFile> File);

    QString CurrentTopic() const;
    QString FileName() const;

    static QUrl TopicUrl(const QString& Topic);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    explicit HelpViewer(QWidget* Owner);
    void SetFile(std::shared_ptr<const ChmFile> NewFile);
    void FillContents();
    void Browser_SourceChanged(const QUrl& Source);
    void ContentsView_ItemActivated(QTreeWidgetItem* Item);
    void Present();

    std::shared_ptr<const ChmFile> File;
    HelpBrowser* Browser = nullptr;
    QTreeWidget* ContentsView = nullptr;
    QToolButton* BackButton = nullptr;
    QToolButton* ForwardButton = nullptr;
};
