#include "BasicTabWidget.h"
#include "Child.h"
#include "PresetsModel.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

// The Basic tab alone in a window, over the shipped presets, online to a
// recording connection.
struct Tab
{
    PresetsModel Model;
    FakeConnection& Connection = Model.Connection;
    ClassHalvo& Halvo = Model.Halvo;
    QWidget Window;
    BasicTabWidget* W = nullptr;

    // Prepare runs on the tab before its window is first shown and painted.
    explicit Tab(const QString& Values, const std::function<void(BasicTabWidget*)>& Prepare = {})
    {
        // "p=v p=v ...", as if read from the unit: nothing sent.
        Model.Read(Values);
        W = new BasicTabWidget(Halvo, &Window);
        W->ApplyModeLayout();
        W->UpdateValueBoxes();
        if (Prepare)
            Prepare(W);
        Window.resize(W->minimumSize());
        Window.show();
        if (!QTest::qWaitForWindowExposed(&Window))
            qFatal("window not exposed");
    }

    // A mouse event at x (pixels of the tab), at the height of marker Index.
    void Mouse(int Index, QEvent::Type Type, int X, Qt::MouseButton Button, Qt::MouseButtons Buttons)
    {
        const QPointF local(X, W->RelayMarkerArea(Index).center().y());
        QMouseEvent event(Type, local, W->mapToGlobal(local), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(W, &event);
    }
    int MarkerX(int Index) const { return W->RelayMarkerArea(Index).center().x(); }
    QLineEdit* Box(int Index) const { return Child<QLineEdit>(W, "TextParam", Index); }
    QLabel* Caption(int Index) const { return Child<QLabel>(W, "LabelParam", Index); }
    QLabel* Label(const QString& Name) const { return Child<QLabel>(W, Name); }
    QStringList Written() const { return Connection.Writes(); }
};

// Min Range 10.00, Near 20.00, Far 30.00, Max Range 50.00; FrameGraph starts at
// 1560 twips, so tab pixel x stands for (x * 15 - 1560) twips in the graph.
const QString Range = QStringLiteral("24=1000 25=5000 28=2000 29=3000 ");

// The tab's value boxes, each with its caption.
constexpr int BoxCount = int(BasicGraphGeometry::TextParamTags.size());

} // namespace

class TestBasicTabWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void DragWritesOneValue();
    void ClickWritesNothing_data();
    void ClickWritesNothing();
    void BrokenOffDragLeavesNoLabel_data();
    void BrokenOffDragLeavesNoLabel();
    void ModeLayout_data();
    void ModeLayout();
    void ValueBoxKeys();
    void TickRepaints_data();
    void TickRepaints();
    void ReadRepaintsChangedBoxesAlone_data();
    void ReadRepaintsChangedBoxesAlone();
    void ReadWithoutTicksStillShows();
    void PartialRepaintsShowTheWholePicture_data();
    void PartialRepaintsShowTheWholePicture();
    void OverlappingLabelsCover_data();
    void OverlappingLabelsCover();
    void CaptionsDrawAsLabels_data();
    void CaptionsDrawAsLabels();
    void BoxesDrawAsPlainBoxes_data();
    void BoxesDrawAsPlainBoxes();
    void GraphFollowsItsParameters_data();
    void GraphFollowsItsParameters();
    void Screenshots();
};

