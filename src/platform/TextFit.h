#pragma once

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ClassHalvo;
class QLabel;
class QWidget;

// Whether a text shows uncut in a control of fixed size, measured the way the
// control itself lays the text out, and the font that makes the widest text
// it may hold fit without changing the control's rectangle.
namespace TextFit {

// Below this a text is no longer readable; a control that needs less is laid out wrongly.
inline constexpr double FloorPointSize = 6;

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

// The width at which a one-line label shows each of Texts whole in Font.
int FittingWidth(const QLabel* Label, const QStringList& Texts, const QFont& Font);

// Text as a one-line label can show it whole in its font; a text too long
// for it is shortened in its middle, and where it names something after
// ": " (a path), only that name, so the lead still reads.
QString ElidedToFit(const QLabel* Label, const QString& Text);

// Every display text a value of parameter Tag can have that may be the widest:
// the ends of its limits, and every value of a short range (mode names).
QStringList WidestValueTexts(const ClassHalvo& Halvo, int Tag);

}
