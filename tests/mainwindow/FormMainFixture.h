#pragma once

#include "CommandLine.h"
#include "FormReadWrite.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

// What every main-window test starts from: no command-line options and an
// empty settings store.
inline void ResetStartup()
{
    Global::CheckoutMode = false;
    Global::ClearRegistry = false;
    Global::CommandLineFile.clear();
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
