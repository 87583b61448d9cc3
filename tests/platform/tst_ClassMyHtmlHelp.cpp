/*
 * Drives the help component end to end against the help file shipped with the build and against
 * damaged copies of it, with message boxes captured by a fake so each refusal can be counted and
 * read. Each test points a ClassMyHtmlHelp at a file with SetCHMFile, then asks for a topic by
 * context number, by path, for the contents or for a pop-up on behalf of a plain QWidget owner.
 * Results are read back from the owner's direct HelpViewer children and HelpBrowser pop-ups and
 * from the recorded boxes. The two static parsers of ChmFile, for the context map and the sitemap,
 * are also fed hand-made input.
 */
#include "Child.h"
#include "ChmFile.h"
#include "ClassMyHtmlHelp.h"
#include "FakeMessageBoxService.h"
#include "HelpTopics.h"
#include "HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using ContextMap = QMap<quint32, QString>;

namespace {

// The help file in the build's binary directory; tests that need it changed first copy it into a
// temporary directory, so this file itself is never written.
const QString ShippedHelp = QStringLiteral(VANTELO_BIN_DIR "/HVR.chm");

// Packs each value as four bytes, lowest byte first, so 1000 (0x3E8) becomes E8 03 00 00; this
// builds the raw context-map table for ContextMapParsing.
QByteArray Dwords(std::initializer_list<quint32> Values)
{
    QByteArray out;
    for (const quint32 v : Values) {
        for (int shift = 0; shift < 32; shift += 8)
            out.append(static_cast<char>((v >> shift) & 0xFF));
    }
    return out;
}

// The help windows and pop-ups a form owns.
QList<HelpViewer*> ViewersOf(QWidget& Form)
{
    // Only direct children count, so a viewer opened with no owner has no parent and never appears
    // here; OneWindowPerOwnerAndCloseAll looks for that one among the top-level widgets instead.
    return Form.findChildren<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

// Returns the first visible viewer, or null when there is none or every one is hidden, so a viewer
// hidden by an earlier HHClose does not count as shown.
HelpViewer* VisibleViewerOf(QWidget& Form)
{
    for (auto* viewer : ViewersOf(Form)) {
        if (viewer->isVisible())
            return viewer;
    }
    return nullptr;
}

} // namespace

class TestClassMyHtmlHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ContextNumbersOpenTheirTopics_data();
    void ContextNumbersOpenTheirTopics();
    void UnknownContextNumber();
    void UpperCaseExtension();
    void EmptyFileName();
    void UnreadableFile_data();
    void UnreadableFile();
    void DamagedFile_data();
    void DamagedFile();
    void DamagedLayout_data();
    void DamagedLayout();
    void ContentsAndLinks();
    void TopicByPath();
    void OneWindowPerOwnerAndCloseAll();
    void PopUp();
    void ContextMapParsing_data();
    void ContextMapParsing();
    void SitemapParsing();
};

// Each row pairs a context number with the path the viewer must report and the text its page must
// start with.
void TestClassMyHtmlHelp::ContextNumbersOpenTheirTopics_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading");
    QTest::newRow("communications") << HelpTopics::Communications << "/comms.htm" << "Communications Setup";
    QTest::newRow("search") << HelpTopics::DeviceSearch << "/search.htm" << "Device Search";
    QTest::newRow("basic") << HelpTopics::BasicTab << "/basic.htm" << "Basic Tab";
    QTest::newRow("advanced") << HelpTopics::AdvancedTab << "/advanced.htm" << "Advanced Tab";
    QTest::newRow("wizard") << HelpTopics::Wizard << "/wizard.htm" << "Setup Wizard";
    QTest::newRow("distance") << HelpTopics::DistanceTab << "/distance.htm" << "Distance Tab";
    QTest::newRow("transmit delay") << HelpTopics::TransmitDelay << "/txdelay.htm" << "Transmit Delay Calculator";
}

