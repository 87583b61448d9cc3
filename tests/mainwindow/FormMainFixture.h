#pragma once

#include "Child.h"
#include "CommandLine.h"
#include "FormReadWrite.h"
#include "OnlineRig.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

// Answers the next read-or-write prompt with the button of Key, once it is up.
inline void AnswerPrompt(const QString& Key)
{
    QTimer::singleShot(0, [Key] {
        auto* prompt = qobject_cast<FormReadWrite*>(QApplication::activeModalWidget());
        if (!prompt) {
            AnswerPrompt(Key);
            return;
        }
        Child<QToolButton>(prompt, Key)->click();
    });
}
