#pragma once

#include "MessageBoxService.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

class ClassHalvo;

// The commit of a typed parameter value and the rules that keep the range,
// distance and diameter settings consistent with each other. No widgets: the
// caller passes the edited box's parameter number and text, shows the returned
// list cells and, when the commit is refused, its message, then selects the
// box's text again.
class ValueCommitRules
{
public:
    // Smallest gap between Min Range and Near Distance (1.06 inch).
    static constexpr qint32 MinRangeGap = 106;

    // A Value cell of the parameter list to show anew: the row whose number is Tag.
    struct CellUpdate
    {
        int Tag = 0;
        QString Text;
        bool operator==(const CellUpdate&) const = default;
    };

    struct CommitResult
    {
        bool Written = false;
        // The parameters written, with their display text; a list without a row
        // for one of them changes nothing.
        QVector<CellUpdate> Cells;
        // Why the value was refused; empty when written.
        RuleMessage Message;
    };

    explicit ValueCommitRules(ClassHalvo& Model);

    // Turns Text into the raw value of parameter Tag, checks the limits and the
    // distance rules, writes it to the model and, for
    // Far Distance in diameter mode, writes the derived Near Distance too.
    CommitResult ValidateAndWriteTextBoxVal(int Tag, const QString& Text);

    // Empty when Value may be written to Tag; otherwise the rule's message.
    RuleMessage CheckDistanceRules(int Tag, qint32 Value) const;

    // Near Distance of a full roll: Far Distance less the roll's thickness
    // (half of Max Diameter less Core Diameter), a half going to the even
    // neighbour, held within the limits of Near Distance.
    static qint32 DerivedNearDistance(const ClassHalvo& Model);
    // Writes it through the model (which sends it while connected).
    static void WriteDerivedNearDistance(ClassHalvo& Model);

private:
    RuleMessage RangeMessage(int Tag) const;

    ClassHalvo& Halvo;
};
