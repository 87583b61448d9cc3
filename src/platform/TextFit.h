#pragma once

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ClassHalvo;
class QWidget;

// Whether a text shows uncut in a control of fixed size, measured the way the
// control itself lays the text out, and the font that makes the widest text
// it may hold fit without changing the control's rectangle.
namespace TextFit {

// Pixels the text needs beyond the room the control has for it in Font
// (0 or less: it fits). Labels, buttons, check boxes, radio buttons, line
// edits and combo boxes; word-wrapped labels are measured by their height.
int Overflow(const QWidget* Control, const QString& Text, const QFont& Font);

// The largest size, in half points from Control's font down, at which every
// text fits; the floor size when none does.
QFont FittingFont(const QWidget* Control, const QStringList& Texts);

// Controls that should look alike get one font: the smallest of their
// fitting fonts, each for its own texts.
void FitAlike(const QList<QPair<QWidget*, QStringList>>& Controls);

// Every display text a value of parameter Tag can have that may be the widest:
// the ends of its limits, and every value of a short range (mode names).
QStringList WidestValueTexts(const ClassHalvo& Halvo, int Tag);

}