void TestClassMyHtmlHelp::ContextNumbersOpenTheirTopics()
{
    QFETCH(int, id);
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    form.show();
    ClassMyHtmlHelp help;
    help.SetCHMFile(ShippedHelp);
    QCOMPARE(help.CHMFile(), ShippedHelp);

    help.HHDisplayTopicID(&form, id);

    // Joins every recorded prompt with | so that a refused request shows its reason in the failure
    // message.
    QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join(QLatin1Char('|'))));
    HelpViewer* viewer = VisibleViewerOf(form);
    QVERIFY(viewer);
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QCOMPARE(viewer->CurrentTopic(), topic);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Vantelo Help"));
    QVERIFY(Child<HelpBrowser>(viewer, "Browser")->toPlainText().startsWith(heading));
    help.HHClose();
}

void TestClassMyHtmlHelp::UnknownContextNumber()
{
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    ClassMyHtmlHelp help;
    help.SetCHMFile(ShippedHelp);
    // 4242 has no entry in the shipped file's context map; the refusal names the number in its
    // prompt and opens nothing.
    help.HHDisplayTopicID(&form, 4242);
    QCOMPARE(boxes->Boxes.size(), 1);
    QVERIFY(boxes->Boxes[0].Prompt.contains(QLatin1String("no topic for help context 4242")));
    QCOMPARE(boxes->Boxes[0].Style, 48);
    QVERIFY(!VisibleViewerOf(form));
}

void TestClassMyHtmlHelp::UpperCaseExtension()
{
    QTemporaryDir dir;
    // The copy differs from the shipped file only in its upper-case extension, so the refusals
    // below come from the name test, not from the content.
    const QString upper = dir.filePath(QStringLiteral("HVR.CHM"));
    QVERIFY(QFile::copy(ShippedHelp, upper));
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    ClassMyHtmlHelp help;
    help.SetCHMFile(upper);

    help.HHDisplayContents(&form);
    // The message is the full path followed by a fixed phrase, and the box title is the program
    // name.
    QCOMPARE(boxes->Prompts(), QStringList {upper + QStringLiteral(" is not a valid HTML Help file.")});
    QCOMPARE(boxes->Boxes[0].Style, 48);
    QCOMPARE(boxes->Boxes[0].Title, QStringLiteral("Vantelo"));
    QVERIFY(!VisibleViewerOf(form));

    // A request by path meets the same name test: a second box and still no viewer.
    help.HHDisplayTopicURL(&form, QStringLiteral("comms.htm"));
    QCOMPARE(boxes->Boxes.size(), 2);
    QVERIFY(!VisibleViewerOf(form));

    // The topic by number skips the name test.
    help.HHDisplayTopicID(&form, HelpTopics::Communications);
    QCOMPARE(boxes->Boxes.size(), 2);
    QVERIFY(VisibleViewerOf(form));
    QCOMPARE(VisibleViewerOf(form)->CurrentTopic(), QStringLiteral("/comms.htm"));
    help.HHClose();
}

void TestClassMyHtmlHelp::EmptyFileName()
{
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    ClassMyHtmlHelp help;
    // A help object with no file set reports an empty name.
    QCOMPARE(help.CHMFile(), QString());

    help.HHDisplayContents(&form);
    // The contents request fails the name test, and the message is built with the empty name in
    // front, which leaves only the fixed phrase with its leading space.
    QCOMPARE(boxes->Prompts(), QStringList {QStringLiteral(" is not a valid HTML Help file.")});

    // No name test here, so the viewer's own message.
    help.HHDisplayTopicID(&form, HelpTopics::Communications);
    QCOMPARE(boxes->Boxes.size(), 2);
    QVERIFY(boxes->Boxes[1].Prompt.startsWith(QLatin1String("Cannot open the help file")));
    QVERIFY(!VisibleViewerOf(form));
}

void TestClassMyHtmlHelp::UnreadableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directory");
    // Null content means no file is written at all; the empty row differs because QByteArray("")
    // is empty but not null, so it creates a zero-length file.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray() << true;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("text") << QByteArray("<html>not compiled</html>\n") << false;
    QTest::newRow("signature only") << QByteArray("ITSF\x03\0\0\0", 8) << false;
    QFile shipped(ShippedHelp);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray whole = shipped.readAll();
    // Truncated copies of the real file, its first 0x60 bytes and then its first half, so the
    // reader meets a genuine start and then runs out of data.
    QTest::newRow("header only") << whole.left(0x60) << false;
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << false;
}

