#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The program's way into its help file: topics by help context number or by
// path inside the file, and the contents, shown in help windows owned by the
// window that asks.
class ClassMyHtmlHelp
{
public:
    QString CHMFile() const;
    void SetCHMFile(const QString& vData);

    void HHDisplayTopicID(QWidget* CallingForm, qint32 IdTopic);
    // A small pop-up with the topic mapped to IdTopic, closed by a click elsewhere.
    void HHDisplayPopUp(QWidget* CallingForm, qint32 IdTopic);
    void HHDisplayTopicURL(QWidget* CallingForm, const QString& HHTopicURL);
    void HHDisplayContents(QWidget* CallingForm);
    void HHClose();

private:
    bool IsValidCHMFile(const QString& FileName) const;

    QString File;
};
