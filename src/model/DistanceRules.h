#pragma once

#include <QString>
#include <QtGlobal>

// The order of the calibrated distances, whoever sets them: the list's editor
// and the setup wizard refuse the same values in the same words.
class DistanceRules
{
public:
    // Empty when Near Distance may stand with Far Distance (equal may);
    // otherwise why not.
    static QString NearFarMessage(qint32 Near, qint32 Far);
};
