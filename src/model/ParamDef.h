#pragma once

#include <QString>
#include <QtGlobal>

// One parameter of the model: its definition as the presets give it, its
// current raw value and whether a single write of it is still on its way.
struct ParamDef
{
    qint32 Min = 0;
    qint32 Max = 0;
    qint32 Preset = 0;
    qint32 Value = 0;
    bool ReadOnly = false;
    bool Signed = false;
    bool WritePending = false;
    QString Name;
    int Units = 0;
    int DecimalPlaces = 0;
};