void TestClassMyHtmlHelp::UnreadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HVR.chm"));
    // Three setups for the path: a folder of that name, a file holding the row's bytes, or nothing
    // when the content is null.
    if (directory) {
        QVERIFY(QDir().mkdir(path));
    } else if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    ClassMyHtmlHelp help;
    help.SetCHMFile(path);

    // All four kinds of request are made against the same unreadable path, and each must add
    // exactly one box.
    help.HHDisplayTopicID(&form, HelpTopics::Communications);
    help.HHDisplayContents(&form);
    help.HHDisplayTopicURL(&form, QStringLiteral("comms.htm"));
    help.HHDisplayPopUp(&form, HelpTopics::Communications);

    // Each request is refused with a message and shows nothing.
    QCOMPARE(boxes->Boxes.size(), 4);
    for (const auto& box : boxes->Boxes)
        QCOMPARE(box.Style, 48);
    // The first request is by context number, so its prompt may name either the file or the number
    // depending on where reading stopped.
    QVERIFY(boxes->Boxes[0].Prompt.contains(path)
            || boxes->Boxes[0].Prompt.contains(QString::number(HelpTopics::Communications)));
    QVERIFY(!VisibleViewerOf(form));
    // A pop-up would be a HelpBrowser directly under the form, so this checks that the pop-up
    // request left nothing behind either.
    QVERIFY(!form.findChild<HelpBrowser*>(QString(), Qt::FindDirectChildrenOnly));
}

void TestClassMyHtmlHelp::DamagedFile_data()
{
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("to");
    QFile shipped(ShippedHelp);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const qsizetype size = shipped.size();
    // Byte ranges to scramble: from 0x60 to a third of the file, from a third to the end, and from
    // 0x60 to the end touching every second byte; the first 0x60 bytes always stay as shipped.
    QTest::newRow("directory") << qsizetype(0x60) << size / 3;
    QTest::newRow("compressed topics") << size / 3 << size;
    QTest::newRow("every other byte") << qsizetype(0x60) << size;
}

// A file that opens but holds garbage may show garbage, never crash: every
// request either shows a window or says why not.
void TestClassMyHtmlHelp::DamagedFile()
{
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, to);
    QFile shipped(ShippedHelp);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray content = shipped.readAll();
    // The every-other-byte row is told apart by its tag, since the data columns carry only the
    // range.
    const bool sparse = QByteArray(QTest::currentDataTag()) == "every other byte";
    for (qsizetype i = from; i < to; i += sparse ? 2 : 1)
        content[i] = static_cast<char>(content[i] ^ (0x5A + i * 7));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HVR.chm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    ScopedFakeMessageBoxes boxes;
    ClassMyHtmlHelp help;
    help.SetCHMFile(path);
    // Every context number from ContextNumbersOpenTheirTopics, each requested for a fresh owner so
    // an earlier viewer cannot satisfy the check.
    const int ids[] = {HelpTopics::Communications, HelpTopics::DeviceSearch, HelpTopics::BasicTab,
                       HelpTopics::AdvancedTab, HelpTopics::Wizard, HelpTopics::DistanceTab,
                       HelpTopics::TransmitDelay};
    for (const int id : ids) {
        QWidget form;
        const qsizetype before = boxes->Boxes.size();
        help.HHDisplayTopicID(&form, id);
        // The != between two booleans is an exclusive or: exactly one of a new message box and a
        // visible viewer must hold, so a request that both warns and shows, or does neither,
        // fails.
        QVERIFY((boxes->Boxes.size() == before + 1) != (VisibleViewerOf(form) != nullptr));
    }
    QWidget form;
    const qsizetype before = boxes->Boxes.size();
    help.HHDisplayContents(&form);
    QVERIFY((boxes->Boxes.size() == before + 1) != (VisibleViewerOf(form) != nullptr));
    help.HHClose();
}

void TestClassMyHtmlHelp::DamagedLayout_data()
{
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // Offsets into tests/model/data/HVR.chm. Each change once crashed or hung
    // the help file's reader; the file must now be refused before it is read.
    QTest::newRow("control data version") << qsizetype(8736) << QByteArray("\xd5");
    QTest::newRow("reset table frame length huge") << qsizetype(8831) << QByteArray("\xff\xff\xff\xff");
    QTest::newRow("reset table frame length 0") << qsizetype(8832) << QByteArray(1, '\0');
    QTest::newRow("window size 0") << qsizetype(8741) << QByteArray(1, '\0');
    QTest::newRow("windows per reset 0") << qsizetype(8745) << QByteArray(1, '\0');
    QTest::newRow("listing chunk links to itself") << qsizetype(220) << QByteArray(4, '\0');
    QTest::newRow("directory chunk of 16 bytes") << qsizetype(136) << QByteArray("\x10\0\0\0", 4);
}

