#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class ClassHalvo;
class FormMain;
class Mbaxp1;
class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

// The About box: the program's version, the unit's version data as the model
// holds it, the maker's contact details, the Modbus master's own About and
// the system information program. A Ctrl+click on its toolbar button adds
// the Checkout tab to the main window.
class FormAbout : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* MakerWebAddress = "http://www.quendral.example";

    // The main window's model, Modbus control and Checkout tab.
    explicit FormAbout(FormMain& Main);
    // AddCheckoutTab adds the tab unless the main window already has it.
    FormAbout(const ClassHalvo& Halvo, ::Mbaxp1& Modbus, std::function<void()> AddCheckoutTab,
              QWidget* Parent = nullptr);

    // major.minor.revision of this build, each a plain number.
    static QString SoftwareVersion();

    // Starts the first system information program found on PATH; otherwise
    // tells the user there is none.
    void StartSysInfo();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void Form_Load();
    void Toolbar1_MouseDown(Qt::KeyboardModifiers Shift);
    void Toolbar1_ButtonClick();
    void Picture1_DblClick();
    void cmdMbaxpAbout_Click();
    std::array<QLabel*, 2> VersionRow(const QString& Caption, const QString& Name);

    QLabel* lblTitle = nullptr;
    QLabel* lblCircleR = nullptr;
    QLabel* lblDescription = nullptr;
    std::array<QLabel*, 2> lblSwVersion{};
    std::array<QLabel*, 2> lblFwVersion{};
    std::array<QLabel*, 2> lblBootVersion{};
    std::array<QLabel*, 2> lblProcID{};
    std::array<QLabel*, 2> lblProcRevision{};
    std::array<QLabel*, 2> lblPCBRev{};
    QLabel* lblNotes = nullptr;
    QLabel* Picture1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* Toolbar1Button = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdMbaxpAbout = nullptr;

    const ClassHalvo& Halvo;
    ::Mbaxp1& Modbus;
    std::function<void()> AddCheckoutTab;
    // The shift state of the last mouse press on the toolbar (1 Shift, 2 Ctrl,
    // 4 Alt); empty before the first.
    QString Toolbar1Tag;
};
