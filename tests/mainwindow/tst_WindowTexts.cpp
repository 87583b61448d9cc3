#include "BasicTabWidget.h"
#include "Child.h"
#include "ClassHalvo.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormEdit.h"
#include "FormMain.h"
#include "FormMainFixture.h"
#include "FormReadWrite.h"
#include "PlatformServices.h"
#include "ProgramFolder.h"
#include "TextFit.h"
#include "frmWizard.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The parameter a value box of the Basic tab shows; 0 for any other control.
int ValueBoxTag(const QWidget* Control)
{
    const auto* tab = qobject_cast<const BasicTabWidget*>(Control->parentWidget());
    if (!tab)
        return 0;
    const auto& tags = BasicGraphGeometry::TextParamTags;
    for (int i = 0; i < int(tags.size()); ++i) {
        if (Child<QLineEdit>(tab, "TextParam", i) == Control)
            return tags[i];
    }
    return 0;
}

// The texts a control may show: its caption or current text, every entry of a
// list, and for a parameter's value box the widest value its limits allow.
QStringList Texts(const QWidget* Control, const ClassHalvo& Halvo)
{
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(Control)) {
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            return {};
        texts << label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(Control)) {
        texts << button->text();
    } else if (const auto* box = qobject_cast<const QLineEdit*>(Control)) {
        // A field the user types into scrolls by design; a box that shows a value must not.
        if (!box->isReadOnly() && ValueBoxTag(box) == 0)
            return {};
        texts << box->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(Control)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    if (const int tag = ValueBoxTag(Control); tag != 0)
        texts += TextFit::WidestValueTexts(Halvo, tag);
    texts.removeAll(QString());
    return texts;
}

// Every text of a shown control of Window that does not fit, as "name: text".
QStringList Clipped(const QWidget* Window, const ClassHalvo& Halvo)
{
    QStringList clipped;
    for (const QWidget* control : Window->findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        for (const QString& text : Texts(control, Halvo)) {
            const int over = TextFit::Overflow(control, text, control->font());
            if (over > 0)
                clipped << QStringLiteral("%1 \"%2\": %3 px too wide in %4x%5")
                               .arg(control->objectName(), text)
                               .arg(over)
                               .arg(control->width())
                               .arg(control->height());
        }
    }
    return clipped;
}

// Runs Check on the next modal window that Open brings up, then closes it.
QStringList InModal(const std::function<void()>& Open, const std::function<QStringList(QWidget*)>& Check)
{
    QStringList result{QStringLiteral("no window opened")};
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll.stop();
        result = Check(modal);
        modal->close();
    });
    poll.start();
    Open();
    return result;
}

// The ink of an image, one row of columns for each band of rows that holds
// ink: a label's text lines as shown.
QList<QVector<bool>> InkLines(const QImage& Image)
{
    QList<QVector<bool>> lines;
    bool inLine = false;
    for (int y = 0; y < Image.height(); ++y) {
        QVector<bool> columns(Image.width(), false);
        bool ink = false;
        for (int x = 0; x < Image.width(); ++x) {
            if (qGray(Image.pixel(x, y)) < 128)
                columns[x] = ink = true;
        }
        if (ink && !inLine) {
            lines.append(columns);
        } else if (ink) {
            for (int x = 0; x < Image.width(); ++x)
                lines.last()[x] = lines.last()[x] || columns[x];
        }
        inLine = ink;
    }
    return lines;
}

int FirstInkFrom(const QVector<bool>& Line, int X)
{
    for (int x = std::max(X, 0); x < Line.size(); ++x) {
        if (Line[x])
            return x;
    }
    return -1;
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;

private Q_SLOTS:
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }
    void TextsFit_data();
    void TextsFit();
    void UsageColumnsLineUp();
};

void TestWindowTexts::TextsFit_data()
{
    QTest::addColumn<QString>("window");
    for (const char* row : {"Basic, manual output", "Basic, distance", "Basic, diameter", "Advanced", "Wizard",
                            "Distance", "Checkout", "Communications", "Transmit Delay Calculator", "About",
                            "Upgrade Firmware, compact", "Upgrade Firmware, expert", "Read or write", "Setup wizard",
                            "Value entry"})
        QTest::newRow(row) << QString::fromLatin1(row);
}

