/*
 * Replaces a destination's whole contents with a brace list of integers or UTF-8 texts, discarding
 * whatever it held before.
 */
#include "InitArray.h"

namespace InitArray {

void InitIntegerArray(QVector<int>& Dest, std::initializer_list<int> Source)
{
    Dest = QVector<int>(Source);
}

void InitStringArray(QStringList& Dest, std::initializer_list<const char*> Source)
{
    Dest.clear();
    Dest.reserve(static_cast<qsizetype>(Source.size()));
    for (const char* text : Source)
        Dest.append(QString::fromUtf8(text));
}

} // namespace InitArray
