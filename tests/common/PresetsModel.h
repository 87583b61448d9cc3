#pragma once

#include "ClassHalvo.h"
#include "FakeConnection.h"
#include "Global.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <initializer_list>
#include <utility>

// A model over the shipped presets on a recording connection. While Open, each
// single write is logged in Sent as "parameter=value" when it goes out.
struct PresetsModel
{
    FakeConnection Connection;
    ClassHalvo Halvo{Connection};
    QStringList Sent;

    explicit PresetsModel(bool Open = true)
    {
        QString error;
        if (!Halvo.Class_Initialize(QStringLiteral(VANTELO_BIN_DIR "/Presets.fil"), &error))
            qFatal("fixture presets did not load: %s", qPrintable(error));
        Connection.Open = Open;
        Connection.OnWrite = [this](int Tag, qint32 Value) {
            Sent << QStringLiteral("%1=%2").arg(Tag).arg(Global::UnsignedWord(Global::SignedWord(Value)));
        };
    }

    // Values as if read from the unit once earlier writes were acknowledged: nothing sent.
    void Read(std::initializer_list<std::pair<int, qint32>> Values)
    {
        for (const auto& [param, value] : Values) {
            Halvo.SetParamWritePending(param, false);
            Halvo.ParamUpdate(param, value);
        }
    }

    // The same from text, "p=v p=v ...".
    void Read(const QString& Values)
    {
        for (const QString& pair : Values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            Read({{pair.section(QLatin1Char('='), 0, 0).toInt(), pair.section(QLatin1Char('='), 1).toInt()}});
    }

    // The single-write slot stays busy for a while after every send, as on a line.
    void SlowLine()
    {
        Connection.BusyAfterSend = true;
        const auto send = Connection.OnWrite;
        Connection.OnWrite = [this, send](int Tag, qint32 Value) {
            send(Tag, Value);
            QTimer::singleShot(30, [this] { Connection.SlotBusy = false; });
        };
    }
};
