#include "FileCommands.h"

#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FileState.h"
#include "ModelFixture.h"
#include "PresetsModel.h"
#include "SqliteFile.h"
#include "UnitParams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

using FileState::Bytes;
using FileState::ModeOf;
using FileState::SetMode;

const QString Saved = "File saved successfully.";
const QString NotSaved = "Error. File not saved!";
const QString OpenQuestion = "Save changes in file ?";
const QString CloseQuestion = "The currently open file has been changed. Do you want to save the changes?";
const QString OnlineQuestion = "Opening a file when online will load\nthe Halvorant Pro with the new settings.\n\nContinue?";
const QString NotAllLoaded = "Not all items were loaded from the file!";
const QString NotOpened = "Error opening file!";

QString NotWritable(const QString& Path)
{
    return Path + "\nThis file is read-only or lies in a write-protected folder.\nChoose another file.";
}

// A value of the parameter other than the one it holds, within its limits.
qint32 OtherValue(const ClassHalvo& Halvo, int Tag)
{
    const qint32 now = Halvo.ParamValue(Tag);
    return now > Halvo.ParamMin(Tag) ? now - 1 : now + 1;
}

// Gives the file at Path Extra rows more than it has, with the count in row 12 to match.
void AddRows(const QString& Path, int Extra)
{
    SqliteFile file(Path, SqliteFile::Mode::Create);
    QVERIFY(file.IsOpen());
    int rows = 0;
    {
        SqliteFile::Statement count(file, "SELECT COUNT(*) FROM Settings");
        QVERIFY(count.Next());
        rows = int(count.Integer(0));
    }
    for (int p = rows; p < rows + Extra; ++p)
        QCOMPARE(file.Execute(QString("INSERT INTO Settings (Tag, Name, Value) VALUES (%1, 'x', 0)").arg(p)), QString());
    QCOMPARE(file.Execute(QString("UPDATE Settings SET Value = %1 WHERE rowid = 13").arg(rows + Extra)), QString());
}

void WriteJunk(const QString& Path)
{
    QFile junk(Path);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
}

// The commands over the shipped presets, offline, in a window captioned as at start.
struct Commands
{
    ScopedFakeMessageBoxes Boxes;
    FakeFileDialogs Dialogs;
    PresetsModel Model{false};
    QWidget Window;
    bool Online = false;
    FileCommands Files{Model.Halvo, &Window, [this] { return Online; }};

    Commands() { Window.setWindowTitle("Vantelo"); }

