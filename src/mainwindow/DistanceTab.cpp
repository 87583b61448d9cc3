/*
 * Shows the model's actual-distance parameter in two ways: as a large label with two decimals, and
 * as a progress bar spanning BarMinimum to BarMaximum. The constructor builds the widgets in a
 * grid once. Refresh, reached through the MainTab interface, rereads the value from the model on
 * each call and updates both displays.
 */
#include "DistanceTab.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "UnitParams.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

// The "##0.00" pattern: a number with two decimals; other text as it is.
QString TwoDecimals(const QString& Text)
{
    const QString formatted = Global::FormatNumber(Text, 2);
    // An empty result means FormatNumber read no number, so the model's own text is shown instead.
    return formatted.isEmpty() ? Text : formatted;
}

// A bar end as inches with two decimals and the inch sign.
QString ScaleText(int Raw)
{
    // Splits hundredths into whole inches and a zero-padded two-digit remainder: 600 gives 6.00",
    // 605 gives 6.05" and 42000 gives 420.00".
    return QStringLiteral("%1.%2\"").arg(Raw / 100).arg(Raw % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

DistanceTab::DistanceTab(const ClassHalvo& Model, QWidget* Parent)
    : QWidget(Parent)
    , Halvo(Model)
{
    setObjectName(QStringLiteral("DistanceTab"));
    LabelLargeLength = new QLabel(this);
    LabelLargeLength->setObjectName(QStringLiteral("LabelLargeLength"));
    QFont large = LabelLargeLength->font();
    large.setPointSize(48);
    large.setBold(true);
    LabelLargeLength->setFont(large);
    LabelLargeLength->setAlignment(Qt::AlignCenter);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The scale labels below are built from the bar's ends, so changing the constants changes the
    // bar and its labels together.
    ProgressBar1->setRange(BarMinimum, BarMaximum);
    ProgressBar1->setValue(BarMinimum);
    ProgressBar1->setTextVisible(false);

    // The scale labels show the bar's real ends.
    LabelScaleMin = new QLabel(ScaleText(ProgressBar1->minimum()), this);
    LabelScaleMin->setObjectName(QStringLiteral("LabelScaleMin"));
    LabelScaleMax = new QLabel(ScaleText(ProgressBar1->maximum()), this);
    LabelScaleMax->setObjectName(QStringLiteral("LabelScaleMax"));
    LabelScaleMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    LabelDistanceDesc = new QLabel(QStringLiteral("This large distance display is useful for debugging when your "
                                                  "computer is not located near the Halvorant Pro."),
                                   this);
    LabelDistanceDesc->setObjectName(QStringLiteral("LabelDistanceDesc"));
    LabelDistanceDesc->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelLargeLength, 0, 0, 1, 2);
    layout->addWidget(ProgressBar1, 1, 0, 1, 2);
    layout->addWidget(LabelScaleMin, 2, 0);
    layout->addWidget(LabelScaleMax, 2, 1);
    layout->addWidget(LabelDistanceDesc, 3, 0, 1, 2);
    // The empty row 4 takes all spare height, which keeps the rows above it at the top of the tab.
    layout->setRowStretch(4, 1);
}

void DistanceTab::Refresh()
{
    const qint32 distance = Halvo.ParamValue(UnitParams::ParamActualDistance);
    // The label gets the model's formatting for this parameter before the two-decimal rounding,
    // while the bar takes the raw hundredths directly.
    const QString text = Halvo.FormatRaw(distance, UnitParams::ParamActualDistance);
    LabelLargeLength->setText(TwoDecimals(text));
    // Outside the bar's ends the bar keeps its last value.
    if (distance >= ProgressBar1->minimum() && distance <= ProgressBar1->maximum())
        ProgressBar1->setValue(distance);
}
