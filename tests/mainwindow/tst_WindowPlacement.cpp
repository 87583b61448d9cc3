/*
 * Tests WindowPlacement::OnScreen, which takes a stored window rectangle, a minimum size and a
 * screen's available area, and returns where the window is shown. The rows show a window grown to
 * the minimum, an oversized one cut to the whole area, and one that sticks out shifted back inside
 * at its own size.
 */
#include "WindowPlacement.h"

#include <QTest>

namespace {

// Twips as stored, at 15 to the pixel.
QRect Twips(int Left, int Top, int Width, int Height)
{
    return QRect(Left / 15, Top / 15, Width / 15, Height / 15);
}

// 680 x 596 pixels.
const QSize Minimum(10200 / 15, 8940 / 15);

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void OnScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 1280, 1024);
        // A second screen to the right, its free area below a 30 px panel.
        const QRect right(1280, 30, 1920, 1050);
        QTest::newRow("fits") << Twips(750, 900, 13500, 10500) << screen << QRect(50, 60, 900, 700);
        QTest::newRow("fits exactly") << screen << screen << screen;
        QTest::newRow("fits, second screen") << QRect(1400, 100, 900, 700) << right << QRect(1400, 100, 900, 700);
        // 200 x 100 grows to 680 x 596 while the corner at 50, 60 stays.
        QTest::newRow("below the minimum") << Twips(750, 900, 3000, 1500) << screen << QRect(50, 60, 680, 596);
        // 32767 pixels each way is cut to the whole area, wherever it was placed.
        QTest::newRow("far beyond the screen") << Twips(0, 0, 491505, 491505) << screen << screen;
        QTest::newRow("far beyond, placed far off") << Twips(-750000, 900000, 491505, 491505) << screen << screen;
        QTest::newRow("beyond, second screen") << QRect(1500, 200, 4000, 3000) << right << right;
        QTest::newRow("off the left") << QRect(-2000, 100, 900, 700) << screen << QRect(0, 100, 900, 700);
        QTest::newRow("partly off the left") << QRect(-40, 100, 900, 700) << screen << QRect(0, 100, 900, 700);
        // Moved left until its right edge meets 1280: 1280 - 900 = 380.
        QTest::newRow("off the right") << QRect(5000, 100, 900, 700) << screen << QRect(380, 100, 900, 700);
        QTest::newRow("partly off the right") << QRect(1000, 100, 900, 700) << screen << QRect(380, 100, 900, 700);
        QTest::newRow("off the top") << QRect(100, -3000, 900, 700) << screen << QRect(100, 0, 900, 700);
        // Moved up until its bottom edge meets 1024: 1024 - 700 = 324.
        QTest::newRow("off the bottom") << QRect(100, 1000, 900, 700) << screen << QRect(100, 324, 900, 700);
        QTest::newRow("off the bottom right") << QRect(3000, 3000, 900, 700) << screen << QRect(380, 324, 900, 700);
        QTest::newRow("under the panel") << QRect(1500, 0, 900, 700) << right << QRect(1500, 30, 900, 700);
        QTest::newRow("left of the second screen") << QRect(100, 100, 900, 700) << right << QRect(1280, 100, 900, 700);
        // A screen smaller than the minimum: the minimum holds, the top left corner shows.
        QTest::newRow("screen below the minimum") << QRect(200, 200, 900, 700) << QRect(0, 0, 640, 480)
                                                  << QRect(0, 0, 680, 596);
    }

    void OnScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::OnScreen(stored, Minimum, available), placed);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