    ClassHalvo& Halvo() { return Model.Halvo; }
    void ChangeAValue()
    {
        Halvo().SetParamValue(UnitParams::ParamFarDistance, OtherValue(Halvo(), UnitParams::ParamFarDistance));
    }
    // "open" or "save" for each dialog shown, in order.
    QStringList DialogsShown() const
    {
        QStringList seen;
        for (const auto& call : Dialogs.Calls)
            seen << (call.Save ? "save" : "open");
        return seen;
    }
};

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(Dir.isValid()); }

    // changed: a value was changed first. online: the connection is up.
    // answers: to the questions, in order. saveTo and openFrom: the dialogs'
    // answers ("" cancels, "bad/" a folder that does not exist).
    void OpenAsksFirst_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<QString>("openFrom");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");

        const QList<int> none;
        const int yes = MsgBox::Yes;
        const int no = MsgBox::No;
        const int cancel = MsgBox::Cancel;
        QTest::newRow("unchanged") << false << false << none << "" << "a.hvr" << QStringList{"open"}
                                   << QStringList{} << true;
        QTest::newRow("cancel") << true << false << QList<int>{cancel} << "" << "a.hvr" << QStringList{}
                                << QStringList{OpenQuestion} << false;
        QTest::newRow("no") << true << false << QList<int>{no} << "" << "a.hvr" << QStringList{"open"}
                            << QStringList{OpenQuestion} << true;
        QTest::newRow("yes, saved") << true << false << QList<int>{yes} << "kept.hvr" << "a.hvr"
                                    << QStringList{"save", "open"} << QStringList{OpenQuestion, Saved} << true;
        QTest::newRow("yes, save cancelled") << true << false << QList<int>{yes} << "" << "a.hvr"
                                             << QStringList{"save"} << QStringList{OpenQuestion} << false;
        QTest::newRow("yes, save failed") << true << false << QList<int>{yes} << "bad/kept.hvr" << "a.hvr"
                                          << QStringList{"save"} << QStringList{OpenQuestion, NotSaved} << false;
        QTest::newRow("open cancelled") << false << false << none << "" << "" << QStringList{"open"}
                                        << QStringList{} << false;
        QTest::newRow("not a parameter file") << false << false << none << "" << "junk.hvr" << QStringList{"open"}
                                              << QStringList{"*", NotOpened} << false;
        QTest::newRow("online, go on") << false << true << QList<int>{yes} << "" << "a.hvr" << QStringList{"open"}
                                       << QStringList{OnlineQuestion} << true;
        QTest::newRow("online, stop") << false << true << QList<int>{no} << "" << "a.hvr" << QStringList{}
                                      << QStringList{OnlineQuestion} << false;
        QTest::newRow("changed and online, no, go on")
            << true << true << QList<int>{no, yes} << "" << "a.hvr" << QStringList{"open"}
            << QStringList{OpenQuestion, OnlineQuestion} << true;
    }

    void OpenAsksFirst()
    {
        QFETCH(bool, changed);
        QFETCH(bool, online);
        QFETCH(QList<int>, answers);
        QFETCH(QString, saveTo);
        QFETCH(QString, openFrom);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);

        WriteJunk(PathOf("junk.hvr"));
        Commands c;
        const qint32 preset = c.Halvo().ParamValue(UnitParams::ParamFarDistance);
        // The file holds another Far Distance than the model.
        c.ChangeAValue();
        QVERIFY(!c.Halvo().SaveFile(PathOf("a.hvr")));
        const qint32 inFile = c.Halvo().ParamValue(UnitParams::ParamFarDistance);
        c.Halvo().SetParamValue(UnitParams::ParamFarDistance, preset);
        if (!changed)
            QVERIFY(!c.Halvo().SaveFile(PathOf("scratch.hvr")));
        QCOMPARE(c.Halvo().FileChangesNeedSaving(), changed);

        c.Online = online;
        c.Boxes->Answers = answers;
        if (!dialogs.isEmpty() && dialogs[0] == "save")
            c.Dialogs.Answers << (saveTo.isEmpty() ? QString() : PathOf(saveTo));
        c.Dialogs.Answers << (openFrom.isEmpty() ? QString() : PathOf(openFrom));
        QFile::remove(PathOf("kept.hvr"));

        // True whenever a file was read, so the window shows what came of it.
        QCOMPARE(c.Files.Open(), dialogs.endsWith("open") && !openFrom.isEmpty());

        QCOMPARE(c.DialogsShown(), dialogs);
        // "*" stands for the model's own text about a file it cannot read.
        const QStringList shown = c.Boxes->Prompts();
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i] != "*")
                QCOMPARE(shown[i], messages[i]);
        }
        // The platform's own titles; replacing a file is asked about.
        for (const auto& call : c.Dialogs.Calls) {
            QCOMPARE(call.SelectedFilter, QString("HalvorantPro Files (*.HVR)"));
            QCOMPARE(call.Title, QString());
            QVERIFY(call.Existing == FileDialogService::Overwrite::Confirm);
        }
        QCOMPARE(QFile::exists(PathOf("kept.hvr")), saveTo == "kept.hvr");
        if (opened) {
            QCOMPARE(c.Files.CurrentFile(), PathOf(openFrom));
            QCOMPARE(c.Window.windowTitle(), openFrom + " - Vantelo");
            QCOMPARE(c.Halvo().ParamValue(UnitParams::ParamFarDistance), inFile);
        } else {
            QCOMPARE(c.Files.CurrentFile(), saveTo == "kept.hvr" ? PathOf(saveTo) : QString());
            QCOMPARE(c.Halvo().ParamValue(UnitParams::ParamFarDistance), preset);
        }
    }

    // named: a file was saved under a name first. A file loaded in full becomes
    // the current file; a partly loaded one keeps the name but is not that file,
    // so Save asks for a name; an unreadable one changes nothing.
    void OpenOutcomeNamesTheFile_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("saveAsks");
        QTest::newRow("loaded") << true << "full.hvr" << "full.hvr" << "full.hvr - Vantelo" << false;
        QTest::newRow("not all loaded") << true << "longer.hvr" << "named.hvr" << "named.hvr - Vantelo" << true;
        QTest::newRow("not all loaded, nothing named") << false << "longer.hvr" << "" << "Vantelo" << true;
        QTest::newRow("unreadable") << true << "junk.hvr" << "named.hvr" << "named.hvr - Vantelo" << false;
    }

    void OpenOutcomeNamesTheFile()
    {
        QFETCH(bool, named);
        QFETCH(QString, file);
        QFETCH(QString, current);
        QFETCH(QString, caption);
        QFETCH(bool, saveAsks);

        Commands c;
        QVERIFY(!c.Halvo().SaveFile(PathOf("full.hvr")));
        QVERIFY(!c.Halvo().SaveFile(PathOf("longer.hvr")));
        AddRows(PathOf("longer.hvr"), 5);
        WriteJunk(PathOf("junk.hvr"));
        if (named) {
            c.Dialogs.Answers << PathOf("named.hvr");
            QVERIFY(c.Files.Save(false));
        }
        const QByteArray before = Bytes(PathOf("named.hvr"));

        c.Dialogs.Answers << PathOf(file);
        QVERIFY(c.Files.Open());
        QCOMPARE(c.Files.CurrentFile(), current.isEmpty() ? QString() : PathOf(current));
        QCOMPARE(c.Window.windowTitle(), caption);

        // Save: the name asked for is cancelled; nothing is written.
        const int dialogs = c.Dialogs.Calls.size();
        c.Dialogs.Answers << QString();
        QCOMPARE(c.Files.Save(false), !saveAsks);
        QCOMPARE(c.Dialogs.Calls.size(), dialogs + (saveAsks ? 1 : 0));
        if (named && saveAsks)
            QCOMPARE(Bytes(PathOf("named.hvr")), before);
    }

    void SaveNamesTheFileOnlyOnceWritten()
    {
        Commands c;
        c.ChangeAValue();

        // No current file: Save asks for a name; typed without extension it is used as typed.
        c.Dialogs.Answers << PathOf("first");
        QVERIFY(c.Files.Save(false));
        QVERIFY(QFile::exists(PathOf("first")));
        QCOMPARE(c.Files.CurrentFile(), PathOf("first"));
        QCOMPARE(c.Window.windowTitle(), QString("first - Vantelo"));
        QCOMPARE(c.Boxes->Prompts(), QStringList({Saved}));
        QCOMPARE(c.Boxes->Boxes[0].Style, int(MsgBox::Information));
        QVERIFY(!c.Halvo().FileChangesNeedSaving());

        // Save again: no dialog.
        c.ChangeAValue();
        QVERIFY(c.Files.Save(false));
        QCOMPARE(c.Dialogs.Calls.size(), 1);

        // Save As into a folder that does not exist: the name and caption stay.
        c.ChangeAValue();
        c.Dialogs.Answers << PathOf("missing/second.hvr");
        QVERIFY(!c.Files.Save(true));
        QCOMPARE(c.Boxes->Prompts().last(), NotSaved);
        QCOMPARE(c.Boxes->Boxes.last().Style, int(MsgBox::Exclamation));
        QCOMPARE(c.Files.CurrentFile(), PathOf("first"));
        QCOMPARE(c.Window.windowTitle(), QString("first - Vantelo"));
        QVERIFY(c.Halvo().FileChangesNeedSaving());

        // Save As cancelled: nothing shown, nothing changed.
        const int shown = c.Boxes->Boxes.size();
        QVERIFY(!c.Files.Save(true));
        QCOMPARE(c.Boxes->Boxes.size(), shown);
        QCOMPARE(c.Files.CurrentFile(), PathOf("first"));
        // The dialog offers the name last chosen.
        QCOMPARE(c.Dialogs.Calls.last().StartPath, PathOf("missing/second.hvr"));
    }

    // The reason comes first, in a box of its own as an open's does, then the save's own message.
    void SaveOverAFileAnotherProgramWrites()
    {
        Commands c;
        c.Dialogs.Answers << PathOf("shared.hvr");
        QVERIFY(c.Files.Save(false));
        c.Boxes->Boxes.clear();
        ModelFixture::SqliteSession writer(PathOf("shared.hvr"));
        QCOMPARE(writer.Run("BEGIN IMMEDIATE; UPDATE Settings SET Value = 7 WHERE rowid = 2;"), QString());

        c.ChangeAValue();
        QVERIFY(!c.Files.Save(false));
        QCOMPARE(c.Boxes->Prompts(), (QStringList{"Another program is writing this file.\ndatabase is locked", NotSaved}));
        QCOMPARE(c.Boxes->Boxes[0].Style, int(MsgBox::OkOnly));
        QCOMPARE(c.Window.windowTitle(), QString("shared.hvr - Vantelo"));
        QVERIFY(c.Halvo().FileChangesNeedSaving());
        QCOMPARE(writer.Run("COMMIT;"), QString());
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
        Commands c;
        FakeFileAccess access;
        QTemporaryDir dir;
        const QString folder = dir.filePath("locked");
        const QString path = folder + "/set.hvr";
        const QString free = dir.filePath("free.hvr");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(!c.Halvo().SaveFile(free));
        const qint32 inFiles = c.Halvo().ParamValue(UnitParams::ParamFarDistance);
        if (command == 0) {
            // Named while it could still be written.
            c.Dialogs.Answers << path;
            QVERIFY(c.Files.Save(false));
            c.Dialogs.Calls.clear();
            c.Boxes->Boxes.clear();
        } else {
            QVERIFY(!c.Halvo().SaveFile(path));
        }
        QVERIFY(SetMode(path, fileMode));
        QVERIFY(SetMode(folder, folderMode));
        const QByteArray before = Bytes(path);
        if (command != 2)
            c.ChangeAValue();

        if (command == 0) {
            QVERIFY(!c.Files.Save(false));
            QCOMPARE(c.Dialogs.Calls.size(), 0);
            QCOMPARE(c.Boxes->Prompts(), QStringList{NotSaved});
            QVERIFY(c.Halvo().FileChangesNeedSaving());
        } else {
            c.Dialogs.Answers << path << free;
            if (command == 1) {
                QVERIFY(c.Files.Save(true));
                QCOMPARE(c.Boxes->Prompts(), (QStringList{NotWritable(path), Saved}));
            } else {
                QVERIFY(c.Files.Open());
                QCOMPARE(c.Boxes->Prompts(), QStringList{NotWritable(path)});
                QCOMPARE(c.Halvo().ParamValue(UnitParams::ParamFarDistance), inFiles);
            }
            QCOMPARE(c.Boxes->Boxes[0].Style, int(MsgBox::Exclamation));
            QCOMPARE(c.Dialogs.Calls.size(), 2);
            QCOMPARE(c.Dialogs.Calls[1].Save, command == 1);
            QCOMPARE(c.Dialogs.Calls[1].StartPath, path);
            QCOMPARE(c.Files.CurrentFile(), free);
        }
        QCOMPARE(Bytes(path), before);
        QCOMPARE(ModeOf(path), fileMode);
        QCOMPARE(ModeOf(folder), folderMode);
        QVERIFY(SetMode(folder, 0755));
    }

    // skipped: questions are off before the close ("before") or from while
    // the question is up ("during", as a termination signal does). saveTo: the
    // name dialog's answer ("" cancels, "bad/" a folder that does not exist).
    void SaveBeforeClose_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closes");

        QTest::newRow("unchanged") << false << "" << 0 << "" << QStringList{} << true;
        QTest::newRow("no") << true << "" << int(MsgBox::No) << "" << QStringList{CloseQuestion} << true;
        QTest::newRow("cancel") << true << "" << int(MsgBox::Cancel) << "" << QStringList{CloseQuestion} << false;
        QTest::newRow("yes, saved") << true << "" << int(MsgBox::Yes) << "closing.hvr"
                                    << QStringList{CloseQuestion, Saved} << true;
        QTest::newRow("yes, save cancelled") << true << "" << int(MsgBox::Yes) << "" << QStringList{CloseQuestion}
                                             << false;
        QTest::newRow("yes, save failed") << true << "" << int(MsgBox::Yes) << "bad/closing.hvr"
                                          << QStringList{CloseQuestion, NotSaved} << false;
        QTest::newRow("skipped before") << true << "before" << 0 << "" << QStringList{} << true;
        QTest::newRow("skipped during, cancel") << true << "during" << int(MsgBox::Cancel) << ""
                                                << QStringList{CloseQuestion} << true;
        QTest::newRow("skipped during, yes") << true << "during" << int(MsgBox::Yes) << "closing.hvr"
                                             << QStringList{CloseQuestion} << true;
    }

    void SaveBeforeClose()
    {
        QFETCH(bool, changed);
        QFETCH(QString, skipped);
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(QStringList, messages);
        QFETCH(bool, closes);

        Commands c;
        if (changed)
            c.ChangeAValue();
        bool questionsSkipped = skipped == "before";
        if (skipped == "during")
            c.Boxes->OnShow = [&questionsSkipped](const FakeMessageBoxService::Shown&) { questionsSkipped = true; };
        if (answer)
            c.Boxes->Answers << answer;
        c.Dialogs.Answers << (saveTo.isEmpty() ? QString() : PathOf(saveTo));
        QFile::remove(PathOf("closing.hvr"));

        QCOMPARE(c.Files.SaveBeforeClose([&questionsSkipped] { return questionsSkipped; }), closes);
        QCOMPARE(c.Boxes->Prompts(), messages);
        for (const auto& box : c.Boxes->Boxes) {
            if (box.Prompt == CloseQuestion)
                QCOMPARE(box.Style, int(MsgBox::YesNoCancel | MsgBox::Question));
        }
        // A name is asked for only when the answer is Yes and questions are still on.
        const bool asked = answer == MsgBox::Yes && skipped.isEmpty();
        QCOMPARE(c.DialogsShown(), asked ? QStringList{"save"} : QStringList{});
        QCOMPARE(QFile::exists(PathOf("closing.hvr")), asked && saveTo == "closing.hvr");
        QCOMPARE(c.Halvo().FileChangesNeedSaving(), changed && !QFile::exists(PathOf("closing.hvr")));
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_FileCommands.moc"