void TestClassMyHtmlHelp::DamagedLayout()
{
    QFETCH(qsizetype, offset);
    QFETCH(QByteArray, bytes);
    // The rows' offsets refer to this fixture in the source tree, not to the help file in the
    // build directory.
    QFile fixture(QStringLiteral(VANTELO_SOURCE_DIR "/tests/model/data/HVR.chm"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HVR.chm"));
    const auto write = [&](const QByteArray& Content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(Content), Content.size());
    };
    ScopedFakeMessageBoxes boxes;
    ClassMyHtmlHelp help;
    // The same help object and path serve the good copy and the damaged one, so the refusals below
    // also show that a file rewritten after a successful open is read again.
    help.SetCHMFile(path);

    // The unchanged copy opens, so each row tests its own change.
    write(original);
    QWidget good;
    help.HHDisplayTopicID(&good, HelpTopics::Communications);
    QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join(QLatin1Char('|'))));
    QVERIFY(VisibleViewerOf(good));
    help.HHClose();

    QByteArray damaged = original;
    // Guards the row itself: if the fixture already held these bytes at that offset, the rewrite
    // would change nothing and the row would prove nothing.
    QVERIFY(damaged.mid(offset, bytes.size()) != bytes);
    damaged.replace(offset, bytes.size(), bytes);
    write(damaged);
    QWidget form;
    help.HHDisplayTopicID(&form, HelpTopics::Communications);
    help.HHDisplayPopUp(&form, HelpTopics::Communications);
    help.HHDisplayContents(&form);
    const QString message = path + QStringLiteral(" is not a valid HTML Help file.");
    // Topic, pop-up and contents requests must all give the same invalid-file message.
    QCOMPARE(boxes->Prompts(), QStringList(3, message));
    QVERIFY(!VisibleViewerOf(form));
    QVERIFY(!form.findChild<HelpBrowser*>(QString(), Qt::FindDirectChildrenOnly));
}

void TestClassMyHtmlHelp::ContentsAndLinks()
{
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    ClassMyHtmlHelp help;
    help.SetCHMFile(ShippedHelp);

    help.HHDisplayContents(&form);
    QVERIFY(boxes->Boxes.isEmpty());
    HelpViewer* viewer = VisibleViewerOf(form);
    QVERIFY(viewer);
    // The contents request opens on the index topic.
    QCOMPARE(viewer->CurrentTopic(), QStringLiteral("/index.htm"));

    QTreeWidget* tree = Child<QTreeWidget>(viewer, "ContentsView");
    auto* browser = Child<HelpBrowser>(viewer, "Browser");
    // The shipped contents hold one top-level entry with seven children in the same order as the
    // context-number rows, each child keeping its topic path under Qt::UserRole.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("Vantelo Help"));
    QCOMPARE(top->childCount(), 7);
    QCOMPARE(top->child(0)->text(0), QStringLiteral("Communications Setup"));
    QCOMPARE(top->child(6)->data(0, Qt::UserRole).toString(), QStringLiteral("/txdelay.htm"));

    // Choosing an entry shows its topic; a topic's link is followed inside the file.
    Q_EMIT tree->itemClicked(top->child(3), 0);
    QCOMPARE(viewer->CurrentTopic(), QStringLiteral("/advanced.htm"));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("index.htm")));
    QCOMPARE(viewer->CurrentTopic(), QStringLiteral("/index.htm"));
    // The tree's current item follows the shown topic, including one reached by a link rather than
    // through the tree.
    QCOMPARE(tree->currentItem(), top);
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("search.htm")));
    QCOMPARE(viewer->CurrentTopic(), QStringLiteral("/search.htm"));
    QCOMPARE(tree->currentItem(), top->child(1));
    QVERIFY(browser->isBackwardAvailable());

    // Nothing outside the help file is loaded.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    QCOMPARE(viewer->CurrentTopic(), QStringLiteral("/search.htm"));
    // loadResource gives a null QVariant for a location outside the help file, so neither a link
    // nor an embedded resource can read it.
    QVERIFY(browser->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("file:///etc/passwd"))).isNull());
    help.HHClose();
}

