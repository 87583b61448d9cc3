#pragma once

#include "ClassHalvo.h"
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "FakeMessageBoxService.h"
#include "QuietConnectionWindow.h"
#include "SimPresets.h"
#include "SimUnit.h"
#include "SimUnitThread.h"

#include <QSettings>
#include <QString>
#include <QTest>

#include <memory>

// The shipped presets beside the program.
inline QString PresetsPath()
{
    return QStringLiteral(VANTELO_BIN_DIR "/Presets.fil");
}

// Serial port number CommPort reaches Path, through the key the port resolver reads.
inline void MapPort(int CommPort, const QString& Path)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"));
    store.setValue(QStringLiteral("Ports/%1").arg(CommPort), Path);
    store.sync();
}

// What every test of a window that reads settings starts from: an empty store.
inline void ResetStartup()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo")).clear();
}

// Sim with the shipped presets' values, in register layout Layout (-1 keeps its
// own), started on a fresh pty that port 1 maps to.
inline bool StartWithPresets(SimUnit& Sim, int Layout, QString* Error)
{
    const auto values = SimPresets::LoadValues(PresetsPath(), Error);
    if (!values)
        return false;
    Sim.ReplaceUnit(*values);
    if (Layout >= 0 && !Sim.Unit().SetLayout(Layout)) {
        *Error = QStringLiteral("layout %1 refused").arg(Layout);
        return false;
    }
    if (!Sim.Start(QString(), Error))
        return false;
    MapPort(1, Sim.DevicePath());
    return true;
}

// The same on a thread of its own, so the main window's repaints never hold
// back an answer, for a test that replaces the unit; nullptr when it could not start.
inline std::unique_ptr<SimUnitThread> StartSimulatedUnit(int Layout)
{
    auto sim = std::make_unique<SimUnitThread>();
    const bool started = sim->Call([Layout](SimUnit& Unit) {
        QString error;
        return StartWithPresets(Unit, Layout, &error);
    });
    return started ? std::move(sim) : nullptr;
}

// The whole connection without the main window: the simulated unit with the
// presets' values on port 1, a session set to the unit's line settings and
// address, the model over the session and the controller talking to Window.
// With a Layout the unit uses that register layout and the session starts from
// the other one, so only the probe can get it right. The unit answers on the
// test's own thread, so a test can switch its faults and boot loader between
// two calls; StartSimulatedUnit gives one on a thread of its own.
template <class WindowType = QuietConnectionWindow>
struct OnlineRig
{
    SimUnit Sim;
    WindowType Window;
    ConnectionSession Session{Window};
    ConnectionState& State = Session.State();
    Mbaxp1& Control = Session.Control();
    ClassHalvo& Halvo = Session.Model();
    ConnectionController& Controller = Session.Controller();
    ScopedFakeMessageBoxes Boxes;

    explicit OnlineRig(int Layout = -1)
    {
        QString error;
        QVERIFY2(StartWithPresets(Sim, Layout, &error), qPrintable(error));
        QVERIFY2(Halvo.Class_Initialize(PresetsPath(), &error), qPrintable(error));
        State.CommPort = 1;
        State.BaudRate = Sim.Unit().BaudIndex();
        State.ParityStop = Sim.Unit().ParityStopIndex();
        State.ModbusAddress = Sim.Unit().Address();
        if (Layout >= 0)
            State.AddressingMode = 1 - Layout;
        Session.ApplyStateCommProperties();
    }
};