void TestBasicTabWidget::DragWritesOneValue()
{
    Tab t(Range + "39=1 56=2000 57=2500 58=1500 59=4000");
    QCOMPARE(t.MarkerX(0), 233); // its line at 1560 + 1920 + 12.5 twips

    t.Mouse(0, QEvent::MouseButtonPress, t.MarkerX(0), Qt::LeftButton, Qt::LeftButton);
    t.Mouse(0, QEvent::MouseMove, 250, Qt::NoButton, Qt::LeftButton);
    // 250 px = 3750 twips, 2190 in the graph: 20.00 + 270 / 3000 of 10.00.
    t.Mouse(0, QEvent::MouseMove, 304, Qt::NoButton, Qt::LeftButton);
    // 304 px = 4560 twips, 3000 in the graph: 20.00 + 1080 / 3000 of 10.00.
    QVERIFY(t.Label("LabelRelayDist")->isVisible());
    QCOMPARE(t.Label("LabelRelayDist")->text(), t.Halvo.ParamName(56) + "\n" + t.Halvo.FormatRaw(2360, 56));
    QCOMPARE(t.W->Graph().Layout().PicRelay[0].Left, 3000.0);
    QVERIFY(t.Written().isEmpty()); // nothing while dragging
    t.Mouse(0, QEvent::MouseButtonRelease, 304, Qt::LeftButton, Qt::NoButton);

    QCOMPARE(t.Written(), QStringList({"56=2360"}));
    QCOMPARE(t.Halvo.ParamValue(56), 2360);
    QVERIFY(!t.Label("LabelRelayDist")->isVisible());
    QCOMPARE(t.MarkerX(0), 305); // 1560 + 3000 + 12.5 twips

    // Resting over a marker shows its threshold as a tip.
    const QPoint over(t.MarkerX(0), t.W->RelayMarkerArea(0).center().y());
    t.Mouse(0, QEvent::MouseMove, over.x(), Qt::NoButton, Qt::NoButton);
    QHelpEvent help(QEvent::ToolTip, over, t.W->mapToGlobal(over));
    QApplication::sendEvent(t.W, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), t.W->Graph().RelayToolTip(0));
}

void TestBasicTabWidget::ClickWritesNothing_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("values");
    QTest::newRow("left, threshold below Min Range") << Qt::LeftButton << Range + "56=0";
    QTest::newRow("left, threshold inside") << Qt::LeftButton << Range + "56=2345";
    QTest::newRow("right button") << Qt::RightButton << Range + "56=2345";
}

// A click maps the marker's position back only when it moved; a threshold
// outside the range would otherwise be rewritten as the range's end.
void TestBasicTabWidget::ClickWritesNothing()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, values);
    Tab t(values);
    const qint32 before = t.Halvo.ParamValue(56);
    const int x = t.MarkerX(0);
    t.Mouse(0, QEvent::MouseButtonPress, x, button, button);
    t.Mouse(0, QEvent::MouseButtonRelease, x, button, Qt::NoButton);
    QVERIFY(t.Connection.Calls.isEmpty());
    QCOMPARE(t.Halvo.ParamValue(56), before);
    QVERIFY(!t.Label("LabelRelayDist")->isVisible());
}

void TestBasicTabWidget::BrokenOffDragLeavesNoLabel_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("a message box opens") << true;
    QTest::newRow("the release went elsewhere") << false;
}

void TestBasicTabWidget::BrokenOffDragLeavesNoLabel()
{
    QFETCH(bool, messageBox);
    Tab t(Range + "57=2500");
    const int x = t.MarkerX(1);
    const double left = t.W->Graph().Layout().PicRelay[1].Left;
    t.Mouse(1, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
    t.Mouse(1, QEvent::MouseMove, x + 40, Qt::NoButton, Qt::LeftButton);
    QVERIFY(t.Label("LabelRelayDist")->isVisible());

    QMessageBox box(QMessageBox::Warning, "Vantelo", "Write failed", QMessageBox::Ok, &t.Window);
    if (messageBox) {
        box.open();
        QTRY_VERIFY_WITH_TIMEOUT(!t.Label("LabelRelayDist")->isVisible(), 5000);
    } else {
        t.Mouse(1, QEvent::MouseMove, x + 60, Qt::NoButton, Qt::NoButton);
        QVERIFY(!t.Label("LabelRelayDist")->isVisible());
    }
    // The marker is back on its threshold, and a late release writes nothing.
    QCOMPARE(t.W->Graph().Layout().PicRelay[1].Left, left);
    QCOMPARE(t.MarkerX(1), x);
    t.Mouse(1, QEvent::MouseButtonRelease, x + 60, Qt::LeftButton, Qt::NoButton);
    QVERIFY(t.Connection.Calls.isEmpty());
    QVERIFY(!t.Label("LabelRelayDist")->isVisible());
    box.close();
}

void TestBasicTabWidget::ModeLayout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown"); // value boxes shown, by index
    QTest::addColumn<bool>("nearDistanceEnabled");
    QTest::addColumn<QString>("written");

    QTest::newRow("manual output") << 0 << "2345678" << true << "";
    QTest::newRow("distance") << 1 << "01234567" << true << "";
    // Near Distance follows the roll: 3000 - (1201 - 300) / 2 = 2549.5, to the even 2550.
    QTest::newRow("diameter") << 2 << "0234567" << false << "28=2550";
    QTest::newRow("other") << 3 << "234567" << true << "";
}