void TestClassMyHtmlHelp::TopicByPath()
{
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    ClassMyHtmlHelp help;
    help.SetCHMFile(ShippedHelp);

    // A path without the leading slash is accepted and reported with it.
    help.HHDisplayTopicURL(&form, QStringLiteral("wizard.htm"));
    QVERIFY(boxes->Boxes.isEmpty());
    QVERIFY(VisibleViewerOf(form));
    QCOMPARE(VisibleViewerOf(form)->CurrentTopic(), QStringLiteral("/wizard.htm"));

    // An unknown path gives one box naming it and leaves the topic already shown in place.
    help.HHDisplayTopicURL(&form, QStringLiteral("/nothere.htm"));
    QCOMPARE(boxes->Boxes.size(), 1);
    QVERIFY(boxes->Boxes[0].Prompt.contains(QLatin1String("/nothere.htm")));
    QCOMPARE(VisibleViewerOf(form)->CurrentTopic(), QStringLiteral("/wizard.htm"));
    help.HHClose();
}

void TestClassMyHtmlHelp::OneWindowPerOwnerAndCloseAll()
{
    ScopedFakeMessageBoxes boxes;
    QWidget first;
    QWidget second;
    ClassMyHtmlHelp help;
    help.SetCHMFile(ShippedHelp);

    // Two requests for the same owner reuse one viewer, which ends on the later topic.
    help.HHDisplayTopicID(&first, HelpTopics::Communications);
    help.HHDisplayTopicID(&first, HelpTopics::DeviceSearch);
    help.HHDisplayTopicID(&second, HelpTopics::TransmitDelay);
    // A null owner is accepted and gets a viewer with no parent widget, found below among the
    // top-level widgets.
    help.HHDisplayContents(nullptr);
    QCOMPARE(ViewersOf(first).size(), 1);
    QCOMPARE(ViewersOf(first)[0]->CurrentTopic(), QStringLiteral("/search.htm"));
    QCOMPARE(ViewersOf(second).size(), 1);
    QPointer<HelpViewer> own;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<HelpViewer*>(window); viewer && !viewer->parentWidget())
            own = viewer;
    }
    QVERIFY(own);

    help.HHClose();
    // HHClose hides every viewer; the owned ones stay as children of their forms.
    QVERIFY(!ViewersOf(first)[0]->isVisible());
    QVERIFY(!ViewersOf(second)[0]->isVisible());
    // A window without an owner goes away once closed.
    QTRY_VERIFY_WITH_TIMEOUT(own.isNull(), 5000);

    // A closed window comes back for the next request of its owner.
    help.HHDisplayTopicID(&first, HelpTopics::BasicTab);
    QCOMPARE(ViewersOf(first).size(), 1);
    QVERIFY(ViewersOf(first)[0]->isVisible());
    QCOMPARE(ViewersOf(first)[0]->CurrentTopic(), QStringLiteral("/basic.htm"));
    QVERIFY(boxes->Boxes.isEmpty());
    help.HHClose();
}

void TestClassMyHtmlHelp::PopUp()
{
    ScopedFakeMessageBoxes boxes;
    QWidget form;
    form.show();
    ClassMyHtmlHelp help;
    help.SetCHMFile(ShippedHelp);

    help.HHDisplayPopUp(&form, HelpTopics::DeviceSearch);
    QVERIFY(boxes->Boxes.isEmpty());
    // QPointer watches the pop-up so that its later deletion can be seen.
    QPointer<HelpBrowser> popup = form.findChild<HelpBrowser*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->windowType(), Qt::Popup);
    QVERIFY(popup->toPlainText().startsWith(QLatin1String("Device Search")));

    help.HHClose();
    // The pop-up is deleted some time after HHClose rather than inside it, so the pointer is
    // polled until it clears.
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 5000);
}

