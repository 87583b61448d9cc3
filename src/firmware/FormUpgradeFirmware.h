#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <memory>

class BootLoaderLibrary;
class BusyGuard;
class FirmwareTools;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class RegionFileViewer;
class UpgradeHost;
class UpgradeSequence;

// "Upgrade Firmware": the one-button upgrade in the compact view, and the
// boot loader's expert tools in the frame a right click on the title shows.
// While an operation runs only Abort is usable; closing then aborts first and
// closes once the operation has unwound.
class FormUpgradeFirmware : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 6300;
    static constexpr int CompactHeight = 2535;
    static constexpr int ExpertHeight = 6570;
    static constexpr int StatusBarHeight = 495;

    // With the serial boot loader on the host's port numbers.
    explicit FormUpgradeFirmware(UpgradeHost& Host, QWidget* Parent = nullptr);
    FormUpgradeFirmware(UpgradeHost& Host, BootLoaderLibrary& Library, QWidget* Parent = nullptr);
    ~FormUpgradeFirmware() override;

    FirmwareTools& Tools() { return *ToolsPart; }
    UpgradeSequence& Sequence() { return *SequencePart; }
    // The client height in twips.
    int HeightTwips() const;
    bool IsExpertView() const { return HeightTwips() != CompactHeight; }
    bool IsBusy() const;
    // The whole text of status panel 1..5; panel 1 may show it shortened.
    QString PanelText(int Index) const;

    void reject() override;
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Init();
    void CreateControls();
    void FitButtonCaptions();
    void FitStatusPanels();
    void ShowPanelText(int Index, const QString& Text);
    QPushButton* AddButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Tip, int Left,
                           int Top, int Width, int Height);
    void SetHeightTwips(int Twips);
    void UpdateButtons();
    void OpenViewer(const QString& Path);
    // The viewer windows open now, oldest first.
    QList<RegionFileViewer*> Viewers() const;

    void Form_Load();
    void Form_Unload();
    void lblTitle_MouseDown(int Button);
    void CommandUpgradeFirmware_Click();
    void CommandClose_Click();
    void CommandAbort_Click();
    void CommandConnect_Click();
    void CommandDisconnect_Click();
    void CommandRead_Click();
    void CommandErase_Click();
    void CommandWrite_Click();
    void CommandRunApp_Click();
    void CommandOpenHexFile_Click();
    void CommandSaveHexFile_Click();
    void CommandEraseFiles_Click();
    void CommandViewDataFiles_Click();

    // Controls.
    QLabel* lblTitle = nullptr;
    QLabel* lblCircleR = nullptr;
    QPushButton* CommandUpgradeFirmware = nullptr;
    QPushButton* CommandClose = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* CommandConnect = nullptr;
    QPushButton* CommandDisconnect = nullptr;
    QPushButton* CommandRead = nullptr;
    QPushButton* CommandOpenHexFile = nullptr;
    QPushButton* CommandErase = nullptr;
    QPushButton* CommandSaveHexFile = nullptr;
    QPushButton* CommandWrite = nullptr;
    QPushButton* CommandEraseFiles = nullptr;
    QPushButton* CommandRunApp = nullptr;
    QPushButton* CommandViewDataFiles = nullptr;
    QPushButton* CommandAbort = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    UpgradeHost& Host;
    std::unique_ptr<BootLoaderLibrary> OwnLibrary;
    std::unique_ptr<FirmwareTools> ToolsPart;
    std::unique_ptr<UpgradeSequence> SequencePart;
    std::array<QLabel*, 6> StatusPanels{};
    BusyGuard* Busy = nullptr;
};
