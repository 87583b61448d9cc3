#pragma once

#include "Global.h"
#include "ParamDef.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <array>

class ConnectionContext;

// The model of the unit's parameters: definitions from the presets database,
// current raw values, write-pending marks, the file-changed mark and the notes
// of the parameter file. The one place through which a value is changed.
class ClassHalvo
{
public:
    explicit ClassHalvo(ConnectionContext& Connection);

    // Construction step: loads the presets and fills the fixed text tables.
    // Returns false with ErrorText set when the presets cannot be read; the
    // model must not be used then.
    bool Class_Initialize(const QString& PresetsPath, QString* ErrorText);
    // Loads the presets from the database at Path; 0 on success, -1 on failure
    // with ErrorText set.
    int InitParamsFromPresetsFile(const QString& Path, QString* ErrorText);

    void SetWriteAllPending(bool NewValue) { WriteAllPendingMark = NewValue; }
    bool WriteAllPending() const { return WriteAllPendingMark; }
    bool FileChangesNeedSaving() const { return FileChangesMark; }

    // Indexes outside the tables give 0, false or an empty text; setters ignore them.
    qint32 ParamMin(int Tag) const;
    qint32 ParamMax(int Tag) const;
    qint32 ParamPreset(int Tag) const;
    qint32 ParamValue(int Tag) const;
    // The values of parameters 0 .. ParamCount - 1, as the whole-set write sends them.
    QVector<qint32> ParamValues() const;
    // The single write and store: nothing for a read-only parameter, an
    // unchanged value or one without a 16-bit image (-32768..65535); online it
    // waits for the write slot (pumping events), marks the parameter
    // write-pending and sends; then stores and marks the file changed.
    void SetParamValue(int Tag, qint32 NewValue);
    // A value read from the unit; ignored while the parameter's write is pending.
    void ParamUpdate(int Tag, qint32 NewValue);
    bool ParamReadOnly(int Tag) const;
    bool ParamSigned(int Tag) const;
    bool ParamWritePending(int Tag) const;
    void SetParamWritePending(int Tag, bool NewValue);
    QString FileNotes() const { return Notes; }
    void SetFileNotes(const QString& NewValue) { Notes = NewValue; }
    QString ParamName(int Tag) const;
    int ParamUnits(int Tag) const;
    QString ParamLookUp(int UnitCode, qint32 Value) const;
    int ParamDecimalPlaces(int Tag) const;
    // How parameter Tag's value is written as text, for the conversions.
    ParamFormat FormatOf(int Tag) const;
    // The texts of a unit code; all empty for an unknown one.
    std::array<QString, ParamFormat::UnitTextCount> UnitTexts(int UnitCode) const;
    int ParamCount() const { return Params.size(); }
    int UnitRows() const { return LookUp.size(); }
    QString FormatRaw(qint32 Value, int Tag) const;

    // What OpenFile made of a parameter file: loaded; loaded, but the file held
    // more parameters than the model; not read (its error text in ErrorText
    // for the window to show, the model unchanged, nothing sent).
    enum OpenResult { Loaded = 0, NotAllLoaded = 1, NotRead = 2 };

    // Parameter files (.hvr): once loaded, online OpenFile sends the whole
    // block 1 .. ParamCount - 1 and sets WriteAllPending.
    // SaveFile returns false when written, true when writing failed (the old
    // file and the file-changed mark then stay as they were, and ErrorText
    // says why where that is known, for the window to show).
    OpenResult OpenFile(const QString& FileName, QString* ErrorText = nullptr);
    bool SaveFile(const QString& FileName, QString* ErrorText = nullptr);

private:
    bool ValidTag(int Tag) const { return Tag >= 0 && Tag < Params.size(); }
    // Parameter Tag's row; an empty row outside the table.
    const ParamDef& Param(int Tag) const;

    ConnectionContext& Conn;

    QVector<ParamDef> Params;
    QVector<std::array<QString, ParamFormat::UnitTextCount>> LookUp;
    bool FileChangesMark = false;
    QString Notes;
    bool WriteAllPendingMark = false;
};
