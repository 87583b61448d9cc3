/*
 * Drives a real FormMain to check the Advanced tab's parameter list, its in-place Text1 and Combo1
 * editors and a few Distance-tab readouts. Each test calls Start for a fresh window whose message
 * boxes are swapped for recording fakes. It changes values through the session's model with
 * SetParamValue or ParamUpdate, and pushes them to the screen with UpdateStatusDisplay, a Refresh
 * click or a tab change. It then reads the result back from widgets found by object name. Rows are
 * found by the tag number they carry, so checks hold under any sort order. Distance values read as
 * hundredths of an inch on screen: 1200 shows as 12.00".
 */
#include "AdvancedRows.h"
#include "AdvancedTab.h"
#include "Child.h"
#include "ClassHalvo.h"
#include "DistanceTab.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormMain.h"
#include "Global.h"
#include "InPlaceEditors.h"
#include "ProgramFolder.h"
#include "SqliteFile.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Tag column texts of the list, top to bottom.
QStringList TagColumn(const QTreeWidget* List)
{
    // Tag texts are padded to a fixed width (" 10" for tag 10, as the first test checks), so they
    // are trimmed before comparing with plain numbers.
    QStringList tags;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        tags << List->topLevelItem(i)->text(AdvancedTab::ColumnTag).trimmed();
    return tags;
}

// Texts are kept exactly as shown, untrimmed, for checks on whole-text order such as the name
// sort.
QStringList ColumnTexts(const QTreeWidget* List, int Column)
{
    QStringList texts;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        texts << List->topLevelItem(i)->text(Column);
    return texts;
}

// The shipped presets with parameter 41 turned into an enumeration whose
// entries start at 1, as a unit with such a parameter would describe it.
bool WritePresetsWithMinOne(const QString& Folder)
{
    // The copy goes into a folder the test owns, so the shipped file in the build directory is not
    // altered.
    const QString path = Folder + QStringLiteral("/Presets.fil");
    if (!QFile::copy(QStringLiteral(VANTELO_BIN_DIR "/Presets.fil"), path))
        return false;
    // QFile::copy gives the copy the source's permissions, so it is made writable before SQLite
    // opens it for the update.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    SqliteFile file(path, SqliteFile::Mode::Create);
    // True only when the file opened and Execute returned an empty string, which is taken here as
    // no error. The row then holds Min 1, Max 2, preset 1 and value 2, which the enumeration test
    // reads back as parameter 41.
    return file.IsOpen()
        && file.Execute(QStringLiteral("UPDATE Parameters SET Min = 1, Max = 2, Preset = 1, Value = 2 WHERE rowid = 42"))
               .isEmpty();
}

} // namespace