void TestClassMyHtmlHelp::ContextMapParsing_data()
{
    // Inputs to ParseContextMap: the raw table of context numbers and the string block its offsets
    // point into.
    QTest::addColumn<QByteArray>("ivb");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<ContextMap>("expected");
    // 29 bytes: a zero at offset 0, "/src/help/a.htm" from 1 to 15 with its zero at 16, "b.htm"
    // from 17 with its zero at 22, and "c.htm" from 23 to 28 with no zero after it.
    const QByteArray strings("\0/src/help/a.htm\0b.htm\0c.htm", 29);
    // The rows read the first dword as the byte length of the id and offset pairs that follow: 16
    // covers two pairs, (1000, 1) and (1010, 17), which map to the strings at offsets 1 and 17.
    QTest::newRow("two") << Dwords({16, 1000, 1, 1010, 17}) << strings
                         << ContextMap {{1000, "/src/help/a.htm"}, {1010, "b.htm"}};
    // A length of 400 with only one pair present: parsing stops at the end of the data and keeps
    // that pair.
    QTest::newRow("count beyond the data") << Dwords({400, 1000, 1}) << strings
                                           << ContextMap {{1000, "/src/help/a.htm"}};
    // A length of 12 is one and a half pairs; the lone id 1010 without an offset is dropped.
    QTest::newRow("half a pair") << Dwords({12, 1000, 1, 1010}) << strings
                                 << ContextMap {{1000, "/src/help/a.htm"}};
    // Offset 29 equals the size of the string block and 0xFFFFFFFF lies far past it, so both pairs
    // are dropped.
    QTest::newRow("offset outside") << Dwords({16, 1000, 29, 1010, 0xFFFFFFFF}) << strings
                                    << ContextMap();
    // Offset 0 lands on the leading zero, an empty string, and an empty alias is not kept.
    QTest::newRow("empty alias") << Dwords({8, 1000, 0}) << strings << ContextMap();
    // Offset 23 reaches c.htm, which runs to the end of the block without a terminator and is
    // still taken whole.
    QTest::newRow("unterminated last") << Dwords({8, 1020, 23}) << strings
                                       << ContextMap {{1020, "c.htm"}};
    // Two bytes are too few for the length dword, so nothing is parsed.
    QTest::newRow("short header") << QByteArray("\x08\0", 2) << strings << ContextMap();
}

void TestClassMyHtmlHelp::ContextMapParsing()
{
    QFETCH(QByteArray, ivb);
    QFETCH(QByteArray, strings);
    QFETCH(ContextMap, expected);
    QCOMPARE(ChmFile::ParseContextMap(ivb, strings), expected);
}

void TestClassMyHtmlHelp::SitemapParsing()
{
    // The input mixes what the parser must cope with: a site-properties object that is no entry,
    // upper- and lower-case tags, unquoted and single-quoted values, an entity, a topic anchor, a
    // nested list, a surplus closing </UL> and a second top-level list.
    const QString html = QStringLiteral(
        "<OBJECT type=\"text/site properties\"><param name=\"Window Styles\" value=\"0x800025\"></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Start &amp; Stop\">"
        "<param name=\"Local\" value='start.htm#top'></OBJECT>"
        "<UL><li><object type=\"text/sitemap\"><param name=Name value=Inner><param name=\"Local\" value=\"sub/inner.htm\"></object></UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Heading only\"></OBJECT>"
        "</UL></UL><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Last\"></OBJECT></UL>");
    const auto entries = ChmFile::ParseSitemap(html);
    // Expected: the site-properties object gives no entry, &amp; is decoded, the nested item
    // becomes a child of the first, an entry without Local keeps an empty path, and the second
    // list's entry follows on the same top level.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].Name, QStringLiteral("Start & Stop"));
    QCOMPARE(entries[0].Local, QStringLiteral("start.htm#top"));
    QCOMPARE(entries[0].Children.size(), 1);
    QCOMPARE(entries[0].Children[0].Name, QStringLiteral("Inner"));
    QCOMPARE(entries[0].Children[0].Local, QStringLiteral("sub/inner.htm"));
    QCOMPARE(entries[1].Name, QStringLiteral("Heading only"));
    QVERIFY(entries[1].Local.isEmpty());
    QCOMPARE(entries[2].Name, QStringLiteral("Last"));
}

QTEST_MAIN(TestClassMyHtmlHelp)
#include "tst_ClassMyHtmlHelp.moc"