void TestBasicTabWidget::ModeLayout()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(bool, nearDistanceEnabled);
    QFETCH(QString, written);

    Tab t(Range + "33=300 34=1201 39=" + QString::number(mode));
    QString visible;
    for (int i = 0; i < 9; ++i) {
        if (t.Box(i)->isVisible())
            visible += QString::number(i);
        QCOMPARE(t.Caption(i)->isVisible(), t.Box(i)->isVisible());
    }
    QCOMPARE(visible, shown);
    QCOMPARE(t.Box(3)->isEnabled(), nearDistanceEnabled);
    QVERIFY(!t.Box(6)->isEnabled() && !t.Box(7)->isEnabled());
    QCOMPARE(t.Written().join(' '), written);
    QCOMPARE(t.Label("LabelMode")->text(), "Mode: " + t.Halvo.FormatRaw(mode, 39));
    QCOMPARE(t.Box(4)->text(), t.Halvo.FormatRaw(3000, 29));
}

// Keys in a value box go to the window's handler; Tab still moves the focus.
void TestBasicTabWidget::ValueBoxKeys()
{
    Tab t(Range);
    QList<QPair<int, int>> keys;
    connect(t.W, &BasicTabWidget::TextParamKeyDown, this, [&keys](int Index, int Key) { keys.append({Index, Key}); });
    t.Window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.Window));
    t.Box(4)->setFocus();
    QTest::keyClick(t.Box(4), Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(t.Box(4), Qt::Key_A);
    QCOMPARE(keys, (QList<QPair<int, int>>{{4, Qt::Key_5}, {4, Qt::Key_A}}));
    QCOMPARE(t.Box(4)->text(), t.Halvo.FormatRaw(3000, 29)); // the box itself never changes

    // The editor opens exactly over the box.
    QCOMPARE(t.W->ValueBoxEditorRect(4, &t.Window), t.Box(4)->geometry());
    QCOMPARE(t.W->ValueBoxEditorRect(8, &t.Window), t.Box(8)->geometry());
}

// Collects the regions the tab paints.
class PaintRecorder : public QObject
{
public:
    QRegion Painted;
    int MostRects = 0; // of any one paint event
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(Event)->region();
            Painted |= region;
            MostRects = std::max(MostRects, int(region.rectCount()));
        }
        return false;
    }
};

void TestBasicTabWidget::TickRepaints_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("moved");   // a value read between ticks, or none
    QTest::addColumn<QString>("element"); // what must be repainted where it was and is
    QTest::newRow("at rest, no echo") << "38=0" << "" << "";
    QTest::newRow("at rest, echo") << "38=1" << "" << "";
    QTest::newRow("distance moved") << "38=1" << "32=2600" << "distance marker";
    QTest::newRow("output moved") << "38=1" << "46=700" << "voltage marker";
    QTest::newRow("echo lost") << "38=1" << "38=0" << "target";
}