// Whatever a window shows in a control of fixed size fits it at the default font.
void TestWindowTexts::TextsFit()
{
    QFETCH(QString, window);
    ResetStartup();
    ScopedFakeMessageBoxes boxes;
    FormMain w;
    QVERIFY(w.Form_Load({"/CHECKOUT"}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const ClassHalvo& halvo = w.Session().Model();
    const auto check = [&halvo](QWidget* Window) { return Clipped(Window, halvo); };

    QStringList clipped;
    const QStringList modes = {"Basic, manual output", "Basic, distance", "Basic, diameter"};
    const QStringList tabs = {"Advanced", "Wizard", "Distance", "Checkout"};
    if (modes.contains(window)) {
        w.Session().Model().ParamUpdate(39, int(modes.indexOf(window)));
        // A tab switch lays the Basic tab out for the mode.
        Child<QTabBar>(&w, "TabStrip1")->setCurrentIndex(w.TabIndexOfKey(QStringLiteral("Advanced")));
        Child<QTabBar>(&w, "TabStrip1")->setCurrentIndex(w.TabIndexOfKey(QStringLiteral("Basic")));
        clipped = check(&w);
    } else if (tabs.contains(window)) {
        Child<QTabBar>(&w, "TabStrip1")->setCurrentIndex(w.TabIndexOfKey(window));
        clipped = check(&w);
    } else if (window == "Communications") {
        clipped = InModal([&w] { Child<QAction>(&w, "mnuCommunications")->trigger(); }, check);
    } else if (window == "Transmit Delay Calculator") {
        clipped = InModal([&w] { Child<QAction>(&w, "mnuTransmitDelayCalc")->trigger(); }, check);
    } else if (window == "About") {
        clipped = InModal([&w] { Child<QAction>(&w, "mnuHelpAbout")->trigger(); }, check);
    } else if (window.startsWith("Upgrade Firmware")) {
        const bool expert = window.endsWith("expert");
        clipped = InModal([&w] { Child<QAction>(&w, "mnuOptionsUpgradeFirmware")->trigger(); },
                          [&check, expert](QWidget* Window) {
                              if (expert)
                                  QTest::mouseClick(Child<QLabel>(Window, "lblTitle"), Qt::RightButton);
                              return check(Window);
                          });
    } else if (window == "Read or write") {
        clipped = InModal(
            [&w] {
                FormReadWrite prompt(&w);
                prompt.exec();
            },
            check);
    } else if (window == "Setup wizard") {
        frmWizard wizard(w.Session().Model(), nullptr, &w);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        clipped = check(&wizard);
    } else if (window == "Value entry") {
        clipped = InModal(
            [&w] { FormEdit::EditValue(&w, w.Session().Model(), 40, QStringLiteral("4095"), [](int, const QString&) { return true; }); },
            check);
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
}

// The usage box's descriptions start at one column, as its tabs were written
// for, in the real box and its own font.
void TestWindowTexts::UsageColumnsLineUp()
{
    PlatformServices::Install();
    int help = -1;
    int clear = -1;
    const auto measure = [&](QWidget* Box) -> QStringList {
        auto* label = Box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label)
            return {QStringLiteral("no label in the box")};
        const QList<QVector<bool>> lines = InkLines(label->grab().toImage());
        if (lines.size() < 4)
            return {QStringLiteral("%1 lines shown").arg(lines.size())};
        // Past the option's own width from its slash, the next ink is its description.
        const QFontMetrics metrics(label->font());
        const auto description = [&metrics](const QVector<bool>& Line, const QString& Option) {
            return FirstInkFrom(Line, FirstInkFrom(Line, 0) + metrics.horizontalAdvance(Option));
        };
        help = description(lines[lines.size() - 2], QStringLiteral("/HELP"));
        clear = description(lines.last(), QStringLiteral("/CLEARREG"));
        return {};
    };
    const QStringList failure = InModal([] { CommandLine::ParseCommandLine({QStringLiteral("/?")}); }, measure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure.join(QStringLiteral("\n"))));
    QVERIFY(help > 0 && clear > 0);
    // A pixel apart at most: the first letters' own edges differ.
    QVERIFY2(std::abs(help - clear) <= 1,
             qPrintable(QStringLiteral("\"Display\" starts at %1 px, \"Clear\" at %2 px").arg(help).arg(clear)));
}

QTEST_MAIN(TestWindowTexts)
#include "tst_WindowTexts.moc"
