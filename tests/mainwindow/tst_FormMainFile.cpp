/*
 * Tests the main window's Open, Save and Save As commands, using fake message boxes, fake or real
 * file dialogs and a faked file-access check. All files go in one temporary folder kept for the
 * whole run. Each test loads the window and writes parameter files straight through the model's
 * SaveFile. It then drives the menu handlers and checks the dialogs called, the messages shown,
 * the current file, the caption and the parameter values. SaveFile reports success by returning
 * false, which is why its calls sit inside QVERIFY(!...).
 */
#include "AdvancedTab.h"
#include "BasicTabWidget.h"
#include "ClassHalvo.h"
#include "UnitParams.h"
#include "CommandLine.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FileState.h"
#include "FormMainFixture.h"
#include "FormMain.h"
#include "PlatformServices.h"
#include "ProgramFolder.h"
#include "SqliteFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

using FileState::Bytes;
using FileState::ModeOf;
using FileState::SetMode;

// These are the texts exactly as the window shows them, compared in full with the shown prompts.
const QString Saved = "File saved successfully.";
const QString NotSaved = "Error. File not saved!";
const QString SaveQuestion = "Save changes in file ?";

// The message for a chosen path that cannot be written: the path, followed by two fixed lines.
QString NotWritable(const QString& Path)
{
    return Path + "\nThis file is read-only or lies in a write-protected folder.\nChoose another file.";
}

// A value of the parameter other than the one it holds, within its limits.
qint32 OtherValue(const ClassHalvo& Halvo, int Tag)
{
    // Stepping down when above the minimum and up otherwise keeps the value in its limits: 0 with
    // a minimum of 0 becomes 1, and 50 becomes 49.
    const qint32 now = Halvo.ParamValue(Tag);
    return now > Halvo.ParamMin(Tag) ? now - 1 : now + 1;
}

// Gives the file at Path Extra rows more than it has, with the count in row 12 to match.
void AddRows(const QString& Path, int Extra)
{
    // Opens the saved parameter file as its SQLite database, so rows can be added directly.
    SqliteFile file(Path, SqliteFile::Mode::Create);
    QVERIFY(file.IsOpen());
    int rows = 0;
    {
        SqliteFile::Statement count(file, "SELECT COUNT(*) FROM Settings");
        QVERIFY(count.Next());
        rows = int(count.Integer(0));
    }
    // New rows take tags from the old count upward: with 100 rows and Extra 5, tags 100 to 104 are
    // added, and the value in rowid 13 becomes 105.
    for (int p = rows; p < rows + Extra; ++p)
        QCOMPARE(file.Execute(QString("INSERT INTO Settings (Tag, Name, Value) VALUES (%1, 'x', 0)").arg(p)), QString());
    QCOMPARE(file.Execute(QString("UPDATE Settings SET Value = %1 WHERE rowid = 13").arg(rows + Extra)), QString());
}