// Each test builds its own window through Start; cleanup destroys it and puts the program-folder
// override back.
class TestAdvancedTab : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;
    // Created after the window in Start, since the fakes are installed for that window.
    std::unique_ptr<ScopedFakeMessageBoxes> Boxes;
    std::unique_ptr<FormMain> W;

    // A started main window, shown and active, on the Advanced tab.
    void Start(bool Advanced = true)
    {
        // The window is built before the fakes because ScopedFakeMessageBoxes is handed it;
        // Form_Load runs with an empty argument list.
        W = std::make_unique<FormMain>();
        Boxes = std::make_unique<ScopedFakeMessageBoxes>(W.get());
        QVERIFY(W->Form_Load({}));
        W->show();
        // Waiting for activation matters because the editor tests check keyboard focus, which
        // depends on the window being active.
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        // Index 1 is the Advanced tab; changing to it is what fills the list.
        if (Advanced)
            TabStrip1()->setCurrentIndex(1);
    }

    // Each lookup runs by object name on every call, so the accessors follow whichever window the
    // current Start created.
    AdvancedTab* Advanced() const { return Child<AdvancedTab>(W.get(), "AdvancedTab"); }
    DistanceTab* Distance() const { return Child<DistanceTab>(W.get(), "DistanceTab"); }
    QTabBar* TabStrip1() const { return Child<QTabBar>(W.get(), "TabStrip1"); }
    QTimer* Timer1() const { return Child<QTimer>(W.get(), "Timer1"); }
    QLineEdit* Text1() const { return Child<QLineEdit>(W.get(), "Text1"); }
    QComboBox* Combo1() const { return Child<QComboBox>(W.get(), "Combo1"); }
    InPlaceEditors* Editors() const { return Child<InPlaceEditors>(W.get(), "InPlaceEditors"); }
    QTreeWidget* List() const { return Child<QTreeWidget>(W.get(), "ListView1"); }
    // Index picks one button of the group: 0 is the all-parameters view and 1 the changed-only
    // view, as the tests use them.
    QRadioButton* OptionViewParameters(int Index) const { return Child<QRadioButton>(W.get(), "OptionViewParameters", Index); }
    QPushButton* CommandRefresh() const { return Child<QPushButton>(W.get(), "CommandRefresh"); }
    // Null when the current view does not list Tag.
    QTreeWidgetItem* Row(int Tag) const { return RowOfTag(W.get(), Tag); }

    void DoubleClickValue(int Tag, int Column = AdvancedTab::ColumnValue)
    {
        // On a missing row QVERIFY fails the test and returns from this helper only. The row is
        // scrolled into view first so that its rectangle lies inside the viewport.
        QTreeWidgetItem* row = Row(Tag);
        QVERIFY(row);
        List()->scrollToItem(row);
        const QRect rect = List()->visualItemRect(row);
        // The clicks land five pixels inside the column's left edge, at the row's vertical centre.
        const int x = List()->header()->sectionViewportPosition(Column) + 5;
        const QPoint point(x, rect.center().y());
        // The press before a double-click is what the view checks it against.
        QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, point);
    }

