#include "AdvancedRows.h"
#include "AdvancedTab.h"
#include "BasicTabWidget.h"
#include "Child.h"
#include "ClassHalvo.h"
#include "UnitParams.h"
#include "CommandLine.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FileCommands.h"
#include "FormMainFixture.h"
#include "FormMain.h"
#include "PlatformServices.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

const QString Saved = "File saved successfully.";

// A value of the parameter other than the one it holds, within its limits.
qint32 OtherValue(const ClassHalvo& Halvo, int Tag)
{
    const qint32 now = Halvo.ParamValue(Tag);
    return now > Halvo.ParamMin(Tag) ? now - 1 : now + 1;
}

// Runs Act on the file dialog that opens next, once it is up.
void OnFileDialog(const std::function<void(QFileDialog*)>& Act)
{
    QTimer::singleShot(10, [Act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            OnFileDialog(Act);
            return;
        }
        Act(dialog);
    });
}

} // namespace

class TestFormMainFile : public QObject
{
    Q_OBJECT

    // The file type's registration must not look for programs, whichever services are installed.
    FakeProgramStarter Starter;
    FakeProgramLookup Lookup;
    QTemporaryDir Dir;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
    }

    void init() { ResetStartup(); }

    // The File menu's items reach the window's file commands, and the caption
    // they set is the window's: Save uses the current file, Save As asks anew.
    void MenuItemsSaveAndNameTheWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("Save") << "mnuFileSave0" << QStringList{"save"};
        QTest::newRow("Save As") << "mnuFileSave1" << QStringList{"save", "save"};
    }

    void MenuItemsSaveAndNameTheWindow()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, dialogs);
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        files.Answers << PathOf("first.hvr") << PathOf("second.hvr");
        QVERIFY(w.mnuFileSave_Click(0));

        Child<QAction>(&w, item)->trigger();
        QStringList seen;
        for (const auto& call : files.Calls)
            seen << (call.Save ? "save" : "open");
        QCOMPARE(seen, dialogs);
        const QString named = dialogs.size() == 2 ? "second.hvr" : "first.hvr";
        QCOMPARE(w.Files().CurrentFile(), PathOf(named));
        QCOMPARE(w.windowTitle(), named + " - Vantelo");
        QCOMPARE(boxes->Prompts(), QStringList({Saved, Saved}));
    }

    // The shown tab's boxes and list follow a loaded file, as the markers do,
    // whether the file comes with the start or through File > Open.
    void ShownTabFollowsALoadedFile_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("tag");
        QTest::newRow("command line, Basic, Near Voltage") << true << "Basic" << 36;
        QTest::newRow("File > Open, Basic, Near Voltage") << false << "Basic" << 36;
        QTest::newRow("File > Open, Advanced, Relay 1 On") << false << "Advanced" << 56;
    }

    void ShownTabFollowsALoadedFile()
    {
        QFETCH(bool, atStart);
        QFETCH(QString, tab);
        QFETCH(int, tag);
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        const QString file = PathOf("values.hvr");
        QString inFile;
        {
            FormMain w;
            QVERIFY(w.Form_Load({}));
            w.Session().Model().SetParamValue(tag, OtherValue(w.Session().Model(), tag));
            inFile = w.Session().Model().FormatRaw(w.Session().Model().ParamValue(tag), tag);
            QVERIFY(!w.Session().Model().SaveFile(file));
        }

        FormMain w;
        QVERIFY(w.Form_Load(atStart ? QStringList{file} : QStringList{}));
        if (tab == "Advanced")
            w.TabStrip1_Click(w.TabIndexOfKey(tab));
        const auto shown = [&w, &tab, tag]() -> QString {
            if (tab == "Advanced")
                return RowOfTag(&w, tag)->text(AdvancedTab::ColumnValue);
            const auto& tags = BasicGraphGeometry::TextParamTags;
            const auto box = std::find(tags.begin(), tags.end(), tag);
            if (box == tags.end())
                return QString();
            return Child<QLineEdit>(&w, "TextParam", int(box - tags.begin()))->text();
        };
        if (!atStart) {
            QVERIFY(shown() != inFile);
            files.Answers << file;
            w.mnuFileOpen_Click();
        }
        QCOMPARE(boxes->Prompts(), QStringList());
        QCOMPARE(w.Session().Model().FormatRaw(w.Session().Model().ParamValue(tag), tag), inFile);
        QCOMPARE(shown(), inFile);
    }

    // The real dialogs: the entries read as written, the parameter files' one
    // chosen; choosing "All Files (*.*)" lists a file whose name has no dot.
    void AllFilesListsEveryName_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Open") << false;
        QTest::newRow("Save As") << true;
    }

    void AllFilesListsEveryName()
    {
        QFETCH(bool, save);
        ScopedFakeMessageBoxes boxes;
        PlatformServices::Install();
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QTemporaryDir dir;
        const QString unit = dir.filePath("unit");
        QVERIFY(!w.Session().Model().SaveFile(unit));

        QStringList captions;
        QString chosen;
        bool listed = false;
        OnFileDialog([&](QFileDialog* Dialog) {
            auto* types = Dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* model = Dialog->findChild<QFileSystemModel*>();
            if (types && model) {
                for (int i = 0; i < types->count(); ++i)
                    captions << types->itemText(i);
                chosen = types->currentText();
                Dialog->setDirectory(dir.path());
                // As the user chooses the entry above.
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Up);
                // The folder's rows as listed (asking for the file's own index would list it).
                const auto names = [&] {
                    QStringList rows;
                    const QModelIndex folder = model->index(dir.path());
                    for (int row = 0; row < model->rowCount(folder); ++row)
                        rows << model->index(row, 0, folder).data().toString();
                    return rows;
                };
                listed = QTest::qWaitFor([&] { return names().contains("unit"); }, 10000);
            }
            Dialog->reject();
        });
        if (save)
            QVERIFY(!w.mnuFileSave_Click(1));
        else
            w.mnuFileOpen_Click();
        QCOMPARE(captions, QStringList({"All Files (*.*)", "HalvorantPro Files (*.HVR)"}));
        QCOMPARE(chosen, QString("HalvorantPro Files (*.HVR)"));
        QVERIFY(listed);
        QCOMPARE(boxes->Prompts(), QStringList());
    }
};

QTEST_MAIN(TestFormMainFile)
#include "tst_FormMainFile.moc"