// A tick repaints the pulse's own path; a value read meanwhile adds only what
// follows it, never the whole picture nor the window behind it.
void TestBasicTabWidget::TickRepaints()
{
    QFETCH(QString, values);
    QFETCH(QString, moved);
    QFETCH(QString, element);
    Tab t(Range + "39=1 32=2000 46=500 " + values);
    for (int i = 0; i < 3; ++i)
        t.W->UpdateBasicDisplay();
    QApplication::processEvents();
    const BasicGraphLayout before = t.W->Graph().Layout();
    PaintRecorder recorder;
    PaintRecorder behind;
    t.W->installEventFilter(&recorder);
    t.Window.installEventFilter(&behind);
    if (!moved.isEmpty())
        t.Halvo.ParamUpdate(moved.section('=', 0, 0).toInt(), moved.section('=', 1).toInt());
    for (int i = 0; i < 40; ++i) {
        t.W->UpdateBasicDisplay();
        QApplication::processEvents();
    }
    t.W->removeEventFilter(&recorder);
    t.Window.removeEventFilter(&behind);
    // The tab is opaque: nothing behind it is painted first.
    QVERIFY2(behind.Painted.isEmpty(), qPrintable(QString::number(behind.Painted.rectCount())));
    const BasicGraphLayout& after = t.W->Graph().Layout();
    const QRegion& painted = recorder.Painted;
    QVERIFY(!painted.isEmpty());
    int area = 0;
    for (const QRect& r : painted)
        area += r.width() * r.height();
    QVERIFY2(area < t.W->width() * t.W->height() / 8, qPrintable(QString::number(area)));

    // A point of the element, in pixels of the tab.
    const auto at = [&element](const BasicGraphLayout& l) {
        const QPointF graph(l.FrameGraphGroup.Left + l.FrameGraph.Left, l.FrameGraphGroup.Top + l.FrameGraph.Top);
        QPointF twips;
        if (element == "distance marker")
            twips = graph + QPointF(l.LineDistExt[0].X1, l.FrameGraph.Height / 2);
        else if (element == "voltage marker")
            twips = graph + QPointF(l.FrameGraph.Width / 2, l.LineVoltExt[0].Y1);
        else
            twips = QPointF(l.FrameRange.Left + l.FrameTarget.Left, l.FrameRange.Top + l.FrameTarget.Top) +
                    QPointF(l.ShapeTarget.Width / 2, l.ShapeTarget.Height / 2);
        return (twips / 15).toPoint();
    };
    if (!element.isEmpty()) {
        QVERIFY(painted.contains(at(before)));
        QVERIFY(painted.contains(at(after)));
        return;
    }
    // At rest only the band the pulse travels in, from the transducer to the target.
    const QRect band = QRectF(after.FrameRange.Left + after.FrameHalvo.Left, after.FrameRange.Top + after.FrameHalvo.Top,
                              after.FrameHalvo.Width, after.FrameHalvo.Height)
                           .toRect();
    const QRect bandPixels(band.left() / 15 - 3, band.top() / 15 - 3, band.width() / 15 + 6, band.height() / 15 + 6);
    QVERIFY(bandPixels.contains(painted.boundingRect()));
    // Each step of the pulse is one rectangle over where it was and is.
    QCOMPARE(recorder.MostRects, 1);
}

// Counts the paint events each widget of the window gets, by name.
class PaintedWidgets : public QObject
{
public:
    QMap<QString, int> Counts;
    QStringList Names() const { return Counts.keys(); }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Counts[Watched->objectName()];
        return false;
    }
};

void TestBasicTabWidget::ReadRepaintsChangedBoxesAlone_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("boxes"); // the boxes the next tick paints
    QTest::newRow("nothing changed") << "32=2000 46=500 28=2000" << QStringList();
    QTest::newRow("distance") << "32=2050" << QStringList{"TextParam6"};
    QTest::newRow("distance and output") << "32=2050 46=520" << QStringList{"TextParam6", "TextParam7"};
    // The distance's place on the axis moves: its frame and box go along.
    QTest::newRow("Near Distance") << "28=2100" << QStringList{"TextParam3", "TextParam6"};
    QTest::newRow("distance, its frame keeping its pixel") << "32=2001" << QStringList{"TextParam6"};
}