private Q_SLOTS:
    // Points the program folder at the build directory, where the shipped Presets.fil lies.
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }

    void cleanup()
    {
        // The window goes before the fakes installed for it. The override is set back because one
        // test points it at a temporary folder.
        W.reset();
        Boxes.reset();
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
    }

    void AllViewListsEveryParameterWithItsPreset()
    {
        Start();
        // The list holds one row fewer than ParamCount: tags run from 1 to ParamCount - 1, as the
        // sort test also shows.
        const int count = W->Session().Model().ParamCount();
        QCOMPARE(List()->topLevelItemCount(), count - 1);
        QCOMPARE(List()->topLevelItem(0)->text(0), QString("  1"));
        QCOMPARE(Row(10)->text(0), QString(" 10"));
        QCOMPARE(Row(24)->text(AdvancedTab::ColumnPreset), QString("6.00\""));
        // The tab change has filled the Value cells.
        QCOMPARE(Row(39)->text(AdvancedTab::ColumnValue), QString("Distance"));
        // Refresh only serves the changed view, so it is disabled in the all view.
        QVERIFY(!CommandRefresh()->isEnabled());
        // Read-only rows are grey past the number column, others black.
        QTreeWidgetItem* readOnly = Row(2);
        // Columns 1 and 3 share one non-black colour, so the grey covers the row past the number
        // column.
        QVERIFY(readOnly->foreground(1).color() != QColor(Qt::black));
        QCOMPARE(readOnly->foreground(1).color(), readOnly->foreground(3).color());
        QCOMPARE(Row(24)->foreground(2).color(), QColor(Qt::black));
    }

    // Values the model took while another tab was shown, from the model or
    // from a Basic-tab box, are in the list when the tab is first opened.
    void FirstOpenedListHoldsEarlierChanges()
    {
        // Start(false) leaves the Basic tab showing, so the list is not yet filled when these
        // values change.
        Start(false);
        W->Session().Model().SetParamValue(29, 30000);
        constexpr int NearDistanceBox = 3;
        QLineEdit* box = Child<QLineEdit>(W.get(), "TextParam", NearDistanceBox);
        box->setFocus(Qt::MouseFocusReason);
        // A key typed into the Basic-tab box opens Text1 seeded with that key. "1" and then "3.5"
        // therefore enter 13.5, which lands in parameter 28 as 13.50".
        QTest::keyClick(box, '1');
        QTRY_COMPARE_WITH_TIMEOUT(Text1()->text(), QString("1"), 5000);
        QTest::keyClicks(Text1(), "3.5");
        QTest::keyClick(Text1(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!Text1()->isVisible(), 5000);
        // Opening the tab now is its first fill, and it comes up in the all view.
        TabStrip1()->setCurrentIndex(1);
        QCOMPARE(List()->topLevelItemCount(), W->Session().Model().ParamCount() - 1);
        QVERIFY(OptionViewParameters(0)->isChecked());
        QCOMPARE(Row(29)->text(AdvancedTab::ColumnValue), QString("300.00\""));
        QCOMPARE(Row(28)->text(AdvancedTab::ColumnValue), QString("13.50\""));
    }

    void ChangedViewListsWritableChangesUntilRefresh()
    {
        Start();
        // The changed view starts empty and stays so until Refresh is clicked.
        OptionViewParameters(1)->click();
        QCOMPARE(List()->topLevelItemCount(), 0);
        QVERIFY(CommandRefresh()->isEnabled());

        W->Session().Model().SetParamValue(16, 60);   // writable, changed
        W->Session().Model().ParamUpdate(32, 1234);   // read-only live value
        W->Session().Model().SetParamValue(28, 1300);
        CommandRefresh()->click();
        // Tag 32 is absent although its value changed, because read-only rows are left out of this
        // view.
        QCOMPARE(TagColumn(List()), QStringList({"16", "28"}));

        // Set back to its preset, the row stays until the next Refresh.
        W->Session().Model().SetParamValue(16, 50);
        // A status refresh updates cells but adds or drops no rows; only Refresh rebuilds the
        // list.
        W->UpdateStatusDisplay();
        QCOMPARE(TagColumn(List()), QStringList({"16", "28"}));
        CommandRefresh()->click();
        QCOMPARE(TagColumn(List()), QStringList({"28"}));
    }

    void HeaderClicksSortAndToggle()
    {
        Start();
        QHeaderView* header = List()->header();
        // The header signal is emitted directly, which is what a click on a section triggers, so
        // no header geometry is needed.
        const auto click = [&](int Column) { Q_EMIT header->sectionClicked(Column); };

        // Value descending by a second click, then Name keeps the descending order.
        click(AdvancedTab::ColumnValue);
        click(AdvancedTab::ColumnValue);
        click(AdvancedTab::ColumnName);
        QStringList names = ColumnTexts(List(), AdvancedTab::ColumnName);
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
        QCOMPARE(names, sorted);

        // Tag: first click keeps descending, second ascending, third descending.
        click(AdvancedTab::ColumnTag);
        // After the descending Name sort, the first Tag click keeps the direction, so the top row
        // holds the highest tag.
        QCOMPARE(TagColumn(List()).first(), QString::number(W->Session().Model().ParamCount() - 1));
        click(AdvancedTab::ColumnTag);
        const QStringList ascending = TagColumn(List());
        // Rows 7 to 10 hold 8 to 11 in numeric order; a text sort would have put "10" and "11"
        // right after "1".
        QCOMPARE(ascending.mid(7, 4), QStringList({"8", "9", "10", "11"}));
        click(AdvancedTab::ColumnTag);
        QCOMPARE(TagColumn(List()).last(), QString("1"));

        // A refill keeps the order.
        OptionViewParameters(0)->click();
        // Switching back to the all view refills the list and keeps the descending tag order.
        QCOMPARE(TagColumn(List()).last(), QString("1"));
    }

    void DoubleClickOpensTheEditorOfTheKind_data()
    {
        // Tags 28 and 17 take text, 39 is an enumeration and 32 is read-only. An empty editor
        // means none may open, which also holds for every column but Value.
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("editor");
        QTest::newRow("number") << 28 << int(AdvancedTab::ColumnValue) << "Text1";
        QTest::newRow("plain") << 17 << int(AdvancedTab::ColumnValue) << "Text1";
        QTest::newRow("enumeration") << 39 << int(AdvancedTab::ColumnValue) << "Combo1";
        QTest::newRow("read-only") << 32 << int(AdvancedTab::ColumnValue) << "";
        QTest::newRow("name cell") << 28 << int(AdvancedTab::ColumnName) << "";
        QTest::newRow("preset cell") << 39 << int(AdvancedTab::ColumnPreset) << "";
        QTest::newRow("tag cell") << 28 << int(AdvancedTab::ColumnTag) << "";
    }

    void DoubleClickOpensTheEditorOfTheKind()
    {
        QFETCH(int, tag);
        QFETCH(int, column);
        QFETCH(QString, editor);
        Start();
        DoubleClickValue(tag, column);
        // The editor opens through queued events, hence the retrying compare; by then Combo1 must
        // already be settled.
        QTRY_COMPARE_WITH_TIMEOUT(Text1()->isVisible(), editor == "Text1", 5000);
        QCOMPARE(Combo1()->isVisible(), editor == "Combo1");
        if (editor == "Text1") {
            QCOMPARE(Editors()->Text1Tag(), tag);
            // Text1 opens on the cell's shown text, fully selected, so typing replaces it.
            QCOMPARE(Text1()->text(), Row(tag)->text(AdvancedTab::ColumnValue));
            QTRY_VERIFY_WITH_TIMEOUT(Text1()->hasFocus(), 5000);
            QCOMPARE(Text1()->selectedText(), Text1()->text());
            // Over the Value cell.
            const QRect cell = Advanced()->ValueCellRect(Row(tag), W.get());
            QCOMPARE(Text1()->geometry().topLeft(), cell.topLeft());
        } else if (editor == "Combo1") {
            QCOMPARE(Editors()->Combo1Tag(), tag);
            QCOMPARE(Combo1()->currentText(), QString("Distance"));
        }
    }

    void DoubleClickBelowTheLastRowOpensNothing()
    {
        Start();
        // The changed view with one row leaves empty space below it, where the double-click lands
        // 5 pixels above the viewport's bottom edge.
        OptionViewParameters(1)->click();
        W->Session().Model().SetParamValue(16, 60);
        CommandRefresh()->click();
        const int x = List()->header()->sectionViewportPosition(AdvancedTab::ColumnValue) + 5;
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, QPoint(x, List()->viewport()->height() - 5));
        // Gives a queued opening time to show before the checks.
        QTest::qWait(50);
        QVERIFY(!Text1()->isVisible());
        QVERIFY(!Combo1()->isVisible());
    }

    void EnterCommitsAndEscChangesNothing()
    {
        Start();
        DoubleClickValue(28);
        QTRY_VERIFY_WITH_TIMEOUT(Text1()->hasFocus(), 5000);
        QTest::keyClicks(Text1(), "13.5");
        QTest::keyClick(Text1(), Qt::Key_Escape);
        QVERIFY(!Text1()->isVisible());
        // Escape dropped the typed 13.5, so the model keeps 1200.
        QCOMPARE(W->Session().Model().ParamValue(28), 1200);
        QCOMPARE(Row(28)->text(AdvancedTab::ColumnValue), QString("12.00\""));

        // Enter on a refused value keeps the editor with its text selected.
        DoubleClickValue(28);
        QTRY_VERIFY_WITH_TIMEOUT(Text1()->hasFocus(), 5000);
        QTest::keyClicks(Text1(), "abc");
        QTest::keyClick(Text1(), Qt::Key_Return);
        // The refusal shows one prompt with parameter 28's limits, 600 to 42000 in stored units.
        QCOMPARE((*Boxes)->Prompts(), QStringList({"Please enter a value between 6.00\" and 420.00\""}));
        QVERIFY(Text1()->isVisible());
        QCOMPARE(Text1()->selectedText(), QString("abc"));

        // "abc" is still selected, so these keys replace it instead of appending.
        QTest::keyClicks(Text1(), "13.5");
        QTest::keyClick(Text1(), Qt::Key_Return);
        QVERIFY(!Text1()->isVisible());
        // 13.5 inches is stored as 1350.
        QCOMPARE(W->Session().Model().ParamValue(28), 1350);
        QCOMPARE(Row(28)->text(AdvancedTab::ColumnValue), QString("13.50\""));
    }

    void LeavingTheEditorCommitsOrKeepsTheFocus()
    {
        Start();
        DoubleClickValue(29);
        QTRY_VERIFY_WITH_TIMEOUT(Text1()->hasFocus(), 5000);
        QTest::keyClicks(Text1(), "10"); // below Near Distance outside diameter mode
        // Moving focus away validates as Enter does. 10 is refused against Near Distance, so focus
        // is sent back to Text1 and 41500 stays.
        OptionViewParameters(1)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(Text1()->hasFocus(), 5000);
        QCOMPARE((*Boxes)->Prompts(), QStringList({"The Far Distance must be greater than the Near Distance."}));
        QCOMPARE(W->Session().Model().ParamValue(29), 41500);

        // 300 is accepted, so the next focus change commits it as 30000 and closes the editor.
        Text1()->setText("300");
        List()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(!Text1()->isVisible(), 5000);
        QCOMPARE(W->Session().Model().ParamValue(29), 30000);
        QCOMPARE(Row(29)->text(AdvancedTab::ColumnValue), QString("300.00\""));
    }

    void EnumerationFromOneWritesTheEntrysValue()
    {
        // The folder and its presets are removed when this test returns; cleanup resets the
        // override that points at it.
        QTemporaryDir folder;
        QVERIFY(WritePresetsWithMinOne(folder.path()));
        ProgramFolder::SetOverride(folder.path());
        Start();
        QCOMPARE(W->Session().Model().ParamMin(41), 1);
        DoubleClickValue(41);
        QTRY_VERIFY_WITH_TIMEOUT(Combo1()->isVisible(), 5000);
        // Min 1 and Max 2 give two entries.
        QCOMPARE(Combo1()->count(), 2);
        // Value 2 is the second entry, "Go to Max" ("Go to Min" stands for 1).
        QCOMPARE(Combo1()->currentText(), QString("Go to Max"));
        QCOMPARE(Combo1()->currentIndex(), 1);

        // Entry 0 maps to the minimum, 1, because the entries start at Min instead of 0.
        Combo1()->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(Combo1()->hasFocus(), 5000);
        QTest::keyClick(Combo1(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!Combo1()->isVisible(), 5000);
        QCOMPARE(W->Session().Model().ParamValue(41), 1);
        QCOMPARE(Row(41)->text(AdvancedTab::ColumnValue), QString("Go to Min"));
    }

    void DropDownTextMatchingNoEntryOrEscChangesNothing()
    {
        Start();
        DoubleClickValue(39);
        QTRY_VERIFY_WITH_TIMEOUT(Combo1()->hasFocus(), 5000);
        // Text that matches no entry closes the box on Enter without writing, so 39 keeps 1.
        Combo1()->setEditText("Sideways");
        QTest::keyClick(Combo1(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!Combo1()->isVisible(), 5000);
        QCOMPARE(W->Session().Model().ParamValue(39), 1);

        DoubleClickValue(39);
        QTRY_VERIFY_WITH_TIMEOUT(Combo1()->hasFocus(), 5000);
        Combo1()->setCurrentIndex(2);
        // Escape after picking entry 2 drops that choice; the short wait lets any queued write
        // happen before the check.
        QTest::keyClick(Combo1(), Qt::Key_Escape);
        QVERIFY(!Combo1()->isVisible());
        QTest::qWait(20);
        QCOMPARE(W->Session().Model().ParamValue(39), 1);
        QCOMPARE(Row(39)->text(AdvancedTab::ColumnValue), QString("Distance"));
    }

    void Text1OpenedWithATypedKeyReplacesTheText()
    {
        Start(false);
        ClassHalvo& model = W->Session().Model();
        // The hooks stand in for what the tab passes: the first validates and writes through
        // ValueCommitRules, and the second is left empty.
        const InPlaceEditors::Text1Hooks hooks{
            [&model](int Tag, const QString& Text) {
                return ValueCommitRules(model).ValidateAndWriteTextBoxVal(Tag, Text);
            },
            {}};
        // The last argument is the typed key. It replaces the cell text "415.00"", so the box
        // starts as "3".
        Editors()->OpenText1(29, QRect(40, 40, 60, 20), "415.00\"", hooks, "3");
        QTRY_COMPARE_WITH_TIMEOUT(Text1()->text(), QString("3"), 5000);
        QTest::keyClicks(Text1(), "00");
        // Keypad Enter commits as Return does, and "300" is stored as 30000.
        QTest::keyClick(Text1(), Qt::Key_Enter);
        QVERIFY(!Text1()->isVisible());
        QCOMPARE(W->Session().Model().ParamValue(29), 30000);
        // The tag stays recorded after the editor closes.
        QCOMPARE(Editors()->Text1Tag(), 29);
    }

    void RefreshRewritesOnlyChangedCells()
    {
        Start();
        // Counting dataChanged shows that a refresh with nothing new rewrites no cell, while one
        // changed value rewrites exactly one.
        QSignalSpy changed(List()->model(), &QAbstractItemModel::dataChanged);
        W->UpdateStatusDisplay();
        QCOMPARE(changed.count(), 0);
        W->Session().Model().ParamUpdate(32, 1234);
        W->UpdateStatusDisplay();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Row(32)->text(AdvancedTab::ColumnValue), QString("12.34\""));
    }

    void ScrollingAwayClosesTheEditorWithoutWriting()
    {
        Start();
        DoubleClickValue(28);
        QTRY_VERIFY_WITH_TIMEOUT(Text1()->hasFocus(), 5000);
        QTest::keyClicks(Text1(), "13.5");
        // A refresh with the row still in place keeps the editor.
        W->UpdateStatusDisplay();
        QVERIFY(Text1()->isVisible());
        // Scrolling moves row 28's cell away from the open editor. The next refresh then closes
        // the editor, and the typed 13.5 is never written.
        List()->scrollToBottom();
        W->UpdateStatusDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!Text1()->isVisible(), 5000);
        QCOMPARE(W->Session().Model().ParamValue(28), 1200);
    }

    void ClickOnTheShownTabRefreshesNothing()
    {
        Start(false);
        // Index 3 is the Distance tab, where Timer1 is stopped and the help topic follows the tab.
        TabStrip1()->setCurrentIndex(3);
        QCOMPARE(W->CurrentTab(), int(FormMain::TabDistance));
        QCOMPARE(W->HelpContextID(), HelpTopics::DistanceTab);
        QVERIFY(!Timer1()->isActive());
        W->Session().Model().ParamUpdate(32, 2500);
        // A click on the tab already shown does not refresh, so the label still reads 0.00" until
        // UpdateStatusDisplay runs.
        W->TabStrip1_Click(3);
        QCOMPARE(Child<QLabel>(Distance(), "LabelLargeLength")->text(), QString("0.00\""));
        W->UpdateStatusDisplay();
        QCOMPARE(Child<QLabel>(Distance(), "LabelLargeLength")->text(), QString("25.00\""));
        QCOMPARE(Child<QProgressBar>(Distance(), "ProgressBar1")->value(), 2500);

        // Back on the Basic tab, Timer1 runs again.
        TabStrip1()->setCurrentIndex(0);
        QCOMPARE(W->HelpContextID(), HelpTopics::BasicTab);
        QVERIFY(Timer1()->isActive());
    }

    void DistanceBarKeepsItsValueOutsideItsEnds_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("bar");
        // The bar spans 600 to 42000. A distance outside that leaves the last value in range,
        // which is 1000 here.
        QTest::newRow("below") << 599 << 1000;
        QTest::newRow("minimum") << 600 << 600;
        QTest::newRow("maximum") << 42000 << 42000;
        QTest::newRow("above") << 42001 << 1000;
    }

    void DistanceBarKeepsItsValueOutsideItsEnds()
    {
        QFETCH(int, distance);
        QFETCH(int, bar);
        Start(false);
        TabStrip1()->setCurrentIndex(3);
        // 1000 is shown first, so an out-of-range value has a known earlier value to keep.
        W->Session().Model().ParamUpdate(32, 1000);
        W->UpdateStatusDisplay();
        W->Session().Model().ParamUpdate(32, distance);
        W->UpdateStatusDisplay();
        QCOMPARE(Child<QProgressBar>(Distance(), "ProgressBar1")->value(), bar);
        // The scale's right end names the bar's real maximum.
        QCOMPARE(Child<QLabel>(Distance(), "LabelScaleMax")->text(), QString("420.00\""));
        QCOMPARE(Child<QLabel>(Distance(), "LabelScaleMin")->text(), QString("6.00\""));
    }
};

// QTEST_MAIN creates a full QApplication, which the window and its widgets need.
QTEST_MAIN(TestAdvancedTab)
#include "tst_AdvancedTab.moc"
