/*
 * Returns the ordering message when Near exceeds Far, and an empty string otherwise.
 */
#include "DistanceRules.h"

QString DistanceRules::NearFarMessage(qint32 Near, qint32 Far)
{
    if (Near > Far)
        return QStringLiteral("The Near Distance must be less than the Far Distance.");
    return QString();
}