// Runs Act on the file dialog that opens next, once it is up.
void OnFileDialog(const std::function<void(QFileDialog*)>& Act)
{
    // Polls every 10 ms until the active modal widget is a visible file dialog, then runs Act
    // once; the timers still fire inside the dialog's own modal loop.
    QTimer::singleShot(10, [Act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            // The dialog is not up yet, so this tries again with a new single shot.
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
    // One temporary folder serves the whole class, so files left by one row, such as a.hvr or
    // kept.hvr, are rewritten or removed where a row needs a known state.
    QTemporaryDir Dir;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
    }

    // Each test starts from a reset start-up state.
    void init() { ResetStartup(); }

    // changed: a value was changed first. answer: to "save changes?". saveTo and
    // openFrom: the dialogs' answers ("" cancels, "bad/" a folder that does not exist).
    void OpenAsksToSaveFirst_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<QString>("openFrom");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");

        const int none = 0;
        // An unchanged model opens at once. With changes, Cancel stops, No opens, and Yes opens
        // only after the save succeeds. The dialogs and messages columns list in order what must
        // be seen.
        QTest::newRow("unchanged") << false << none << "" << "a.hvr" << QStringList{"open"} << QStringList{} << true;
        QTest::newRow("cancel") << true << int(MsgBox::Cancel) << "" << "a.hvr" << QStringList{}
                                << QStringList{SaveQuestion} << false;
        QTest::newRow("no") << true << int(MsgBox::No) << "" << "a.hvr" << QStringList{"open"}
                            << QStringList{SaveQuestion} << true;
        QTest::newRow("yes, saved") << true << int(MsgBox::Yes) << "kept.hvr" << "a.hvr"
                                    << QStringList{"save", "open"} << QStringList{SaveQuestion, Saved} << true;
        QTest::newRow("yes, save cancelled") << true << int(MsgBox::Yes) << "" << "a.hvr" << QStringList{"save"}
                                             << QStringList{SaveQuestion} << false;
        QTest::newRow("yes, save failed") << true << int(MsgBox::Yes) << "bad/kept.hvr" << "a.hvr"
                                          << QStringList{"save"} << QStringList{SaveQuestion, NotSaved} << false;
        QTest::newRow("open cancelled") << false << none << "" << "" << QStringList{"open"} << QStringList{} << false;
        // A file that is not a database shows the model's own error first, then the window's.
        QTest::newRow("not a parameter file") << false << none << "" << "junk.hvr" << QStringList{"open"}
                                              << QStringList{"*", "Error opening file!"} << false;
    }

    void OpenAsksToSaveFirst()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(QString, openFrom);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);

        // junk.hvr is rewritten for every row, so it always holds text that is not a database.
        QFile junk(PathOf("junk.hvr"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        junk.close();

        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        const qint32 preset = w.Halvo->ParamValue(UnitParams::ParamFarDistance);
        // The file holds another Far Distance than the model.
        w.Halvo->SetParamValue(UnitParams::ParamFarDistance, OtherValue(*w.Halvo, UnitParams::ParamFarDistance));
        QVERIFY(!w.Halvo->SaveFile(PathOf("a.hvr")));
        const qint32 inFile = w.Halvo->ParamValue(UnitParams::ParamFarDistance);
        w.Halvo->SetParamValue(UnitParams::ParamFarDistance, preset);
        if (!changed)
            QVERIFY(!w.Halvo->SaveFile(PathOf("scratch.hvr")));
        QCOMPARE(w.Halvo->FileChangesNeedSaving(), changed);

        // answer is 0 in rows that expect no question, and then nothing is queued.
        if (answer)
            boxes->Answers << answer;
        // When a save dialog is expected it comes first, so its answer is queued ahead of the open
        // answer.
        if (!dialogs.isEmpty() && dialogs[0] == "save")
            files.Answers << (saveTo.isEmpty() ? QString() : PathOf(saveTo));
        files.Answers << (openFrom.isEmpty() ? QString() : PathOf(openFrom));
        // Removed so that its presence afterwards shows that this row's save wrote it.
        QFile::remove(PathOf("kept.hvr"));

        w.mnuFileOpen_Click();

        QStringList seen;
        for (const auto& call : files.Calls)
            seen << (call.Save ? "save" : "open");
        // The dialog kinds, in the order they were called.
        QCOMPARE(seen, dialogs);
        // "*" stands for the model's own text about a file it cannot read.
        const QStringList shown = boxes->Prompts();
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i] != "*")
                QCOMPARE(shown[i], messages[i]);
        }
        // The platform's own titles; replacing a file is asked about.
        for (const auto& call : files.Calls) {
            QCOMPARE(call.SelectedFilter, QString("HalvorantPro Files (*.HVR)"));
            QCOMPARE(call.Title, QString());
            QVERIFY(call.Existing == FileDialogService::Overwrite::Confirm);
        }
        QCOMPARE(QFile::exists(PathOf("kept.hvr")), saveTo == "kept.hvr");
        if (opened) {
            // An opened file becomes current, names the caption and brings in its Far Distance.
            QCOMPARE(w.CurrentFile, PathOf(openFrom));
            QCOMPARE(w.windowTitle(), openFrom + " - Vantelo");
            QCOMPARE(w.Halvo->ParamValue(UnitParams::ParamFarDistance), inFile);
        } else {
            // When nothing opened, the current file is the one this row saved, if any, and the
            // model keeps the preset.
            QCOMPARE(w.CurrentFile, saveTo == "kept.hvr" ? PathOf(saveTo) : QString());
            QCOMPARE(w.Halvo->ParamValue(UnitParams::ParamFarDistance), preset);
        }
    }

    void SaveNamesTheFileOnlyOnceWritten()
    {
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.Halvo->SetParamValue(UnitParams::ParamFarDistance, OtherValue(*w.Halvo, UnitParams::ParamFarDistance));

        // No current file: Save asks for a name; typed without extension it is used as typed.
        files.Answers << PathOf("first");
        QVERIFY(w.mnuFileSave_Click(0));
        QVERIFY(QFile::exists(PathOf("first")));
        QCOMPARE(w.CurrentFile, PathOf("first"));
        QCOMPARE(w.windowTitle(), QString("first - Vantelo"));
        QCOMPARE(boxes->Prompts(), QStringList({Saved}));
        QCOMPARE(boxes->Boxes[0].Style, int(MsgBox::Information));
        QVERIFY(!w.Halvo->FileChangesNeedSaving());

        // Save again: no dialog.
        w.Halvo->SetParamValue(UnitParams::ParamFarDistance, OtherValue(*w.Halvo, UnitParams::ParamFarDistance));
        QVERIFY(w.mnuFileSave_Click(0));
        // The current file is reused, so there is still only one dialog call.
        QCOMPARE(files.Calls.size(), 1);

        // Save As into a folder that does not exist: the name and caption stay.
        w.Halvo->SetParamValue(UnitParams::ParamFarDistance, OtherValue(*w.Halvo, UnitParams::ParamFarDistance));
        files.Answers << PathOf("missing/second.hvr");
        QVERIFY(!w.mnuFileSave_Click(1));
        QCOMPARE(boxes->Prompts().last(), NotSaved);
        QCOMPARE(boxes->Boxes.last().Style, int(MsgBox::Exclamation));
        QCOMPARE(w.CurrentFile, PathOf("first"));
        QCOMPARE(w.windowTitle(), QString("first - Vantelo"));
        QVERIFY(w.Halvo->FileChangesNeedSaving());

        // Save As cancelled: nothing shown, nothing changed.
        const int shown = boxes->Boxes.size();
        QVERIFY(!w.mnuFileSave_Click(1));
        QCOMPARE(boxes->Boxes.size(), shown);
        QCOMPARE(w.CurrentFile, PathOf("first"));
        // The dialog offers the name last chosen.
        QCOMPARE(files.Calls.last().StartPath, PathOf("missing/second.hvr"));
    }

    void PartlyLoadedFileIsSavedUnderANewName()
    {
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        files.Answers << PathOf("named.hvr");
        QVERIFY(w.mnuFileSave_Click(0));
        // longer.hvr starts as a full copy of the model and gets 5 extra rows, more than the model
        // holds.
        QVERIFY(!w.Halvo->SaveFile(PathOf("longer.hvr")));
        AddRows(PathOf("longer.hvr"), 5);

        files.Answers << PathOf("longer.hvr");
        w.mnuFileOpen_Click();
        // Loading it reports a partial load and does not take the file as current.
        QCOMPARE(boxes->Prompts().last(), QString("Not all items were loaded from the file!"));
        QCOMPARE(w.CurrentFile, PathOf("named.hvr"));
        QCOMPARE(w.windowTitle(), QString("named.hvr - Vantelo"));

        const QByteArray before = [&] {
            QFile f(PathOf("named.hvr"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        files.Answers << QString();  // cancel the name asked for
        // After a partial load, Save asks for a name even though named.hvr is current, and a
        // cancelled dialog leaves named.hvr byte for byte as it was.
        QVERIFY(!w.mnuFileSave_Click(0));
        QCOMPARE(files.Calls.size(), 3);
        QVERIFY(files.Calls.last().Save);
        QFile f(PathOf("named.hvr"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        files.Answers << PathOf("merged.hvr");
        // Once saved under a new name the file is current, and Save writes without asking again.
        // That makes four calls in all: save, open, cancelled save and the save to merged.hvr.
        QVERIFY(w.mnuFileSave_Click(0));
        QCOMPARE(w.windowTitle(), QString("merged.hvr - Vantelo"));
        QVERIFY(w.mnuFileSave_Click(0));
        QCOMPARE(files.Calls.size(), 4);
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
            // A first window writes the file with the parameter one step from its preset, so the
            // second window's boxes start with a different text.
            FormMain w;
            QVERIFY(w.Form_Load({}));
            w.Halvo->SetParamValue(tag, OtherValue(*w.Halvo, tag));
            inFile = w.Halvo->FormatRaw(w.Halvo->ParamValue(tag), tag);
            QVERIFY(!w.Halvo->SaveFile(file));
        }

        FormMain w;
        QVERIFY(w.Form_Load(atStart ? QStringList{file} : QStringList{}));
        // The Advanced tab is shown first, so its list is the one that must follow the file.
        if (tab == "Advanced")
            w.TabStrip1_Click(w.TabIndexOfKey(tab));
        const auto shown = [&w, &tab, tag]() -> QString {
            if (tab == "Advanced")
                return w.findChild<AdvancedTab*>()->RowOfTag(tag)->text(AdvancedTab::ColumnValue);
            // For the Basic tab, the tag's position in TextParamTags picks the box; a tag not in
            // the list gives an empty text.
            const auto& tags = BasicGraphGeometry::TextParamTags;
            const auto box = std::find(tags.begin(), tags.end(), tag);
            if (box == tags.end())
                return QString();
            return w.findChild<BasicTabWidget*>()->TextParam[box - tags.begin()]->text();
        };
        if (!atStart) {
            // Before opening, the shown text differs, so the final compare proves the box was
            // refreshed.
            QVERIFY(shown() != inFile);
            files.Answers << file;
            w.mnuFileOpen_Click();
        }
        // A clean load shows no message at all.
        QCOMPARE(boxes->Prompts(), QStringList());
        QCOMPARE(w.Halvo->FormatRaw(w.Halvo->ParamValue(tag), tag), inFile);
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
        // Installs the platform's real dialogs in place of the fakes.
        PlatformServices::Install();
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QTemporaryDir dir;
        const QString unit = dir.filePath("unit");
        // This file is named without an extension, so only the All Files entry lists it.
        QVERIFY(!w.Halvo->SaveFile(unit));

        QStringList captions;
        QString chosen;
        bool listed = false;
        OnFileDialog([&](QFileDialog* Dialog) {
            auto* types = Dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* model = Dialog->findChild<QFileSystemModel*>();
            if (types && model) {
                for (int i = 0; i < types->count(); ++i)
                    captions << types->itemText(i);
                // The entry that is selected when the dialog opens.
                chosen = types->currentText();
                // Points the dialog at the folder that holds unit.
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
                // The model fills in its rows in the background, so the listing is polled for up
                // to 10 s.
                listed = QTest::qWaitFor([&] { return names().contains("unit"); }, 10000);
            }
            // Rejecting ends the modal call, so Save As returns false and Open loads nothing.
            Dialog->reject();
        });
        if (save)
            QVERIFY(!w.mnuFileSave_Click(1));
        else
            w.mnuFileOpen_Click();
        // The entries appear in their written order, with the parameter files' entry chosen at the
        // start.
        QCOMPARE(captions, QStringList({"All Files (*.*)", "HalvorantPro Files (*.HVR)"}));
        QCOMPARE(chosen, QString("HalvorantPro Files (*.HVR)"));
        QVERIFY(listed);
        QCOMPARE(boxes->Prompts(), QStringList());
    }

    // Root may write anything, so the check of a user without root rights stands in.
    // command: 0 Save, 1 Save As, 2 Open. A file the user may not write cannot
    // be chosen (the dialog comes again, here answered with a writable file) and
    // is never replaced.
    void FileTheUserMayNotWrite_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::newRow("Save, file 0444") << 0 << 0444 << 0755;
        QTest::newRow("Save, folder 0555") << 0 << 0644 << 0555;
        QTest::newRow("Save As, file 0444") << 1 << 0444 << 0755;
        QTest::newRow("Save As, folder 0555") << 1 << 0644 << 0555;
        QTest::newRow("Open, file 0444") << 2 << 0444 << 0755;
        QTest::newRow("Open, folder 0555") << 2 << 0644 << 0555;
    }

    void FileTheUserMayNotWrite()
    {
        QFETCH(int, command);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FakeFileAccess access;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QTemporaryDir dir;
        const QString folder = dir.filePath("locked");
        const QString path = folder + "/set.hvr";
        const QString free = dir.filePath("free.hvr");
        QVERIFY(QDir().mkdir(folder));
        // Both files are written before the modes are tightened, so they hold the same Far
        // Distance.
        QVERIFY(!w.Halvo->SaveFile(path));
        QVERIFY(!w.Halvo->SaveFile(free));
        const qint32 inFiles = w.Halvo->ParamValue(UnitParams::ParamFarDistance);
        QVERIFY(SetMode(path, fileMode));
        QVERIFY(SetMode(folder, folderMode));
        // The locked file's bytes, compared at the end to prove that nothing replaced it.
        const QByteArray before = Bytes(path);
        // Save and Save As need unsaved changes; Open starts from a clean model, so no save
        // question comes first.
        if (command != 2)
            w.Halvo->SetParamValue(UnitParams::ParamFarDistance, OtherValue(*w.Halvo, UnitParams::ParamFarDistance));

        if (command == 0) {
            // Save with a current file goes straight to writing, without a dialog, and fails on
            // the locked path.
            w.CurrentFile = path;
            QVERIFY(!w.mnuFileSave_Click(0));
            QCOMPARE(files.Calls.size(), 0);
            QCOMPARE(boxes->Prompts(), QStringList{NotSaved});
            QVERIFY(w.Halvo->FileChangesNeedSaving());
        } else {
            // The first answer is refused; the dialog comes back at that path and takes the
            // writable file.
            files.Answers << path << free;
            if (command == 1) {
                QVERIFY(w.mnuFileSave_Click(1));
                QCOMPARE(boxes->Prompts(), (QStringList{NotWritable(path), Saved}));
            } else {
                w.mnuFileOpen_Click();
                QCOMPARE(boxes->Prompts(), QStringList{NotWritable(path)});
                // Both files held the same value, so this shows that free.hvr was loaded.
                QCOMPARE(w.Halvo->ParamValue(UnitParams::ParamFarDistance), inFiles);
            }
            QCOMPARE(boxes->Boxes[0].Style, int(MsgBox::Exclamation));
            QCOMPARE(files.Calls.size(), 2);
            QCOMPARE(files.Calls[1].Save, command == 1);
            QCOMPARE(files.Calls[1].StartPath, path);
            QCOMPARE(w.CurrentFile, free);
        }
        // The locked file and both modes are unchanged, whichever command ran.
        QCOMPARE(Bytes(path), before);
        QCOMPARE(ModeOf(path), fileMode);
        QCOMPARE(ModeOf(folder), folderMode);
        // Write access to the folder is restored, so the temporary folder can be deleted.
        QVERIFY(SetMode(folder, 0755));
    }
};

QTEST_MAIN(TestFormMainFile)
#include "tst_FormMainFile.moc"
