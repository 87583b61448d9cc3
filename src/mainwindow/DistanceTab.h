#pragma once

#include "MainTab.h"

#include <QWidget>

class ClassHalvo;
class QLabel;
class QProgressBar;

// The Distance tab: the actual distance in large type and on a bar, for
// reading the unit from across the room.
class DistanceTab : public QWidget, public MainTab
{
    Q_OBJECT
public:
    // The bar's ends, raw hundredths of an inch.
    static constexpr int BarMinimum = 600;
    static constexpr int BarMaximum = 42000;

    explicit DistanceTab(const ClassHalvo& Model, QWidget* Parent = nullptr);

    void Refresh() override;

private:
    const ClassHalvo& Halvo;
    QLabel* LabelLargeLength = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LabelDistanceDesc = nullptr;
    QLabel* LabelScaleMin = nullptr;
    QLabel* LabelScaleMax = nullptr;
};
