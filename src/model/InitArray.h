/*
 * Each filler overwrites Dest entirely, so an empty list leaves Dest empty.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>

namespace InitArray {
void InitIntegerArray(QVector<int>& Dest, std::initializer_list<int> Source);
void InitStringArray(QStringList& Dest, std::initializer_list<const char*> Source);
}
