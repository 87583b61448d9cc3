#pragma once

// What the main window asks of each of its tabs. The window keeps the tab
// strip and its table of tabs (key, caption, help topic, how the tab is built)
// and shows one tab's frame at a time; everything inside the frame, editors
// included, is the tab's own.
class MainTab
{
public:
    virtual ~MainTab() = default;

    // Shows the model's current values.
    virtual void Refresh() = 0;
    // Follows the unit's operating mode; only a tab drawn for the mode has work here.
    virtual void ApplyModeLayout() {}
    // Leaves an open in-place editor as a focus change would; false when its
    // value is refused and the action that asked must not run.
    virtual bool LeaveEditors() { return true; }
    // The tab's frame has just been shown or hidden.
    virtual void Shown() {}
    virtual void Hidden() {}

protected:
    MainTab() = default;
    MainTab(const MainTab&) = default;
    MainTab& operator=(const MainTab&) = default;
};
