#pragma once

#include "CommandLine.h"
#include "FormReadWrite.h"
#include "SimPresets.h"
#include "SimUnit.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <memory>

// What every main-window test starts from: an empty settings store.
inline void ResetStartup()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo").clear();
}

// Answers the next read-or-write prompt with the button of Key, once it is up.
inline void AnswerPrompt(const QString& Key)
{
    QTimer::singleShot(0, [Key] {
        auto* prompt = qobject_cast<FormReadWrite*>(QApplication::activeModalWidget());
        if (!prompt) {
            AnswerPrompt(Key);
            return;
        }
        prompt->Button(Key)->click();
    });
}

// The simulated unit with the shipped presets, in register layout Layout, on a
// pty reached as port 1; nullptr when it could not start.
inline std::unique_ptr<SimUnit> StartSimulatedUnit(int Layout)
{
    QString error;
    const auto values = SimPresets::LoadValues(QStringLiteral(VANTELO_BIN_DIR "/Presets.fil"), &error);
    if (!values)
        return nullptr;
    auto sim = std::make_unique<SimUnit>();
    sim->ReplaceUnit(*values);
    if (!sim->Unit().SetLayout(Layout) || !sim->Start(QString(), &error))
        return nullptr;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo")
        .setValue("Ports/1", sim->DevicePath());
    return sim;
}