// A read paints nothing by itself: its new texts wait for the next tick, which
// paints each changed box once, together with the frames that moved with the
// values. Captions and boxes that did not change are not repainted with them.
void TestBasicTabWidget::ReadRepaintsChangedBoxesAlone()
{
    QFETCH(QString, read);
    QFETCH(QStringList, boxes);
    Tab t(Range + "39=1 36=100 37=900 38=1 32=2000 46=500");
    for (int tick = 0; tick < 3; ++tick) {
        t.W->UpdateBasicDisplay();
        QApplication::processEvents();
    }
    PaintedWidgets atRead;
    qApp->installEventFilter(&atRead);
    for (const QString& pair : read.split(' '))
        t.Halvo.ParamUpdate(pair.section('=', 0, 0).toInt(), pair.section('=', 1).toInt());
    t.W->UpdateValueBoxes();
    QApplication::processEvents();
    qApp->removeEventFilter(&atRead);
    QCOMPARE(atRead.Names(), QStringList());
    // The boxes hold their new texts at once.
    for (int i = 0; i < BoxCount; ++i) {
        const int tag = BasicGraphGeometry::TextParamTags[i];
        QCOMPARE(t.Box(i)->text(), t.Halvo.FormatRaw(t.Halvo.ParamValue(tag), tag));
    }

    PaintedWidgets atTick;
    qApp->installEventFilter(&atTick);
    t.W->UpdateBasicDisplay();
    QApplication::processEvents();
    qApp->removeEventFilter(&atTick);
    QStringList painted;
    for (auto it = atTick.Counts.cbegin(); it != atTick.Counts.cend(); ++it) {
        if (it.key().startsWith("TextParam")) {
            QCOMPARE(it.value(), 1);
            painted.append(it.key());
        }
    }
    QCOMPARE(painted, boxes);
    // Nothing else but the picture and the captions that moved with the values:
    // the relay markers and the target's caption are the picture's own.
    for (const QString& name : atTick.Names())
        QVERIFY2(name == "BasicTab" || name.startsWith("TextParam") || name == "LabelParam6" || name == "LabelParam7",
                 qPrintable(name));

    // Opaque, a box looks just as it did when the tab showed through its corners.
    for (int i = 0; i < BoxCount; ++i) {
        QLineEdit* box = t.Box(i);
        const QImage opaque = t.W->grab(box->geometry()).toImage();
        box->setAutoFillBackground(false);
        const QImage seeThrough = t.W->grab(box->geometry()).toImage();
        box->setAutoFillBackground(true);
        QCOMPARE(opaque, seeThrough);
    }
}

// A new text shows without a tick too, only later: nothing stays unpainted
// when the display timer is not running.
void TestBasicTabWidget::ReadWithoutTicksStillShows()
{
    Tab t(Range + "39=1 38=1 32=2000 46=500");
    QApplication::processEvents();
    t.Halvo.ParamUpdate(29, 3300);
    t.W->UpdateValueBoxes();
    const QRect box = t.Box(4)->geometry();
    const auto shown = [&](const QPixmap& picture) {
        return picture.toImage().convertToFormat(QImage::Format_RGB32).copy(box);
    };
    // However late the machine lets the fallback come.
    QTRY_VERIFY_WITH_TIMEOUT(t.Box(4)->updatesEnabled(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(shown(t.Window.screen()->grabWindow(t.Window.winId())), shown(t.Window.grab()), 10000);
}

void TestBasicTabWidget::PartialRepaintsShowTheWholePicture_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("reads"); // one read every fourth tick
    QTest::newRow("distance sweeping, rising output")
        << "39=1 36=100 37=900 38=1 32=1200 46=200" << QStringList{"32=1900 46=400", "32=2600 46=600", "32=3400 46=900",
                                                                  "32=4700 46=900", "32=1500 46=260"};
    QTest::newRow("falling output, echo coming and going")
        << "39=1 36=900 37=100 38=1 32=2500 46=500" << QStringList{"38=0", "32=2800 46=300", "38=1 32=1100 46=900", "38=0"};
    QTest::newRow("manual output") << "39=0 38=1 32=2000 46=100 62=1000"
                                   << QStringList{"46=700", "32=4000 46=300", "46=1000"};
}

// However small the areas each tick repaints, the screen ends up showing
// exactly the picture a full repaint gives.
void TestBasicTabWidget::PartialRepaintsShowTheWholePicture()
{
    QFETCH(QString, values);
    QFETCH(QStringList, reads);
    Tab t(Range + values);
    QApplication::processEvents();
    for (const QString& read : reads) {
        for (const QString& pair : read.split(' '))
            t.Halvo.ParamUpdate(pair.section('=', 0, 0).toInt(), pair.section('=', 1).toInt());
        t.W->UpdateValueBoxes();
        for (int tick = 0; tick < 4; ++tick) {
            t.W->UpdateBasicDisplay();
            QApplication::processEvents();
        }
        const QImage screen = t.Window.screen()->grabWindow(t.Window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = t.Window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen.size(), whole.size());
        if (screen != whole) {
            QRect differ;
            for (int y = 0; y < screen.height(); ++y)
                for (int x = 0; x < screen.width(); ++x)
                    if (screen.pixel(x, y) != whole.pixel(x, y))
                        differ |= QRect(x, y, 1, 1);
            QFAIL(qPrintable(QStringLiteral("after %1 the screen differs in %2,%3 %4x%5").arg(read).arg(differ.x())
                                 .arg(differ.y()).arg(differ.width()).arg(differ.height())));
        }
    }
}

void TestBasicTabWidget::OverlappingLabelsCover_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::newRow("Actual Distance over the mode label at Min Range") << "32=0" << "LabelParam6" << "LabelMode";
    QTest::newRow("Actual Distance over the mode label near Min Range") << "32=1200" << "LabelParam6" << "LabelMode";
    QTest::newRow("Actual Distance box over the mode label at Min Range") << "32=0" << "TextParam6" << "LabelMode";
    QTest::newRow("Actual Distance over the legend On near Max Range") << "32=4800" << "LabelParam6" << "On";
}

