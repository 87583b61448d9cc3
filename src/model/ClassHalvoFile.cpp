// Opening and saving parameter files: the model's side of it.
#include "ClassHalvo.h"

#include "ConnectionContext.h"
#include "ParameterFile.h"
#include "UnitParams.h"

// All or nothing: a file that cannot be read in full leaves the model as it was
// and sends nothing. Online, the block spans parameters 1 to ParamCount - 1 and
// positions the file does not cover carry the model's own values.
ClassHalvo::OpenResult ClassHalvo::OpenFile(const QString& FileName, QString* ErrorText)
{
    ParameterFile::Content content;
    const QString error = ParameterFile::Read(FileName, ParamCount(), content);
    if (ErrorText)
        *ErrorText = error;
    if (!error.isEmpty())
        return NotRead;

    for (int p = 1; p < content.Values.size(); ++p) {
        const qint32 v = content.Values[p];
        ParamDef& param = Params[p];
        param.Value = v > param.Max ? param.Max : (v < param.Min ? param.Min : v);
    }
    Notes = content.Notes;

    // The outcome arrives as a later event, so the mark is in place before it.
    if (Conn.WriteAll(ParamValues()))
        WriteAllPendingMark = true;
    return content.Count > ParamCount() ? NotAllLoaded : Loaded;
}

// A failed write leaves the old file and the file-changed mark as they were.
bool ClassHalvo::SaveFile(const QString& FileName, QString* ErrorText)
{
    QString error;
    const bool written = ParameterFile::Write(FileName, Params, Notes, ParamLookUp(UnitParams::UnitCodeUserUnits, 0), error);
    if (ErrorText)
        *ErrorText = error;
    if (!written)
        return true;
    FileChangesMark = false;
    return false;
}
