/*
 * Shows one text file, read once at construction, in a read-only fixed-font window that deletes
 * itself when closed. Text returns what the window holds.
 */
#include "RegionFileViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Region files are small; anything far larger is not one and is cut short.
constexpr qint64 LargestShown = 4 * 1024 * 1024;
}

RegionFileViewer::RegionFileViewer(const QString& FilePath, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Path(FilePath), TextView(new QPlainTextEdit(this))
{
    // Deleted on close, so a closed viewer must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(Path).fileName());
    TextView->setReadOnly(true);
    TextView->setLineWrapMode(QPlainTextEdit::NoWrap);
    TextView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(TextView);
    resize(560, 420);

    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened shows this message instead of its contents.
        TextView->setPlainText(tr("%1 cannot be read.").arg(QDir::toNativeSeparators(Path)));
        return;
    }
    // At most LargestShown bytes are read, as Latin-1.
    TextView->setPlainText(QString::fromLatin1(File.read(LargestShown)));
}

QString RegionFileViewer::Text() const
{
    return TextView->toPlainText();
}