// Where the moving Actual Distance frame meets a fixed label, the frame's
// caption and box are in front: the tab shows there just what it shows
// without the fixed label, so the live value and its caption read whole.
void TestBasicTabWidget::OverlappingLabelsCover()
{
    QFETCH(QString, values);
    QFETCH(QString, front);
    QFETCH(QString, back);
    Tab t(Range + "39=1 " + values);
    t.W->UpdateBasicDisplay();
    // By object name, or a label by its text.
    const auto find = [&t](const QString& Name) {
        for (QWidget* child : t.W->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(child);
            if (child->objectName() == Name || (label && label->text() == Name))
                return child;
        }
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* f = find(front);
    QWidget* b = find(back);
    QVERIFY(f && b && f->isVisible() && b->isVisible());
    const QRect overlap = f->geometry() & b->geometry();
    QVERIFY(!overlap.isEmpty());

    // The fixed label changes nothing where they meet.
    const QImage tab = t.W->grab(overlap).toImage().convertToFormat(QImage::Format_RGB32);
    b->hide();
    const QImage without = t.W->grab(overlap).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(tab.size(), without.size());
    QCOMPARE(tab, without);
}

void TestBasicTabWidget::CaptionsDrawAsLabels_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("change");
    for (int index : {6, 7}) {
        for (const char* change : {"none", "text", "font", "disabled"})
            QTest::addRow("caption %d, %s", index, change) << index << QString::fromLatin1(change);
    }
}

// The captions keep a drawn picture of themselves: it looks as a plain label
// would, and follows a new text, font or state.
void TestBasicTabWidget::CaptionsDrawAsLabels()
{
    QFETCH(int, index);
    QFETCH(QString, change);
    Tab t(Range + "39=1 32=2600 46=540");
    QLabel* caption = t.Caption(index);
    QVERIFY(caption->isVisible());
    (void)caption->grab(); // the picture is drawn before the change
    if (change == "text")
        caption->setText(QStringLiteral("Other Caption"));
    else if (change == "font")
        caption->setFont(QFont(caption->font().family(), caption->font().pointSize() + 3, QFont::Bold));
    else if (change == "disabled")
        caption->setEnabled(false);

    QLabel plain(caption->text(), &t.Window);
    plain.setFont(caption->font());
    plain.setAlignment(caption->alignment());
    plain.setWordWrap(caption->wordWrap());
    plain.setEnabled(caption->isEnabled());
    plain.setAutoFillBackground(true);
    plain.setGeometry(caption->geometry());
    const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn, expected);
}

void TestBasicTabWidget::BoxesDrawAsPlainBoxes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("change");
    for (int index : {3, 6}) {
        for (const char* change : {"none", "text", "font", "size", "colours", "state", "focus"})
            QTest::addRow("box %d, %s", index, change) << index << QString::fromLatin1(change);
    }
}

