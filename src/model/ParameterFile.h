#pragma once

#include "ParamDef.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

// Parameter files (.hvr): the tables "Settings" and "Properties" of an SQLite
// file, read and written apart from the model that holds their values.
class ParameterFile
{
public:
    // What a parameter file holds that opening uses, read and checked in full
    // before any of it reaches the model.
    struct Content
    {
        int Count = 0;          // the file's count, row 12
        QVector<qint32> Values; // rows 0 .. min(count, ParamCount) - 1
        QString Notes;
    };

    // Reads FileName for a model of ParamCount parameters: empty on success,
    // else the text to show.
    static QString Read(const QString& FileName, int ParamCount, Content& Out);

    // Writes Params' names and values, Notes and the user units' text to
    // FileName; false when it was not written (the old file then stays as it
    // was, and ErrorText says why where that is known: another program holds
    // it), or when what a killed writer left beside the replaced file could
    // not be removed. Empty notes are stored, and kept in Notes, as one blank
    // once the new file has been started.
    static bool Write(const QString& FileName, const QVector<ParamDef>& Params, QString& Notes,
                      const QString& UserUnits, QString& ErrorText);
};
