#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// A read-only window showing one region file (or the verify error file) as
// text. It reads the file once, when opened.
class RegionFileViewer : public QWidget
{
    Q_OBJECT
public:
    explicit RegionFileViewer(const QString& Path, QWidget* Parent = nullptr);

    QString FilePath() const { return Path; }
    QString Text() const;

private:
    QString Path;
    QPlainTextEdit* TextView;
};