// The boxes keep drawn pictures of their panels: each looks as a plain box
// would, and follows a new size, state or colours.
void TestBasicTabWidget::BoxesDrawAsPlainBoxes()
{
    QFETCH(int, index);
    QFETCH(QString, change);
    Tab t(Range + "39=1 32=2600 46=540");
    QLineEdit* box = t.Box(index);
    QVERIFY(box->isVisible());
    (void)box->grab(); // the panel is drawn before the change
    if (change == "text") {
        box->setText(QStringLiteral("12.34\""));
    } else if (change == "font") {
        box->setFont(QFont(box->font().family(), box->font().pointSize() + 3, QFont::Bold));
    } else if (change == "size") {
        box->resize(box->size() + QSize(9, 4));
    } else if (change == "colours") {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, QColor(220, 240, 255));
        palette.setColor(QPalette::Base, QColor(255, 255, 210));
        box->setPalette(palette);
    } else if (change == "state") {
        box->setEnabled(!box->isEnabled());
    } else if (change == "focus") {
        box->setEnabled(true);
        t.Window.activateWindow();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
    }

    QLineEdit plain(box->text(), &t.Window);
    plain.setFont(box->font());
    plain.setAlignment(box->alignment());
    plain.setReadOnly(true);
    plain.setPalette(box->palette());
    plain.setBackgroundRole(QPalette::Window);
    plain.setAutoFillBackground(true);
    plain.setEnabled(box->isEnabled());
    plain.setGeometry(box->geometry());
    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (box->hasFocus()) {
        plain.show();
        plain.setFocus();
        QTRY_VERIFY(plain.hasFocus());
    }
    const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn, expected);
}

void TestBasicTabWidget::GraphFollowsItsParameters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("newBase");
    QTest::newRow("distance to diameter") << "39=1 33=300 34=1201" << "39=2" << false;
    QTest::newRow("output voltages swapped") << "39=1 36=100 37=900" << "36=900 37=100" << false;
    QTest::newRow("diameter to distance") << "39=2 33=300 34=1201" << "39=1" << false;
    QTest::newRow("distance to manual output") << "39=1" << "39=0" << false;
    QTest::newRow("new base colour") << "39=1" << "" << true;
}

// The graph's frame and curve are kept as a picture between parameter changes:
// after a change the tab shows what a tab built with the new values shows.
void TestBasicTabWidget::GraphFollowsItsParameters()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, newBase);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 200));

    Tab changed(Range + before);
    QApplication::processEvents();
    for (const QString& pair : after.split(' ', Qt::SkipEmptyParts))
        changed.Halvo.ParamUpdate(pair.section('=', 0, 0).toInt(), pair.section('=', 1).toInt());
    if (newBase)
        changed.W->setPalette(palette);
    changed.W->ApplyModeLayout();
    changed.W->UpdateValueBoxes();
    changed.W->UpdateBasicDisplay();
    QApplication::processEvents();

    // Built with the new values and painted first with them.
    Tab fresh(Range + before + ' ' + after, [&](BasicTabWidget* W) {
        if (newBase)
            W->setPalette(palette);
        W->UpdateBasicDisplay();
    });
    QApplication::processEvents();

    // The pulse below the boxes moves with every tick: only the graph is
    // compared, without the boxes, where focus and written values differ.
    int bottom = 0;
    for (int i = 0; i < BoxCount; ++i) {
        const QLineEdit* box = fresh.Box(i);
        if (box->isVisible())
            bottom = std::max(bottom, box->geometry().bottom());
    }
    const QRect graph(0, 0, fresh.W->width(), bottom + 1);
    const auto picture = [&graph](const Tab& T) {
        QImage image = T.W->grab(graph).toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&image);
        for (int i = 0; i < BoxCount; ++i) {
            const QLineEdit* box = T.Box(i);
            if (box->isVisible())
                p.fillRect(box->geometry(), Qt::magenta);
        }
        return image;
    };
    const QImage shown = picture(changed);
    const QImage expected = picture(fresh);
    QCOMPARE(shown.size(), expected.size());
    QVERIFY(shown == expected);
}

// With VANTELO_SCREENSHOT_DIR set, the tab in each mode goes to a PNG there.
void TestBasicTabWidget::Screenshots()
{
    const QString dir = qEnvironmentVariable("VANTELO_SCREENSHOT_DIR");
    for (int mode = 0; mode <= 2; ++mode) {
        Tab t(Range + "32=2600 33=300 34=1201 36=100 37=900 38=1 46=540 56=1200 57=2500 58=1500 59=4000 39=" +
              QString::number(mode));
        for (int tick = 0; tick < 10; ++tick)
            t.W->UpdateBasicDisplay();
        const QImage shot = t.Window.grab().toImage();
        QVERIFY(!shot.isNull());
        if (!dir.isEmpty())
            QVERIFY(shot.save(dir + QStringLiteral("/basic-mode%1.png").arg(mode)));
    }
}

QTEST_MAIN(TestBasicTabWidget)
#include "tst_BasicTabWidget.moc"
