#pragma once

#include <QSettings>
#include <QString>
#include <QtGlobal>

#include <optional>

// The per-user settings store: sections and keys under the application name,
// every value kept as text. Numbers read back go through the numeric-text
// check first, so a hand-edited value never reaches an integer conversion.
class SettingsStore
{
public:
    explicit SettingsStore(const QString& AppName);

    // The stored text, or Default when nothing is stored.
    QString GetSetting(const QString& Section, const QString& Key, const QString& Default) const;
    void SaveSetting(const QString& Section, const QString& Key, const QString& Value);
    void SaveSetting(const QString& Section, const QString& Key, qint64 Value);
    // Removes every section and key of the application but KeptSection (the
    // port map, which describes the machine, not the program's options).
    void DeleteAllSettings(const QString& KeptSection = QString());
    void Sync() { Settings.sync(); }

    // A stored whole number (halves to even), clamped into Min..Max; Default
    // when the stored text is no number.
    qint64 GetNumberInRange(const QString& Section, const QString& Key, qint64 Min, qint64 Max,
                            qint64 Default) const;

private:
    QSettings Settings;
};

// One connection setting, as the start-up reads it.
qint16 GetSettingInRange(const QString& AppName, const QString& Section, const QString& Key, qint16 Min,
                         qint16 Max, qint16 Default);
