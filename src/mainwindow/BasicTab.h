#pragma once

#include "MainTab.h"

#include <QObject>

class BasicTabWidget;
class ClassHalvo;
class InPlaceEditors;
class QFrame;
class QTimer;

// The Basic tab in the main window: its picture, the display timer that
// animates it while shown, and the value boxes' keys, which open the shared
// Text1 over the box for the box's parameter.
class BasicTab : public QObject, public MainTab
{
    Q_OBJECT
public:
    // Fills Frame with the picture.
    BasicTab(ClassHalvo& Model, InPlaceEditors& Editors, QFrame* Frame);
    // The picture reads the model, so it goes with the tab.
    ~BasicTab() override;

    BasicTabWidget& Picture() const { return *Graph; }

    void Refresh() override;
    void ApplyModeLayout() override;
    bool LeaveEditors() override;
    void Shown() override;
    void Hidden() override;

private:
    void Timer1_Timer();
    void TextParam_KeyDown(int Index, int Key);

    ClassHalvo& Halvo;
    InPlaceEditors& Editors;
    BasicTabWidget* Graph = nullptr;
    QTimer* Timer1 = nullptr;
};
